#include "study/module1_saver.h"

#include <QApplication>
#include <QWidget>

namespace tamsel::Module1 {

int set_screensaver_running(int16 flag)
{
    // Flags other than -1 and 0 are refused at once; the two others would
    // go to the desktop, which has no such setting here.
    Q_UNUSED(flag);
    return 0;
}

qulonglong preview_parent_handle(const QString& command_line)
{
    const QString rest = command_line.mid(3).trimmed();
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits].isDigit() && rest[digits].unicode() < 128)
        ++digits;
    bool ok = false;
    const qulonglong handle = rest.left(digits).toULongLong(&ok);
    return ok ? handle : 0;
}

bool embed_in_preview(ui::app_context& context, const QString& window_name)
{
    const qulonglong handle = preview_parent_handle(context.command_line);
    if (handle == 0)
        return false;
    // internalWinId does not create native windows for widgets that have
    // none: only windows of ours that exist on the desktop can match.
    QWidget* parent = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->internalWinId() == handle)
            parent = w;
    if (!parent)
        return false;
    ui::managed_window* window = context.windows.load(window_name);
    if (!window || window == parent || context.windows.sub_window(window_name))
        return false;
    window->setParent(parent, Qt::Widget);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setGeometry(parent->contentsRect());
    window->show();
    return true;
}

}  // namespace tamsel::Module1
