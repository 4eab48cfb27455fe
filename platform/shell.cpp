#include "platform/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tamsel::ui {

namespace {

// The desktop's opener starts whether or not a mail program is set up, and
// then fails unseen. Where the desktop's handler table can be asked, a mail
// link without a handler is refused here, so the caller can say so.
bool mail_program_missing()
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return false;
    QProcess ask;
    ask.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    if (!ask.waitForFinished(3000)) {
        ask.kill();
        ask.waitForFinished(500);
        return false;
    }
    return ask.exitStatus() == QProcess::NormalExit && ask.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool desktop_shell::open(const QUrl& target, show_command)
{
    if (!target.isValid() || target.isEmpty())
        return false;
    if (target.scheme().compare(QStringLiteral("mailto"), Qt::CaseInsensitive) == 0 && mail_program_missing())
        return false;
    return QDesktopServices::openUrl(target);
}

bool recording_shell::open(const QUrl& target, show_command show)
{
    opened_.append(opened{target, show});
    return result_;
}

QUrl shell_target(const QString& target)
{
    static const char* const kSchemes[] = {"http://", "https://", "mailto:", "file:"};
    for (const char* scheme : kSchemes) {
        if (target.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) {
            QUrl url(target, QUrl::TolerantMode);
            return url.isValid() ? url : QUrl();
        }
    }
    if (target.isEmpty())
        return {};
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

}  // namespace tamsel::ui
