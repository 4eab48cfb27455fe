// The window registry's life cycle (load, show, hide, unload, close box),
// the program's end and the event-processing waits.

#include "window_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace tamsel;
using tamsel::testing::window_world;

namespace {

// The object name of the control that has the keyboard, for messages.
std::string owner()
{
    const QWidget* w = tamsel::testing::keyboard_owner();
    return w ? w->objectName().toStdString() : std::string("no control has the keyboard");
}

// Writes every handler call into a journal shared by the windows of a test.
class journal_window : public ui::managed_window {
public:
    journal_window(ui::window_registry& windows, QStringList& journal, QString name)
        : ui::managed_window(windows), journal_(journal), name_(std::move(name))
    {
    }
    void form_load() override
    {
        journal_ << name_ + QStringLiteral(" load");
        if (on_load)
            on_load();
    }
    bool form_query_unload(ui::unload_mode mode) override
    {
        journal_ << name_ + QStringLiteral(" query ") + QString::number(static_cast<int>(mode));
        return !refuse_unload;
    }
    void form_unload() override
    {
        journal_ << name_ + QStringLiteral(" unload");
        if (on_unload)
            on_unload();
    }
    QWidget* first_focus() const override { return first; }
    std::function<void()> on_load;
    std::function<void()> on_unload;
    bool refuse_unload = false;
    QWidget* first = nullptr;

private:
    QStringList& journal_;
    QString name_;
};

class journal_frame : public journal_window {
public:
    journal_frame(ui::window_registry& windows, QStringList& journal)
        : journal_window(windows, journal, QStringLiteral("frame")), area_(new QMdiArea(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(area_);
        resize(800, 600);
    }
    QMdiArea* mdi_area() override { return area_; }

private:
    QMdiArea* area_;
};

class WindowRegistry : public ::testing::Test {
protected:
    void add(const QString& name, ui::placement where = ui::placement::child)
    {
        world.windows.add(name, where, [this, name]() -> ui::managed_window* {
            if (name == u"frame")
                return new journal_frame(world.windows, journal);
            auto* w = new journal_window(world.windows, journal, name);
            if (setup)
                setup(name, *w);
            return w;
        });
    }
    journal_window* find(const QString& name) { return dynamic_cast<journal_window*>(world.windows.find(name)); }

    window_world world;
    QStringList journal;
    std::function<void(const QString&, journal_window&)> setup;
};

TEST_F(WindowRegistry, LoadRunsOnceAndAgainAfterAnUnload)
{
    add(QStringLiteral("a"), ui::placement::top_level);
    ui::managed_window* first = world.windows.load(QStringLiteral("a"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(world.windows.load(QStringLiteral("a")), first);
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(world.windows.unload(QStringLiteral("a")));
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("a")));
    EXPECT_TRUE(first->is_unloaded());
    // Unloading a window that is not loaded does nothing.
    EXPECT_TRUE(world.windows.unload(QStringLiteral("a")));
    ASSERT_NE(world.windows.load(QStringLiteral("a")), nullptr);
    EXPECT_EQ(journal, QStringList({"a load", "a query 1", "a unload", "a load"}));
}

TEST_F(WindowRegistry, ChildWindowsLiveInTheFrameAndHideLoadsThem)
{
    add(QStringLiteral("frame"), ui::placement::frame);
    add(QStringLiteral("child"));
    // Touching a window loads it: hide runs its Load too.
    ASSERT_NE(world.windows.hide(QStringLiteral("child")), nullptr);
    EXPECT_EQ(journal, QStringList({"frame load", "child load"}));
    QMdiSubWindow* sub = world.windows.sub_window(QStringLiteral("child"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), world.windows.mdi_area());
    EXPECT_FALSE(world.windows.is_shown(QStringLiteral("child")));
    world.windows.show(QStringLiteral("child"));
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("child")));
    world.windows.hide(QStringLiteral("child"));
    EXPECT_FALSE(world.windows.is_shown(QStringLiteral("child")));
    EXPECT_TRUE(world.windows.is_loaded(QStringLiteral("child")));
    EXPECT_EQ(world.windows.loaded(), QStringList({"frame", "child"}));
}

TEST_F(WindowRegistry, TheCloseBoxAsksQueryUnloadWhichMayRefuse)
{
    add(QStringLiteral("frame"), ui::placement::frame);
    add(QStringLiteral("child"));
    world.windows.show(QStringLiteral("child"));
    find(QStringLiteral("child"))->refuse_unload = true;
    world.windows.sub_window(QStringLiteral("child"))->close();
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("child")));
    find(QStringLiteral("child"))->refuse_unload = false;
    world.windows.sub_window(QStringLiteral("child"))->close();
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("child")));
    EXPECT_EQ(journal, QStringList({"frame load", "child load", "child query 0", "child query 0",
                                    "child unload"}));
}

// A hidden window never keeps the keyboard: when the child window that has
// it goes out of sight, by a hide, an unload or its close box, the child
// window in front becomes the active one, with the focus on the control
// that had it there. So does a window that took the focus while hidden (a
// Load that set its focus behind the window in front).
TEST_F(WindowRegistry, AWindowOutOfSightGivesTheKeyboardToTheWindowInFront)
{
    const QString back = QStringLiteral("back");
    const QString front = QStringLiteral("front");
    struct way {
        const char* name;
        bool front_shown;
        std::function<void(ui::window_registry&, const QString&)> go;
    };
    const way ways[] = {
        {"hide", true, [](ui::window_registry& w, const QString& n) { w.hide(n); }},
        {"unload", true, [](ui::window_registry& w, const QString& n) { w.unload(n); }},
        {"close box", true, [](ui::window_registry& w, const QString& n) { w.sub_window(n)->close(); }},
        {"focus taken while hidden", false, [](ui::window_registry& w, const QString& n) { w.hide(n); }},
    };
    setup = [](const QString& name, journal_window& w) {
        auto* layout = new QVBoxLayout(&w);
        for (const char* button : {"first", "second"}) {
            auto* b = new QPushButton(QString::fromLatin1(button), &w);
            b->setObjectName(name + u'_' + QString::fromLatin1(button));
            layout->addWidget(b);
        }
    };
    add(QStringLiteral("frame"), ui::placement::frame);
    add(back);
    add(front);
    world.windows.show(QStringLiteral("frame"));
    for (const way& w : ways) {
        SCOPED_TRACE(w.name);
        world.windows.show(back);
        QWidget* kept = find(back)->findChild<QPushButton*>(QStringLiteral("back_second"));
        kept->setFocus();
        ASSERT_TRUE(tamsel::testing::process_events_until([&] { return kept->hasFocus(); }, 2000));
        if (w.front_shown) {
            world.windows.show(front);
            find(front)->findChild<QPushButton*>(QStringLiteral("front_first"))->setFocus();
        } else {
            world.windows.load(front);
            find(front)->findChild<QPushButton*>(QStringLiteral("front_first"))->setFocus();
        }
        w.go(world.windows, front);
        tamsel::testing::process_events_for(20);
        EXPECT_EQ(tamsel::testing::keyboard_owner(), kept)
            << (tamsel::testing::keyboard_owner() ? tamsel::testing::keyboard_owner()->objectName().toStdString() : "none");
        EXPECT_EQ(world.windows.mdi_area()->activeSubWindow(), world.windows.sub_window(back));
        // The next key goes to that control.
        ASSERT_TRUE(tamsel::testing::press_key(Qt::Key_Tab));
        EXPECT_NE(tamsel::testing::keyboard_owner(), nullptr);
        EXPECT_TRUE(find(back)->isAncestorOf(tamsel::testing::keyboard_owner()));
        world.windows.unload(front);
    }
}

// Enter in a window of the program (a plain widget in the frame, where Qt
// presses no button by itself): the focused push button is pressed, and on
// any other control that leaves the key to the window, the window's default
// button.
TEST_F(WindowRegistry, EnterPressesTheFocusedPushButtonElseTheDefaultButton)
{
    struct controls {
        QPushButton* plain;
        QPushButton* main;
        QLineEdit* name;
        QCheckBox* box;
        QPlainTextEdit* notes;
        QLineEdit* picky;
    };
    controls c{};
    int plain_pressed = 0;
    int main_pressed = 0;
    // Another window in the frame with a default button of its own: Enter
    // in the form never reaches it, also when the form has none to press.
    int other_pressed = 0;
    setup = [&](const QString& name, journal_window& w) {
        auto* layout = new QVBoxLayout(&w);
        if (name == u"other") {
            auto* close = new QPushButton(QStringLiteral("Close"), &w);
            close->setDefault(true);
            layout->addWidget(close);
            QObject::connect(close, &QPushButton::clicked, [&] { ++other_pressed; });
            return;
        }
        c.name = new QLineEdit(&w);
        c.box = new QCheckBox(QStringLiteral("Box"), &w);
        c.notes = new QPlainTextEdit(&w);
        // A box that checks its input when it loses the focus and, the input
        // refused, takes it back.
        c.picky = new QLineEdit(&w);
        c.plain = new QPushButton(QStringLiteral("Plain"), &w);
        c.main = new QPushButton(QStringLiteral("Main"), &w);
        c.main->setDefault(true);
        for (QWidget* each :
             std::initializer_list<QWidget*>{c.name, c.box, c.notes, c.picky, c.plain, c.main})
            layout->addWidget(each);
        QObject::connect(c.plain, &QPushButton::clicked, [&] { ++plain_pressed; });
        QObject::connect(c.main, &QPushButton::clicked, [&] { ++main_pressed; });
    };
    add(QStringLiteral("frame"), ui::placement::frame);
    add(QStringLiteral("other"));
    add(QStringLiteral("form"));
    world.windows.show(QStringLiteral("frame"));
    world.windows.show(QStringLiteral("other"));
    world.windows.show(QStringLiteral("form"));
    struct refuser : QObject {
        QLineEdit* picky = nullptr;
        bool armed = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (armed && watched == picky && event->type() == QEvent::FocusOut
                && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                picky->setFocus();
            return false;
        }
    } refuse;
    refuse.picky = c.picky;
    c.picky->installEventFilter(&refuse);

    struct row {
        const char* name;
        QWidget* focus;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool default_hidden;
        int plain;
        int main;
    };
    const row rows[] = {
        {"a focused push button", c.plain, Qt::Key_Return, Qt::NoModifier, false, 1, 0},
        {"keypad Enter on a push button", c.plain, Qt::Key_Enter, Qt::KeypadModifier, false, 1, 0},
        {"the default button itself", c.main, Qt::Key_Return, Qt::NoModifier, false, 0, 1},
        {"a text box", c.name, Qt::Key_Return, Qt::NoModifier, false, 0, 1},
        {"a check box", c.box, Qt::Key_Return, Qt::NoModifier, false, 0, 1},
        {"a text of many lines (it takes Enter)", c.notes, Qt::Key_Return, Qt::NoModifier, false, 0, 0},
        {"Shift+Enter on a push button", c.plain, Qt::Key_Return, Qt::ShiftModifier, false, 0, 0},
        {"a text box that refuses to let go", c.picky, Qt::Key_Return, Qt::NoModifier, false, 0, 0},
        {"the default button out of sight", c.box, Qt::Key_Return, Qt::NoModifier, true, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        plain_pressed = main_pressed = 0;
        c.main->setVisible(!r.default_hidden);
        refuse.armed = false;
        r.focus->setFocus();
        ASSERT_TRUE(tamsel::testing::process_events_until([&] { return r.focus->hasFocus(); }, 2000));
        refuse.armed = r.focus == c.picky;
        const bool checked = c.box->isChecked();
        ASSERT_TRUE(tamsel::testing::press_key(r.key, r.modifiers));
        tamsel::testing::process_events_for(5);
        EXPECT_EQ(plain_pressed, r.plain);
        EXPECT_EQ(main_pressed, r.main);
        EXPECT_EQ(other_pressed, 0) << "Enter pressed another window's default button";
        EXPECT_EQ(c.box->isChecked(), checked);
    }
    EXPECT_EQ(c.notes->toPlainText(), QStringLiteral("\n"));
}

// A window that names its first control opens with the keyboard there each
// time it comes out of hiding, wherever the keyboard was when it went.
TEST_F(WindowRegistry, AWindowOpensWithTheKeyboardOnItsFirstControlEveryTime)
{
    QList<QPushButton*> buttons;
    setup = [&](const QString&, journal_window& w) {
        auto* layout = new QVBoxLayout(&w);
        for (const char* name : {"one", "two", "close"}) {
            auto* b = new QPushButton(QString::fromLatin1(name), &w);
            b->setObjectName(QString::fromLatin1(name));
            layout->addWidget(b);
            buttons << b;
        }
        w.first = buttons.last();
    };
    add(QStringLiteral("frame"), ui::placement::frame);
    add(QStringLiteral("form"));
    world.windows.show(QStringLiteral("frame"));
    for (int opening = 0; opening < 4; ++opening) {
        SCOPED_TRACE(opening);
        world.windows.show(QStringLiteral("form"));
        ASSERT_TRUE(tamsel::testing::process_events_until(
            [&] { return tamsel::testing::keyboard_owner() == buttons.last(); }, 2000))
            << owner();
        // Left on another control when it goes.
        buttons[opening % 2]->setFocus();
        world.windows.hide(QStringLiteral("form"));
    }
}

TEST_F(WindowRegistry, ReentrantLoadsAndUnloads)
{
    // A Load that touches its own window gets it; an Unload that unloads
    // another window runs that one's handlers inside; a Load that unloads its
    // own window leaves nothing loaded.
    setup = [this](const QString& name, journal_window& w) {
        if (name == u"self")
            w.on_load = [this] { EXPECT_NE(world.windows.load(QStringLiteral("self")), nullptr); };
        if (name == u"outer")
            w.on_unload = [this] { world.windows.unload(QStringLiteral("inner")); };
        if (name == u"quitter")
            w.on_load = [this] { world.windows.unload(QStringLiteral("quitter")); };
    };
    for (const char* name : {"self", "outer", "inner", "quitter"})
        add(QString::fromLatin1(name), ui::placement::top_level);
    world.windows.load(QStringLiteral("self"));
    world.windows.load(QStringLiteral("inner"));
    world.windows.load(QStringLiteral("outer"));
    world.windows.unload(QStringLiteral("outer"));
    EXPECT_EQ(world.windows.load(QStringLiteral("quitter")), nullptr);
    EXPECT_EQ(world.windows.loaded(), QStringList({"self"}));
    EXPECT_EQ(journal, QStringList({"self load", "inner load", "outer load", "outer query 1", "outer unload",
                                    "inner query 1", "inner unload", "quitter load", "quitter query 1",
                                    "quitter unload"}));
}

TEST_F(WindowRegistry, UnknownWindowsAndTheProgramsEnd)
{
    add(QStringLiteral("a"), ui::placement::top_level);
    EXPECT_EQ(world.windows.load(QStringLiteral("not_built_yet")), nullptr);
    EXPECT_EQ(world.windows.show(QStringLiteral("not_built_yet")), nullptr);
    world.windows.end_program();
    world.windows.end_program();
    EXPECT_EQ(world.end_calls, 1);
    EXPECT_TRUE(world.windows.ending());
    EXPECT_EQ(world.windows.load(QStringLiteral("a")), nullptr);
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(WindowRegistry, WaitsEndOnTheirConditionOnTheirWindowAndOnTheEnd)
{
    using wait_end = ui::window_registry::wait_end;
    add(QStringLiteral("opener"), ui::placement::top_level);
    bool waiting = true;
    QTimer::singleShot(20, [&] { waiting = false; });
    EXPECT_EQ(world.windows.wait_while([&] { return waiting; }), wait_end::condition_done);

    // The window that waits is unloaded inside its own wait.
    ui::managed_window* opener = world.windows.load(QStringLiteral("opener"));
    QTimer::singleShot(20, [&] { world.windows.unload(QStringLiteral("opener")); });
    EXPECT_EQ(world.windows.wait_while([] { return true; }, opener), wait_end::window_gone);

    // A wait inside a wait: the end of the program ends both.
    wait_end inner = wait_end::condition_done;
    QTimer::singleShot(10, [&] {
        QTimer::singleShot(20, [&] { world.windows.end_program(); });
        inner = world.windows.wait_while([] { return true; });
    });
    EXPECT_EQ(world.windows.wait_while([] { return true; }), wait_end::program_ending);
    EXPECT_EQ(inner, wait_end::program_ending);
    EXPECT_EQ(world.windows.running_waits(), 0);
}

// What assistive technology is told of the windows (a screen reader follows
// the keyboard only inside the active window): the frame and a top-level
// window are windows, a splash screen is not; each child window's frame is a
// window named by its title that holds the child window, and the one with
// the keyboard is the active one. (The events that tell of each change go out
// only while assistive technology runs: the road with Orca checks them.)
TEST_F(WindowRegistry, AScreenReaderFollowsTheKeyboardFromChildWindowToChildWindow)
{
    setup = [&](const QString& name, journal_window& w) {
        w.setWindowTitle(QStringLiteral("Window ") + name + QStringLiteral("[*]"));
        new QPushButton(name, &w);
        if (name == u"splash")
            w.setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    };
    add(QStringLiteral("frame"), ui::placement::frame);
    add(QStringLiteral("a"));
    add(QStringLiteral("b"));
    add(QStringLiteral("alone"), ui::placement::top_level);
    add(QStringLiteral("splash"), ui::placement::top_level);
    for (const char* name : {"frame", "a", "b"})
        world.windows.show(QString::fromLatin1(name));
    QMdiSubWindow* a = world.windows.sub_window(QStringLiteral("a"));
    QMdiSubWindow* b = world.windows.sub_window(QStringLiteral("b"));
    QMdiArea* area = world.windows.mdi_area();
    ASSERT_TRUE(tamsel::testing::process_events_until(
        [&] { return b->window()->isActiveWindow() && area->activeSubWindow() == b; }, 2000));

    struct role_row {
        const char* name;
        QAccessible::Role role;
    };
    for (const role_row& r : {role_row{"frame", QAccessible::Window}, role_row{"alone", QAccessible::Window},
                              role_row{"splash", QAccessible::Client}, role_row{"a", QAccessible::Client}}) {
        SCOPED_TRACE(r.name);
        QAccessibleInterface* face
            = QAccessible::queryAccessibleInterface(world.windows.load(QString::fromLatin1(r.name)));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), r.role);
    }
    QAccessibleInterface* face_a = QAccessible::queryAccessibleInterface(a);
    QAccessibleInterface* face_b = QAccessible::queryAccessibleInterface(b);
    ASSERT_TRUE(face_a && face_b);
    EXPECT_EQ(face_b->role(), QAccessible::Window);
    EXPECT_EQ(face_b->text(QAccessible::Name), QStringLiteral("Window b"));
    ASSERT_EQ(face_b->childCount(), 1);
    EXPECT_EQ(face_b->child(0)->object(), world.windows.find(QStringLiteral("b")));
    EXPECT_EQ(face_b->indexOfChild(face_b->child(0)), 0);

    // Which child window is the active one, as the keyboard goes from window
    // to window and the frame loses and gets back its own activation.
    auto active = [&] {
        return QString::fromLatin1(face_a->state().active ? "a" : "") + (face_b->state().active ? "b" : "");
    };
    EXPECT_EQ(active(), QStringLiteral("b"));
    world.windows.show(QStringLiteral("a"));
    ASSERT_TRUE(tamsel::testing::process_events_until([&] { return area->activeSubWindow() == a; }, 2000));
    EXPECT_EQ(active(), QStringLiteral("a"));
    world.windows.load(QStringLiteral("alone"))->show();
    world.windows.load(QStringLiteral("alone"))->activateWindow();
    ASSERT_TRUE(tamsel::testing::process_events_until([&] { return !a->window()->isActiveWindow(); }, 2000));
    EXPECT_EQ(active(), QString());
    world.windows.hide(QStringLiteral("alone"));
    a->window()->activateWindow();
    ASSERT_TRUE(tamsel::testing::process_events_until([&] { return a->window()->isActiveWindow(); }, 2000));
    EXPECT_EQ(active(), QStringLiteral("a"));
    world.windows.unload(QStringLiteral("a"));
    EXPECT_EQ(active(), QStringLiteral("b"));
}

}  // namespace
