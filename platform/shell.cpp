#include "platform/shell.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace tamsel::ui {

bool desktop_shell::open(const QUrl& target, show_command)
{
    if (!target.isValid() || target.isEmpty())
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
