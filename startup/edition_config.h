#pragma once
// The maker's addresses: mail domain, web hosts and pages. One place, so an
// edition for another maker changes only this file.

#include <QString>

namespace tamsel::edition_config {

inline QString mail_domain() { return QStringLiteral("example.com"); }
inline QString web_site() { return QStringLiteral("https://www.example.com"); }
inline QString support_address() { return QStringLiteral("support@example.com"); }
inline QString survey_page() { return web_site() + QStringLiteral("/survey/survey.asp"); }
inline QString web_mail_page() { return web_site() + QStringLiteral("/promo/email/tamselmail.asp"); }
inline QString tutor_clips() { return web_site() + QStringLiteral("/tamselTV/tests/"); }
inline QString upgrade_site() { return web_site(); }

}  // namespace tamsel::edition_config
