// The platform services behind the windows: scripted prompts, shell
// targets, closing windows by title, list widths, the label that shows its
// text whole, starting programs.

#include "platform/prompter.h"
#include "platform/window_tools.h"
#include "platform/wrapping_label.h"
#include "window_fixture.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QThread>
#include <memory>

using namespace tamsel;
using tamsel::testing::window_world;

namespace {

// Gives opener two buttons, "First" and "Second", shows it as the active
// window and puts the keyboard on the second (second is set to it); false
// when the window did not become active.
bool show_with_keyboard_on_second(QWidget& opener, QPushButton*& second)
{
    opener.setObjectName(QStringLiteral("opener"));
    auto* layout = new QVBoxLayout(&opener);
    layout->addWidget(new QPushButton(QStringLiteral("First"), &opener));
    second = new QPushButton(QStringLiteral("Second"), &opener);
    layout->addWidget(second);
    opener.show();
    opener.activateWindow();
    if (!tamsel::testing::process_events_until([&] { return opener.isActiveWindow(); }, 2000))
        return false;
    second->setFocus();
    return true;
}

TEST(ScriptedPrompter, RecordsEveryBoxAndFailsOnUnscriptedOnes)
{
    tamsel::testing::test_application();
    QStringList failures;
    {
        ui::scripted_prompter prompts([&](const QString& what) { failures << what; });
        prompts.then_answer(ui::answer::yes, QStringLiteral("Sure?")).then_input(QStringLiteral("me"));
        EXPECT_EQ(prompts.message(QStringLiteral("Sure?"), ui::buttons::yes_no, {}, ui::box_icon::none),
                  ui::answer::yes);
        EXPECT_EQ(prompts.input(QStringLiteral("Name?"), QStringLiteral("Ask"), QString()), QStringLiteral("me"));
        EXPECT_TRUE(failures.isEmpty());
        // Nobody scripted these: each is a failure answered the careful way.
        EXPECT_EQ(prompts.message(QStringLiteral("Delete?"), ui::buttons::yes_no, QStringLiteral("T"),
                                  ui::box_icon::none),
                  ui::answer::no);
        EXPECT_EQ(prompts.input(QStringLiteral("Again?"), {}, {}), std::nullopt);
        EXPECT_EQ(prompts.transcript(), QStringList({"Tamsel Practice Zedud|Sure?", "Ask|Name?", "T|Delete?",
                                                     "Tamsel Practice Zedud|Again?"}));
        EXPECT_EQ(failures.size(), 2);
        // A scripted answer for a different text, and one never used.
        prompts.then_answer(ui::answer::ok, QStringLiteral("Expected")).then_answer(ui::answer::ok);
        prompts.message(QStringLiteral("Other"), ui::buttons::ok, {}, ui::box_icon::none);
        EXPECT_EQ(failures.size(), 3);
    }
    ASSERT_EQ(failures.size(), 4);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Delete?")));
    EXPECT_TRUE(failures[3].contains(QStringLiteral("never came")));
}

TEST(ShellTarget, AddressesStayAndEverythingElseIsALocalFile)
{
    tamsel::testing::work_folder work;
    struct row {
        const char* target;
        const char* url;
    };
    const QString here = QDir::currentPath();
    const row rows[] = {
        {"https://www.example.com/a?b=c", "https://www.example.com/a?b=c"},
        {"HTTP://example.com/", "http://example.com/"},
        {"mailto:x@example.com", "mailto:x@example.com"},
        {"exhibit 1.htm", nullptr},            // relative: the current directory
        {"javascript:alert(1)", nullptr},      // no address the shell may run
        {"", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.target);
        const QUrl url = ui::shell_target(QString::fromUtf8(r.target));
        if (r.url) {
            EXPECT_EQ(url.toString(), QString::fromUtf8(r.url));
        } else {
            EXPECT_TRUE(url.isLocalFile());
            EXPECT_EQ(url.toLocalFile(), here + QLatin1Char('/') + QString::fromUtf8(r.target));
        }
    }
}

TEST(CloseWindowsTitled, ClosesOnlyThisProgramsMatchingWindows)
{
    window_world world;
    QWidget middle;
    middle.setWindowTitle(QStringLiteral("Questions tamsel_study_saver running"));
    middle.show();
    QWidget capitals;
    capitals.setWindowTitle(QStringLiteral("TAMSEL_STUDY_SAVER"));
    capitals.show();
    // A registered window closes the way its close box would: it unloads.
    struct saver : ui::managed_window {
        using ui::managed_window::managed_window;
    };
    world.windows.add(QStringLiteral("Security"), ui::placement::top_level, [&] {
        auto* w = new saver(world.windows);
        w->setWindowTitle(QStringLiteral("tamsel_study_saver"));
        return w;
    });
    world.windows.show(QStringLiteral("Security"));

    EXPECT_EQ(ui::close_windows_titled(QString()), 0);
    EXPECT_TRUE(middle.isVisible());
    EXPECT_EQ(ui::close_windows_titled(QStringLiteral("tamsel_study_saver")), 2);
    EXPECT_FALSE(middle.isVisible());
    EXPECT_TRUE(capitals.isVisible());
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("Security")));
}

// After a message box or an input box, the window that opened it is the
// active one again with the focus where it was, even when nothing else
// activates a window (a desktop without a window manager): the next key
// goes there, not to a window out of sight or to nobody.
TEST(QtPrompter, GivesTheKeyboardBackToTheWindowThatOpenedTheBox)
{
    tamsel::testing::test_application();
    struct box {
        const char* name;
        std::function<void(ui::qt_prompter&)> ask;
    };
    const box boxes[] = {
        {"message box", [](ui::qt_prompter& p) { p.message(QStringLiteral("Saved."), ui::buttons::ok, {}, ui::box_icon::none); }},
        {"yes/no box", [](ui::qt_prompter& p) { p.message(QStringLiteral("Quit?"), ui::buttons::yes_no, {}, ui::box_icon::question); }},
        {"input box", [](ui::qt_prompter& p) { p.input(QStringLiteral("Name?"), {}, QStringLiteral("Pat")); }},
    };
    QWidget opener;
    QPushButton* second = nullptr;
    ASSERT_TRUE(show_with_keyboard_on_second(opener, second));
    int pressed = 0;
    QObject::connect(second, &QPushButton::clicked, [&pressed] { ++pressed; });
    ui::qt_prompter prompter;
    for (const box& b : boxes) {
        SCOPED_TRACE(b.name);
        // The box is answered by its default button once it is up.
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&answer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            answer.stop();
            if (auto* message = qobject_cast<QMessageBox*>(dialog); message && message->defaultButton())
                message->defaultButton()->click();
            else
                dialog->accept();
        });
        answer.start();
        b.ask(prompter);
        tamsel::testing::process_events_for(20);
        EXPECT_EQ(QApplication::activeWindow(), &opener);
        EXPECT_EQ(tamsel::testing::keyboard_owner(), second);
        ASSERT_TRUE(tamsel::testing::press_key(Qt::Key_Space));
    }
    EXPECT_EQ(pressed, 3);
}

// Boxes in a row: the second opens once the first has closed, while the
// window system may still count the first as the active window, or count
// none (a desktop without a window manager activates nothing by itself).
// When the place the second box remembered is gone, the keyboard goes back
// to the window and control that opened the chain; a window kept off the
// screen (as the browser engine's warm-up keeps its own) never gets it.
TEST(KeyboardPlace, ABoxAfterABoxGivesTheKeyboardBackToWhereTheChainBegan)
{
    tamsel::testing::test_application();
    QWidget opener;
    QPushButton* second = nullptr;
    ASSERT_TRUE(show_with_keyboard_on_second(opener, second));
    QWidget off_screen;
    off_screen.setObjectName(QStringLiteral("off_screen"));
    off_screen.setAttribute(Qt::WA_DontShowOnScreen);
    off_screen.show();

    struct row {
        const char* name;
        // What the second box finds when it opens: the first box, still
        // the active window, or no active window at all.
        bool first_box_still_active;
    };
    const row rows[] = {{"the first box still counts as active", true}, {"no window is active", false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The first box closes and gives the keyboard back.
        const ui::keyboard_place opened_from = ui::keyboard_place::current();
        ASSERT_EQ(opened_from.window(), &opener);
        auto first_box = std::make_unique<QDialog>();
        first_box->show();
        first_box->activateWindow();
        ASSERT_TRUE(tamsel::testing::process_events_until([&] { return first_box->isActiveWindow(); }, 2000));
        first_box->hide();
        opened_from.restore(first_box.get());
        // The second box opens before the window system has told of the
        // activation (on this platform it tells at once: it is told here
        // what a desktop may say at that moment).
        QApplication::setActiveWindow(r.first_box_still_active ? first_box.get() : nullptr);
        const ui::keyboard_place second_from = ui::keyboard_place::current();
        // The second box takes the keyboard; the first is gone by the time
        // the second closes.
        auto second_box = std::make_unique<QDialog>();
        second_box->show();
        second_box->activateWindow();
        ASSERT_TRUE(
            tamsel::testing::process_events_until([&] { return second_box->isActiveWindow(); }, 2000));
        first_box.reset();
        second_box->hide();
        second_from.restore(second_box.get());
        second_box.reset();
        tamsel::testing::process_events_for(20);
        EXPECT_EQ(QApplication::activeWindow(), &opener);
        EXPECT_EQ(tamsel::testing::keyboard_owner(), second);
        // The keyboard moves on from there, and the next chain begins there.
        ASSERT_TRUE(tamsel::testing::press_key(Qt::Key_Tab));
        ASSERT_TRUE(tamsel::testing::press_key(Qt::Key_Tab));
        EXPECT_EQ(tamsel::testing::keyboard_owner(), second);
    }
}

// A dialog opened over a window leaves it in view where the screen has room
// beside it; on a small screen it goes where it is told.
TEST(PlaceClearOf, FindsRoomBesideTheWindowOrFallsBack)
{
    struct row {
        const char* name;
        QRect screen;
        QRect keep;
        QPoint fallback;
        QPoint expected;
    };
    const QSize size(400, 200);
    const row rows[] = {
        {"below", QRect(0, 0, 1280, 1024), QRect(100, 50, 800, 600), QPoint(), QPoint(299, 650)},
        {"above", QRect(0, 0, 1280, 1024), QRect(100, 400, 800, 600), QPoint(), QPoint(299, 200)},
        {"right", QRect(0, 0, 1280, 1024), QRect(0, 100, 800, 900), QPoint(), QPoint(800, 449)},
        {"left", QRect(0, 0, 1280, 1024), QRect(450, 100, 800, 900), QPoint(), QPoint(50, 449)},
        {"no room", QRect(0, 0, 800, 600), QRect(0, 0, 800, 560), QPoint(10, 350), QPoint(10, 350)},
        {"fallback off the screen", QRect(0, 0, 800, 600), QRect(0, 0, 800, 560), QPoint(700, 500), QPoint(400, 400)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QPoint at = ui::place_clear_of(r.screen, r.keep, size, r.fallback);
        EXPECT_EQ(at, r.expected);
        EXPECT_TRUE(r.screen.contains(QRect(at, size)));
    }
}

TEST(ListWidth, MeasuresTheFirstLongestItemAndOneBlank)
{
    struct row {
        QStringList items;
        const char* measured;
    };
    const row rows[] = {
        {{"ab", "abcd", "wxyz"}, "abcd "},
        {{}, " "},
        {{"", "a"}, "a "},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.measured);
        EXPECT_EQ(ui::widest_list_text(r.items), QString::fromLatin1(r.measured));
    }
    tamsel::testing::test_application();
    QListWidget list;
    list.addItems({"ab", "abcd", "wxyz"});
    EXPECT_EQ(ui::fit_list_width(list), QFontMetrics(list.font()).horizontalAdvance(QStringLiteral("abcd ")));
    EXPECT_EQ(list.property("horizontal_extent").toInt(), ui::fit_list_width(list));
}

TEST(WrappingLabel, TakesTheHeightOfAllItsLinesAndShrinksToFitWhenAsked)
{
    tamsel::testing::test_application();
    ui::wrapping_label label;
    QFont font = label.font();
    font.setPointSizeF(12);
    label.set_design_font(font);
    const QFontMetrics metrics(font);
    const int width = 200;
    struct row {
        const char* name;
        QString text;
    };
    const row rows[] = {
        {"one short line", QStringLiteral("Quiz A")},
        {"words", QStringLiteral("Configuring and Maintaining Network Node Manager ").repeated(3)},
        // A word wider than the label wraps inside the word.
        {"one long word", QString(150, QLatin1Char('W'))},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        label.show_text(r.text);
        const int lines = (metrics.horizontalAdvance(r.text.trimmed()) + width - 1) / width;
        EXPECT_GE(label.heightForWidth(width), qMax(1, lines) * metrics.height());
    }

    // A label of fixed size takes a smaller font until the text fits, no
    // smaller than it is allowed.
    label.resize(width, 3 * metrics.lineSpacing());
    label.set_smallest_point_size(6);
    label.show_text(QStringLiteral("Configuring and Maintaining Network Node Manager ").repeated(2));
    EXPECT_LT(label.font().pointSizeF(), 12);
    EXPECT_EQ(tamsel::testing::unreadable_text(&label), QString());
    label.show_text(QStringLiteral("Quiz A"));
    EXPECT_EQ(label.font().pointSizeF(), 12);
    label.show_text(QStringLiteral("Configuring and Maintaining Network Node Manager ").repeated(40));
    EXPECT_EQ(label.font().pointSizeF(), 6);
}

TEST(ProcessStarter, ArgumentsArriveWholeAndFailuresAreReported)
{
    tamsel::testing::work_folder work;
    ui::qt_process_starter starter;
    // One argument with blanks and shell characters names one file.
    const QString name = QStringLiteral("lab answers; rm -rf x $(y).txt");
    EXPECT_EQ(starter.start_detached(QStringLiteral("touch"), {name}, work.path()), std::nullopt);
    EXPECT_EQ(starter.started().size(), 1);
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(work.file(name)) && clock.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(work.file(name)));
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), QStringList({name}));

    const step_result failed =
        starter.start_detached(work.file(QStringLiteral("no-such-lab")), {}, work.path());
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->number, static_cast<int>(error_code::start_failed));
}

}  // namespace
