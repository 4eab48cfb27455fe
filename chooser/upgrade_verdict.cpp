#include "chooser/upgrade_verdict.h"

#include "startup/number_text.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace tamsel::pick_a_quiz {

namespace {

// "127.a.b.c" with four decimal parts of 0..255, or the IPv6 loopback.
bool is_loopback_address(const QString& host)
{
    if (host == u"::1" || host.compare(QStringLiteral("0:0:0:0:0:0:0:1"), Qt::CaseInsensitive) == 0)
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != u"127")
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || part.isEmpty() || part.size() > 3 || value < 0 || value > 255 || !part.front().isDigit())
            return false;
    }
    return true;
}

}  // namespace

QUrl upgrade_url(const QString& site, QStringView path)
{
    QString base = site.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return {};
    const QUrl url(base + path.toString(), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

bool upgrade_url_allowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    return is_loopback_address(url.host());
}

QByteArray version_file_bytes(const QByteArray& downloaded)
{
    return '"' + downloaded + "\"\r\n";
}

std::optional<double> version_in(const QByteArray& text)
{
    const QStringList lines = QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        QString value = *line;
        value.remove(QLatin1Char('"'));
        value = value.trimmed();
        if (value.isEmpty())
            continue;
        bool ok = false;
        const double version = value.toDouble(&ok);
        if (!ok || !std::isfinite(version))
            return std::nullopt;
        return version;
    }
    return std::nullopt;
}

upgrade_verdict judge_upgrade(std::optional<double> version, const QString& release)
{
    if (!version)
        return upgrade_verdict::no_connection;
    if (*version > number_text::leading_value(release))
        return upgrade_verdict::update_available;
    return upgrade_verdict::up_to_date;
}

QString verdict_message(upgrade_verdict verdict)
{
    switch (verdict) {
    case upgrade_verdict::update_available:
        return QString::fromUtf16(kUpdateAvailableMessage);
    case upgrade_verdict::up_to_date:
        return QString::fromUtf16(kLatestVersionMessage);
    case upgrade_verdict::no_connection:
        break;
    }
    return QString::fromUtf16(kNoConnectionMessage);
}

}  // namespace tamsel::pick_a_quiz
