#pragma once
// Addresses of the question and answer pages that the maker decides: the
// media player's download page and the in-house author addresses whose
// feedback goes to the test's feedback address instead. Built on the
// edition's web site and mail domain.

#include "startup/edition_config.h"

#include <QString>
#include <QStringList>

namespace tamsel::quiz_addresses {

inline QString media_player_download_page()
{
    return edition_config::web_site() + QStringLiteral("/mediaplayer/download.htm");
}

inline QString tutor_clip_base()
{
    return edition_config::tutor_clips();
}

// The maker's seven in-house author addresses, lower-case.
inline QStringList in_house_authors()
{
    const QString at = u'@' + edition_config::mail_domain();
    return {QStringLiteral("author") + at,   QStringLiteral("authors") + at, QStringLiteral("editor") + at,
            QStringLiteral("editors") + at,  QStringLiteral("questions") + at, QStringLiteral("content") + at,
            QStringLiteral("tests") + at};
}

// Where feedback on a question of an in-house test goes.
inline QString test_feedback_address(const QString& test_id)
{
    return QStringLiteral("test_") + test_id + u'@' + edition_config::mail_domain();
}

}  // namespace tamsel::quiz_addresses
