/*
 * Test helpers for window tests: one QApplication that is built once and kept, a window_world that
 * prepares a program folder, event-loop pumps that also run deferred deletes, and key and pointer
 * input sent the way the platform would send it. option_group_faults uses next_stop_outside to
 * find a control to start from and option_after to predict where each arrow key should land, then
 * checks keyboard_owner after each press_key. unreadable_text and unnamed_controls measure labels
 * and accessible names. library_mapped and renderer_processes inspect the running process itself.
 */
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
#include <algorithm>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace tamsel::testing {

QApplication& test_application()
{
    // QApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "window_tests";
    static char* argv[] = {name, nullptr};
    // The function-local static runs this lambda only on the first call, and the application is
    // never deleted. Closing a test's last window therefore cannot make it quit.
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

window_world::window_world()
{
    // reset_shared_state runs here and again in the destructor, so each test both starts and ends
    // with it.
    test_application();
    reset_shared_state();
    context.application_folder = program_path();
    // An installed program has its edition's data folder.
    QDir(program_folder.path()).mkpath(QStringLiteral("kv"));
    // Tests read end_calls to see how often the registry's end handler fired.
    windows.set_end_handler([this] { ++end_calls; });
}

window_world::~window_world()
{
    reset_shared_state();
}

void window_world::write_program_file(const QString& name, const QByteArray& contents) const
{
    // program_path ends in a slash, so name is a path relative to the program folder.
    QFile file(program_path() + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << name.toStdString();
    file.write(contents);
}

void process_events_for(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // processEvents alone does not delete objects queued with deleteLater, so each 5 ms pass also
    // flushes DeferredDelete events.
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool process_events_until(const std::function<bool()>& condition, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before any pumping, so one that already holds returns true at once.
    // The timeout is checked only after the condition fails.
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
    // (-1, -1) means "use the centre", so that exact point cannot be asked for.
    if (point == QPoint(-1, -1))
        point = widget->rect().center();
    QCursor::setPos(widget->mapToGlobal(point));
    QCoreApplication::processEvents();
}

bool press_key(int key, Qt::KeyboardModifiers modifiers)
{
    // The key goes to the focus window, not to a chosen widget, so Qt routes it to shortcuts and
    // the focus control as real input would.
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return false;
    QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
    return true;
}

QWidget* keyboard_owner()
{
    // A focus widget without a focus window, or one that is hidden, counts as nobody.
    if (!QGuiApplication::focusWindow())
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->isVisible() ? focus : nullptr;
}

namespace {

QString name_of(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(nothing)");
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                           : widget->objectName();
}

// The nearest control of the group's window along its Tab order from an
// option of the group (forward or back) that Tab stops on, outside the group:
// a control before or after the group (controls of the window may stand
// between its options in the Tab order).
QWidget* next_stop_outside(const QList<QAbstractButton*>& options, QWidget* from, bool forward)
{
    // The program's window: a child window of the frame, or a window of its own.
    QWidget* window = from->window();
    // Inside an MDI frame, the search is limited to the subwindow's content rather than the whole
    // top-level window.
    for (QWidget* w = from->parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            window = sub->widget();
            break;
        }
    QWidget* w = from;
    // The guard stops a focus chain that cycles without ever returning to from.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        const bool in_group = std::find(options.begin(), options.end(), w) != options.end();
        // A stop must lie outside the group and inside the window, take Tab focus, be shown and
        // enabled, and not hand its focus to a proxy.
        if (!in_group && window->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()
            && w->isEnabled() && !w->focusProxy())
            return w;
    }
    return nullptr;
}

// The option that comes `step` places after `from` in the group, among those
// that show and are enabled, round the group's ends.
QAbstractButton* option_after(const QList<QAbstractButton*>& options, QAbstractButton* from, int step)
{
    const qsizetype count = options.size();
    const qsizetype at = options.indexOf(from);
    // The loop skips from itself (n starts at 1). If no other option is shown and enabled, from is
    // returned.
    for (qsizetype n = 1; n < count; ++n) {
        // The double modulo keeps the index non-negative for a negative step. With count 4, at 0
        // and step -1: (-1 % 4 + 4) % 4 = 3, the last option.
        QAbstractButton* option = options[((at + step * n) % count + count) % count];
        if (option->isVisible() && option->isEnabled())
            return option;
    }
    return from;
}

}  // namespace

QStringList option_group_faults(const QList<QAbstractButton*>& options, QAbstractButton* chosen)
{
    QStringList faults;
    // Without a checked, visible chosen option, nothing else can be tested, so a single fault is
    // returned.
    if (options.isEmpty() || !chosen || !chosen->isChecked() || !chosen->isVisible())
        return {QStringLiteral("no chosen option on the screen")};
    chosen->window()->activateWindow();
    // This waits for any focus window, not necessarily the group's window.
    if (!process_events_until([] { return QGuiApplication::focusWindow() != nullptr; }, 5000))
        return {QStringLiteral("the group's window does not get the keyboard")};
    // Focus is set directly, then the helper waits up to 5 s until keyboard_owner reports it.
    auto put_keyboard_on = [](QWidget* control) {
        control->setFocus(Qt::OtherFocusReason);
        return process_events_until([control] { return keyboard_owner() == control; }, 5000);
    };
    struct entry {
        const char* how;
        bool from_after;  // from the control after the group, else before it
    };
    // from_after makes next_stop_outside search forward, finding the control after the group,
    // which Shift+Tab starts from. The Tab case searches backward.
    const entry entries[] = {{"Shift+Tab from after the group", true}, {"Tab from before it", false}};
    for (const entry& e : entries) {
        QWidget* outside = next_stop_outside(options, chosen, e.from_after);
        // A missing start control is recorded as a fault, and the other direction is still tried.
        if (!outside || !put_keyboard_on(outside)) {
            faults << QStringLiteral("%1: no control there to start from (%2)")
                          .arg(QString::fromLatin1(e.how), name_of(outside));
            continue;
        }
        if (e.from_after)
            press_key(Qt::Key_Backtab, Qt::ShiftModifier);
        else
            press_key(Qt::Key_Tab);
        process_events_for(5);
        if (keyboard_owner() != chosen)
            faults << QStringLiteral("%1 (%2): came to %3, not the chosen %4")
                          .arg(QString::fromLatin1(e.how), name_of(outside), name_of(keyboard_owner()),
                               name_of(chosen));
    }
    // The arrow checks start from the chosen option. If it cannot take focus, they are skipped.
    if (!put_keyboard_on(chosen))
        return faults << QStringLiteral("the chosen option does not take the keyboard");
    struct arrow {
        Qt::Key key;
        const char* name;
        int step;
    };
    const arrow arrows[] = {{Qt::Key_Down, "Down", 1}, {Qt::Key_Up, "Up", -1}, {Qt::Key_Right, "Right", 1},
                            {Qt::Key_Left, "Left", -1}};
    // Each arrow starts wherever the previous one left the keyboard, and expected is computed from
    // that owner before the key is sent.
    for (const arrow& a : arrows) {
        QAbstractButton* from = qobject_cast<QAbstractButton*>(keyboard_owner());
        if (!from || !options.contains(from))
            return faults << QStringLiteral("%1: the keyboard is not in the group")
                                 .arg(QString::fromLatin1(a.name));
        QAbstractButton* expected = option_after(options, from, a.step);
        press_key(a.key);
        process_events_for(5);
        // The move counts only if the expected option is both checked and holds the keyboard.
        if (!expected->isChecked() || keyboard_owner() != expected) {
            const QString state =
                expected->isChecked() ? QStringLiteral("chosen") : QStringLiteral("not chosen");
            faults << QStringLiteral("%1 from %2: %3 %4, the keyboard on %5")
                          .arg(QString::fromLatin1(a.name), name_of(from), name_of(expected), state,
                               name_of(keyboard_owner()));
        }
    }
    return faults;
}

QString unreadable_text(const QLabel* label)
{
    const QRect room = label->contentsRect();
    const int flags = int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    // Height 100000 leaves the wrapped height unbounded, so the real height the text needs is
    // measured against the contents width.
    const QRect needed =
        QFontMetrics(label->font()).boundingRect(QRect(0, 0, room.width(), 100000), flags, label->text());
    QStringList problems;
    if (needed.height() > room.height())
        problems << QStringLiteral("%1 px high in %2").arg(needed.height()).arg(room.height());
    // Text wider than the room means a word or line that wrapping could not break.
    if (needed.width() > room.width())
        problems << QStringLiteral("%1 px wide in %2").arg(needed.width()).arg(room.width());
    // The program's window that holds the label: a child window of the
    // frame, or a window of its own.
    const QWidget* window = label;
    // The walk stops at a top-level widget, a widget with no parent, or a widget whose parent is a
    // QMdiSubWindow. In an MDI frame, that makes the subwindow's content the window.
    while (!window->isWindow() && window->parentWidget()
           && !qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        window = window->parentWidget();
    const QRect in_window(label->mapTo(window, QPoint(0, 0)), label->size());
    // contains needs the whole label rectangle inside, so a partly clipped label also fails.
    if (!window->rect().contains(in_window))
        problems << QStringLiteral("outside its window");
    // No problems join to an empty string, which is the "readable" result.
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
    // Only ancestors below window are checked; window itself is never treated as a composite.
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name.startsWith(QStringLiteral("qt_scrollarea_")) && name.endsWith(QStringLiteral("container")))
            return true;
        // Anything below these controls, such as a combo box's line edit or a page_view's inner
        // widgets, belongs to them and is skipped.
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
    // A label with text is not a picture, even if it also has a pixmap.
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
    // findChildren is recursive, so every descendant of the window is examined.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!is_control(w) || inside_qt_composite(w, window))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        // A control with no accessible interface, or with a name that is only whitespace, is
        // listed as unnamed.
        if (face && !face->text(QAccessible::Name).trimmed().isEmpty())
            continue;
        unnamed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                              : w->objectName());
    }
    return unnamed;
}

bool library_mapped(const QString& name)
{
    // /proc/self/maps exists only on Linux; elsewhere this records a failure and returns false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read /proc/self/maps";
        return false;
    }
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // Only the file name after the last slash is compared, and lines with no path never match.
        const qsizetype slash = line.lastIndexOf('/');
        if (slash >= 0 && line.mid(slash + 1).startsWith(name.toUtf8()))
            return true;
    }
    return false;
}

int renderer_processes()
{
    // This passes this test program's own process id to the process_tree helper of the same name.
    return tamsel::testing::renderer_processes(QCoreApplication::applicationPid());
}

}  // namespace tamsel::testing
