#include "window_fixture.h"

#include "quiz/page_view.h"
#include "support/process_tree.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace tamsel::testing {

QApplication& test_application()
{
    static int argc = 1;
    static char name[] = "window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

window_world::window_world()
{
    test_application();
    reset_shared_state();
    context.application_folder = program_path();
    // An installed program has its edition's data folder.
    QDir(program_folder.path()).mkpath(QStringLiteral("kv"));
    windows.set_end_handler([this] { ++end_calls; });
}

window_world::~window_world()
{
    reset_shared_state();
}

void window_world::write_program_file(const QString& name, const QByteArray& contents) const
{
    QFile file(program_path() + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << name.toStdString();
    file.write(contents);
}

void process_events_for(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool process_events_until(const std::function<bool()>& condition, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void move_pointer_to(const QWidget* widget, QPoint point)
{
    if (point == QPoint(-1, -1))
        point = widget->rect().center();
    QCursor::setPos(widget->mapToGlobal(point));
    QCoreApplication::processEvents();
}

bool press_key(int key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return false;
    QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
    return true;
}

QWidget* keyboard_owner()
{
    if (!QGuiApplication::focusWindow())
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->isVisible() ? focus : nullptr;
}

QString unreadable_text(const QLabel* label)
{
    const QRect room = label->contentsRect();
    const int flags = int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    const QRect needed =
        QFontMetrics(label->font()).boundingRect(QRect(0, 0, room.width(), 100000), flags, label->text());
    QStringList problems;
    if (needed.height() > room.height())
        problems << QStringLiteral("%1 px high in %2").arg(needed.height()).arg(room.height());
    if (needed.width() > room.width())
        problems << QStringLiteral("%1 px wide in %2").arg(needed.width()).arg(room.width());
    // The program's window that holds the label: a child window of the
    // frame, or a window of its own.
    const QWidget* window = label;
    while (!window->isWindow() && window->parentWidget()
           && !qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        window = window->parentWidget();
    const QRect in_window(label->mapTo(window, QPoint(0, 0)), label->size());
    if (!window->rect().contains(in_window))
        problems << QStringLiteral("outside its window");
    return problems.join(QStringLiteral(", "));
}

namespace {

// Parts of Qt's own composite controls (a scroll area's bars, a tab bar's
// arrows, a spin box's line edit, a menu bar's extension button): Qt names
// them itself.
bool inside_qt_composite(const QWidget* widget, const QWidget* window)
{
    if (widget->objectName().startsWith(QStringLiteral("qt_")))
        return true;
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name.startsWith(QStringLiteral("qt_scrollarea_")) && name.endsWith(QStringLiteral("container")))
            return true;
        if (qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
            || qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w)
            || qobject_cast<const quiz_ui::page_view*>(w))
            return true;
    }
    return false;
}

// A label that shows a picture and no text: a screen reader announces it as
// an image, by the name it is given.
bool is_picture(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && label->text().isEmpty() && (!label->pixmap().isNull() || label->movie());
}

bool is_control(const QWidget* w)
{
    return is_picture(w) || qobject_cast<const QGraphicsView*>(w) || qobject_cast<const QAbstractButton*>(w)
           || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const quiz_ui::page_view*>(w);
}

}  // namespace

QStringList unnamed_controls(const QWidget* window)
{
    QStringList unnamed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!is_control(w) || inside_qt_composite(w, window))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        if (face && !face->text(QAccessible::Name).trimmed().isEmpty())
            continue;
        unnamed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                              : w->objectName());
    }
    return unnamed;
}

bool library_mapped(const QString& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read /proc/self/maps";
        return false;
    }
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash >= 0 && line.mid(slash + 1).startsWith(name.toUtf8()))
            return true;
    }
    return false;
}

int renderer_processes()
{
    return tamsel::testing::renderer_processes(QCoreApplication::applicationPid());
}

}  // namespace tamsel::testing
