// The welcome window: partner looks, feedback link and survey, Start, Help,
// the author link and balloon (under the pointer as the user moves it),
// hover pictures, the close box, texts readable whole with the edition's
// banks, names for screen readers, a help page the desktop cannot open.

#include "startup/builtin_pictures.h"
#include "startup/about1.h"
#include "startup/ctooltip.h"
#include "windows_startup/stand_in_chooser.h"
#include "startup_fixture.h"

#include <QLabel>
#include <QAccessible>
#include <QDir>
#include <QMdiSubWindow>
#include <QUrlQuery>
#include <QKeyEvent>
#include <QPushButton>
#include <QMdiArea>
#include <QMessageBox>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QTextLayout>
#include <cmath>
#include <functional>

using namespace tamsel;
using tamsel::testing::startup_test;

namespace {

// The object name of the control that has the keyboard, for messages.
std::string owner()
{
    const QWidget* w = tamsel::testing::keyboard_owner();
    return w ? w->objectName().toStdString() : std::string("no control has the keyboard");
}

class WelcomeWindow : public startup_test {
protected:
    // The contrast ratio of a label's text colour against the background
    // picture behind it, at the picture's lightest point there.
    static double contrast_behind(const Welcome* w, const QLabel* label)
    {
        auto luminance = [](const QColor& c) {
            auto channel = [](double v) {
                v /= 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
        };
        const QImage back = w->Image1->pixmap().toImage().scaled(w->size());
        const double text = luminance(label->palette().color(QPalette::WindowText));
        double worst = 1e9;
        const QRect place = label->geometry().intersected(back.rect());
        for (int y = place.top(); y <= place.bottom(); y += 2)
            for (int x = place.left(); x <= place.right(); x += 4) {
                const double b = luminance(back.pixelColor(x, y));
                worst = qMin(worst, (qMax(b, text) + 0.05) / (qMin(b, text) + 0.05));
            }
        return worst;
    }

    // The balloon on screen, if any.
    static tooltip_window* shown_balloon(const Welcome* w)
    {
        for (tooltip_window* tip : w->findChildren<tooltip_window*>())
            if (tip->isVisible())
                return tip;
        return nullptr;
    }
    // A point of the window where the pointer is over the widget itself and
    // no other control.
    static QPoint free_point_of(const Welcome* w, const QWidget* widget)
    {
        for (int y = 2; y < widget->height(); y += 4)
            for (int x = 2; x < widget->width(); x += 4)
                if (w->childAt(widget->mapTo(w, QPoint(x, y))) == widget)
                    return QPoint(x, y);
        ADD_FAILURE() << "no free point on " << widget->objectName().toStdString();
        return {};
    }
    // More than the balloon's delay of 500 ms.
    static constexpr int kRest = 900;
};

struct partner_case {
    const char* name;
    const char* install_log;  // nullptr: none
    const char* oem_file;     // nullptr: none
    bool greeting;
    bool logo;
    bool vantry_layout;
    bool start_hidden;
    const char* caption;
};

class PartnerLooks : public startup_test, public ::testing::WithParamInterface<partner_case> {};

TEST_P(PartnerLooks, OnTheWelcomeWindow)
{
    const partner_case& c = GetParam();
    if (c.install_log)
        world.write_program_file(QStringLiteral("kv.log"), QByteArray(c.install_log));
    if (c.oem_file)
        world.work.write(QStringLiteral("oem.oem"), QByteArray(c.oem_file));
    world.write_program_file(QStringLiteral("merrowlogo.jpg"), picture_bytes(QSize(40, 20)));
    world.work.write(QStringLiteral("vantrybackground.jpg"), picture_bytes(QSize(30, 30)));
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(!w->lblOEMGreeting->isHidden(), c.greeting);
    if (c.greeting) {
        EXPECT_EQ(w->lblOEMGreeting->text(), QStringLiteral("Jointly Offered with Brindle"));
    }
    EXPECT_EQ(!w->Image2->isHidden(), c.logo);
    if (c.logo) {
        EXPECT_EQ(w->Image2->pixmap().size(), QSize(40, 20));
    }
    EXPECT_EQ(w->cmd_start_real->isHidden(), c.start_hidden);
    EXPECT_EQ(!w->Vantry_Start->isHidden(), c.vantry_layout);
    EXPECT_EQ(!w->pic_pollex->isHidden(), c.vantry_layout);
    EXPECT_EQ(w->test_name->isHidden(), c.vantry_layout);
    EXPECT_EQ(w->Command1->isHidden(), c.vantry_layout);
    EXPECT_EQ(w->Image1->isHidden(), c.vantry_layout);
    if (c.vantry_layout) {
        EXPECT_EQ(w->size(), QSize(ui::twips(5800), ui::twips(7390)));
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(255, 204, 0));
        EXPECT_EQ(w->pic_pollex->pixmap().size(), QSize(30, 30));
        for (QWidget* hidden : std::initializer_list<QWidget*>{w->About, w->lblLabels_2, w->author_name2, w->Label2,
                                                               w->Start_Quiz, w->help_command, w->lRelease,
                                                               w->Label5, w->txtTestDescription})
            EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    } else {
        EXPECT_EQ(w->size(), QSize(ui::twips(9165), ui::twips(7395)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Partners, PartnerLooks,
    ::testing::Values(
        partner_case{"none", nullptr, nullptr, false, false, false, false, " Practice Test for: Fixture 13"},
        partner_case{"brd", "setup of BRD_kv done\n", nullptr, true, false, false, false,
                     " Practice Test for: Fixture 13"},
        partner_case{"mrw", "copied files\nedition=MRW_web\n", nullptr, false, true, false, false,
                     " Practice Test for: Fixture 13"},
        partner_case{"vantry", "vantry_cert\n", nullptr, false, false, true, true,
                     " Practice Test for: Fixture 13"},
        // The code alone (no partner in the log): only the Start button goes.
        partner_case{"vantry_code_only", nullptr, "vantry\nTAMSEL\n", false, false, false, true,
                     " Practice Test for: Fixture 13"},
        partner_case{"ZIDUZIR", nullptr, "ZIDUZIR\nhelp@reseller.example\n", false, false, false, false,
                     "Dorvix Practice Test for: Fixture 13"},
        // A partner in the log replaces the OEM code: no title word.
        partner_case{"ZIDUZIR_and_brd", "brd_\n", "ZIDUZIR\nhelp@reseller.example\n", true, false, false, false,
                     " Practice Test for: Fixture 13"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WelcomeWindow, FeedbackLinkAfterMoreThanThreeRuns)
{
    struct row {
        const char* runs;
        const char* survey;
        bool shown;
        const char* caption;
    };
    const row rows[] = {
        {"3", "", false, "Submit Feedback"},
        {" 4", "", true, "Submit Feedback"},
        {"12", "yes", true, "Update Feedback"},
        {"12", "YES", true, "Submit Feedback"},
    };
    start();
    for (const row& r : rows) {
        SCOPED_TRACE(r.runs + std::string("/") + r.survey);
        world.store.set(QStringLiteral("tamsel"), QStringLiteral("90013"), QStringLiteral("num_times"),
                        QString::fromLatin1(r.runs));
        world.store.set(QStringLiteral("tamsel"), QStringLiteral("90013"), QStringLiteral("survey_done"),
                        QString::fromLatin1(r.survey));
        world.windows.unload(QStringLiteral("Welcome"));
        world.windows.show(QStringLiteral("Welcome"));
        Welcome* w = welcome();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(!w->lblFeedback->isHidden(), r.shown);
        EXPECT_EQ(w->lblFeedback->text(), QString::fromLatin1(r.caption));
    }
}

TEST_F(WelcomeWindow, TheSurveyAsksOpensThePageAndRemembers)
{
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    // Cancel at the first question: nothing asked, stored or opened.
    world.prompts.then_answer(ui::answer::cancel);
    w->lblFeedback_Click();
    EXPECT_TRUE(world.desktop.history().isEmpty());
    EXPECT_EQ(world.store.size(), 0);

    // No stored address: asked for, stored, sent encoded.
    world.prompts.then_answer(ui::answer::ok).then_input(QStringLiteral("me+x@example.com&prodid=9"));
    w->lblFeedback_Click();
    ASSERT_EQ(world.desktop.history().size(), 1);
    const auto& opened = world.desktop.history().front();
    EXPECT_EQ(opened.show, ui::show_command::maximized);
    EXPECT_EQ(opened.url.host(), QStringLiteral("www.example.com"));
    const QUrlQuery query(opened.url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("prodid"), QUrl::FullyDecoded), QStringLiteral("90013"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded),
              QStringLiteral("me+x@example.com&prodid=9"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("Fixture 13"));
    EXPECT_EQ(world.store.get(QStringLiteral("vozerovude"), QStringLiteral("order"), QStringLiteral("email"), {}),
              QStringLiteral("me+x@example.com&prodid=9"));
    EXPECT_EQ(world.store.get(QStringLiteral("tamsel"), QStringLiteral("90013"), QStringLiteral("survey_done"), {}),
              QStringLiteral("yes"));
    EXPECT_EQ(world.prompts.transcript(),
              QStringList({"Submit Feedback|You will need a internet connection to do this.\nWe will now launch a "
                           "web browser to connect to our site.",
                           "Submit Feedback|You will need a internet connection to do this.\nWe will now launch a "
                           "web browser to connect to our site.",
                           "Web Based Mail|Please Enter your Email Address."}));

    // With the address stored nothing more is asked.
    world.prompts.then_answer(ui::answer::ok);
    w->lblFeedback_Click();
    EXPECT_EQ(world.desktop.history().size(), 2);
    EXPECT_EQ(world.prompts.prompts().size(), 4);
}

TEST_F(WelcomeWindow, StartOpensTheChooserAndHidesTheWelcomeWindow)
{
    start();
    // Without a chooser built in, Start logs and the welcome window goes.
    welcome()->cmd_start_real->click();
    EXPECT_TRUE(log_lines().join(QLatin1Char('\n'))
                    .contains(QStringLiteral("start_quiz_click_sub() - Welcome364 - Window is not loaded: pick_a_quiz")));
    world.windows.show(QStringLiteral("Welcome"));

    startup::register_placeholder_chooser(world.context);
    welcome()->cmd_start_real->click();
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("pick_a_quiz")));
    EXPECT_FALSE(world.windows.is_shown(QStringLiteral("Welcome")));
    // The placeholder's way back.
    world.windows.unload(QStringLiteral("pick_a_quiz"));
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
}

TEST_F(WelcomeWindow, HelpAndTheAuthorLinkGoThroughTheShell)
{
    start();
    Welcome* w = welcome();
    w->help_command->click();
    w->author_name2_Click();
    ASSERT_EQ(world.desktop.history().size(), 2);
    EXPECT_EQ(world.desktop.history()[0].url, QUrl::fromLocalFile(world.program_path() + "tamsel-help.htm"));
    EXPECT_EQ(world.desktop.history()[0].show, ui::show_command::normal);
    EXPECT_EQ(world.desktop.history()[1].url.toString(), QStringLiteral("mailto:author@example.com"));
    EXPECT_EQ(world.desktop.history()[1].show, ui::show_command::hidden);
}

TEST_F(WelcomeWindow, HoverPicturesAndTheAuthorBalloon)
{
    start();
    Welcome* w = welcome();
    const QPixmap start_normal = w->normal_picture(w->cmd_start_real);
    ASSERT_FALSE(start_normal.isNull());
    w->show_hover_picture(w->help_command);
    w->show_hover_picture(w->cmd_start_real);
    EXPECT_EQ(w->help_command->picture().cacheKey(), w->normal_picture(w->help_command).cacheKey());
    EXPECT_EQ(w->cmd_start_real->picture().cacheKey(), w->cmd_start_real->down_picture().cacheKey());
    w->show_hover_picture(nullptr);
    EXPECT_EQ(w->cmd_start_real->picture().cacheKey(), start_normal.cacheKey());

    // The balloon: built once per hover of the author, gone on the background.
    w->show_author_tip();
    ASSERT_NE(w->balloon()->tip_window(), nullptr);
    tooltip_window* tip = w->balloon()->tip_window();
    w->show_author_tip();
    EXPECT_EQ(w->balloon()->tip_window(), tip);
    EXPECT_EQ(tip->shown_title(), QStringLiteral("Author Biography"));
    EXPECT_EQ(tip->shown_icon(), 1);
    EXPECT_TRUE(tip->balloon());
    EXPECT_EQ(tip->shown_text(), QStringLiteral("First line of the biography\nSecond line"));
    EXPECT_EQ(w->balloon_shown(), -1);
    w->hide_author_tip();
    EXPECT_EQ(w->balloon()->tip_window(), nullptr);
    EXPECT_EQ(w->balloon_shown(), 0);

    // A biography under three characters shows no balloon.
    test_header.author_bio = QStringLiteral("ab");
    w->show_author_tip();
    EXPECT_EQ(w->balloon()->tip_window(), nullptr);
}

TEST_F(WelcomeWindow, TheCloseBoxEndsWithoutAQuestionAfterClosingTheOthers)
{
    QStringList journal;
    for (const char* name : {"quest", "Diagram", "finalscore"})
        world.windows.add(QString::fromLatin1(name), ui::placement::child,
                          [&] { return new tamsel::testing::stand_in_window(world.windows, journal); });
    start();
    for (const char* name : {"Diagram", "quest", "finalscore"})
        world.windows.load(QString::fromLatin1(name));
    world.windows.sub_window(QStringLiteral("Welcome"))->close();
    EXPECT_EQ(settings.exit_requested, -1);
    EXPECT_EQ(world.end_calls, 1);
    EXPECT_TRUE(world.prompts.prompts().isEmpty());
    EXPECT_EQ(journal, QStringList({"Diagram load", "quest load", "finalscore load", "quest unload",
                                    "finalscore unload", "Diagram unload"}));
}

TEST_F(WelcomeWindow, TheAuthorBalloonShowsWhileThePointerRestsOnTheLabel)
{
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->author_name2->isVisible());

    // The pointer comes onto the label slowly, then rests there.
    for (int x = 2; x < 40; x += 6) {
        tamsel::testing::move_pointer_to(w->author_name2, QPoint(x, w->author_name2->height() / 2));
        tamsel::testing::process_events_for(60);
    }
    ASSERT_TRUE(tamsel::testing::process_events_until([&] { return shown_balloon(w) != nullptr; }, kRest))
        << "no balloon while the pointer rests on the author";
    tooltip_window* tip = shown_balloon(w);
    EXPECT_EQ(tip->shown_title(), QStringLiteral("Author Biography"));
    EXPECT_EQ(tip->shown_text(), QStringLiteral("First line of the biography\nSecond line"));
    EXPECT_EQ(tip->shown_icon(), 1);
    EXPECT_TRUE(tip->balloon());
    // Further moves over the label keep that one balloon.
    tamsel::testing::move_pointer_to(w->author_name2);
    tamsel::testing::process_events_for(100);
    EXPECT_EQ(shown_balloon(w), tip);

    // The background and the description remove it; back on the label, a
    // new one comes.
    for (QWidget* away : std::initializer_list<QWidget*>{w->Image1, w->txtTestDescription}) {
        SCOPED_TRACE(away->objectName().toStdString());
        tamsel::testing::move_pointer_to(away, free_point_of(w, away));
        tamsel::testing::process_events_for(50);
        EXPECT_EQ(shown_balloon(w), nullptr);
        EXPECT_EQ(w->balloon()->tip_window(), nullptr);
        EXPECT_EQ(w->balloon_shown(), 0);
        tamsel::testing::move_pointer_to(w->author_name2);
        EXPECT_TRUE(
            tamsel::testing::process_events_until([&] { return shown_balloon(w) != nullptr; }, kRest));
    }
    tamsel::testing::move_pointer_to(w->Image1, free_point_of(w, w->Image1));
}

TEST_F(WelcomeWindow, ABiographyOfUnderThreeCharactersShowsNoBalloon)
{
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    const int lines_before = log_lines().size();
    for (const char* bio : {"", "x", "ab"}) {
        SCOPED_TRACE(bio);
        test_header.author_bio = QString::fromLatin1(bio);
        tamsel::testing::move_pointer_to(w->author_name2);
        tamsel::testing::process_events_for(kRest);
        EXPECT_EQ(shown_balloon(w), nullptr);
        EXPECT_EQ(w->balloon()->tip_window(), nullptr);
        tamsel::testing::move_pointer_to(w->Image1, free_point_of(w, w->Image1));
    }
    EXPECT_EQ(log_lines().size(), lines_before);
}

TEST_F(WelcomeWindow, PictureButtonsAndInputsHaveNamesForScreenReaders)
{
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    const std::pair<QWidget*, const char*> named[] = {
        {w->cmd_start_real, "Start"}, {w->Start_Quiz, "Start"},  {w->help_command, "Help"},
        {w->About, "About"},          {w->Command1, "Exit"},     {w->Vantry_Start, "Start"},
        {w->Vantry_Help, "Help"},     {w->Vantry_Exit, "Exit"},
    };
    for (const auto& [control, name] : named) {
        SCOPED_TRACE(control->objectName().toStdString());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromLatin1(name));
    }
    EXPECT_EQ(tamsel::testing::unnamed_controls(w), QStringList());
}

TEST_F(WelcomeWindow, AHelpPageTheDesktopCannotOpenIsReported)
{
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    world.desktop.set_result(false);
    const QString help = QDir::toNativeSeparators(world.program_path() + QStringLiteral("tamsel-help.htm"));
    world.prompts.then_answer(ui::answer::ok);
    w->help_command->click();
    ASSERT_EQ(world.prompts.prompts().size(), 1);
    const ui::recorded_prompt& box = world.prompts.prompts().front();
    EXPECT_EQ(box.title, QStringLiteral("Tamsel Practice Zedud"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("The page could not be opened")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(QStringLiteral("\n") + help)) << box.text.toStdString();
    EXPECT_TRUE(log_lines().join(QLatin1Char('\n'))
                    .contains(QStringLiteral("open_document() - Module1432 - No program of the desktop "
                                             "opened the file: ")
                              + help));

}

// The box that says where the help page is (the desktop has no program for
// it) is a real box here, answered by the keyboard: when it closes, the
// keyboard is back on Help, where it was, not on Start; and so at every
// press.
TEST_F(WelcomeWindow, TheHelpBoxGivesTheKeyboardBackToHelp)
{
    ui::qt_prompter boxes;
    ui::app_context context{world.windows,         boxes,     world.desktop, world.processes, world.store,
                            world.log,             QString(), QString(),     1};
    context.application_folder = world.program_path();
    startup::register_startup_windows(context);
    world.windows.add(QStringLiteral("Welcome"), ui::placement::child,
                      [&context] { return new Welcome(context, &tamsel::testing::select_fixture_bank); });
    context.command_line = QStringLiteral("90013");
    Module1::Main(context);
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    world.desktop.set_result(false);
    QWidget* frame = world.windows.find(QStringLiteral("MDI_MAIN"));
    w->help_command->setFocus();
    ASSERT_TRUE(tamsel::testing::process_events_until(
        [&] { return tamsel::testing::keyboard_owner() == w->help_command; }, 5000));

    int boxes_answered = 0;
    QTimer answering;
    answering.setInterval(5);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || QApplication::activeWindow() != box)
            return;
        ++boxes_answered;
        tamsel::testing::press_key(Qt::Key_Return);
    });
    answering.start();
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(tamsel::testing::press_key(Qt::Key_Space));
        EXPECT_EQ(boxes_answered, press);
        tamsel::testing::process_events_for(20);
        EXPECT_EQ(QApplication::activeWindow(), frame);
        EXPECT_EQ(tamsel::testing::keyboard_owner(), w->help_command)
            << owner();
    }
    answering.stop();
    EXPECT_EQ(world.desktop.history().size(), 3);
    // The windows go before the context they were given.
    for (const QString& name : world.windows.loaded())
        world.windows.unload(name);
}

TEST_F(WelcomeWindow, AMailLinkWithoutAMailProgramIsReportedWithItsAddress)
{
    // Each mail link of these windows, on a desktop that has no mail
    // program: a message box gives the address, the log gets a line.
    struct row {
        const char* link;
        std::function<void(Welcome*)> click;
        const char* address;
    };
    const row rows[] = {
        {"author", [](Welcome* w) { w->author_name2_Click(); }, "author@example.com"},
        {"support",
         [this](Welcome*) {
             world.windows.show(QStringLiteral("About1"));
             world.windows.find_as<About1>(QStringLiteral("About1"))->Command3->click();
         },
         "support@example.com"},
    };
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    world.desktop.set_result(false);
    for (const row& r : rows) {
        SCOPED_TRACE(r.link);
        const qsizetype before = world.prompts.prompts().size();
        world.prompts.then_answer(ui::answer::ok);
        r.click(w);
        ASSERT_EQ(world.prompts.prompts().size(), before + 1);
        const ui::recorded_prompt& box = world.prompts.prompts().back();
        EXPECT_TRUE(box.text.contains(QStringLiteral("no mail program"))) << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(QStringLiteral("\n") + QString::fromLatin1(r.address)))
            << box.text.toStdString();
        EXPECT_TRUE(log_lines().join(QLatin1Char('\n'))
                        .contains(QStringLiteral("open_document() - Module1433 - No mail program of the desktop "
                                                 "took the message: ")
                                  + QString::fromLatin1(r.address)));
    }
    // A desktop that takes the mail says nothing.
    world.desktop.set_result(true);
    const qsizetype before = world.prompts.prompts().size();
    w->author_name2_Click();
    EXPECT_EQ(world.prompts.prompts().size(), before);
}

TEST_F(WelcomeWindow, TheTestNameOfEveryBankIsReadableWholeAndClearOfThePicture)
{
    // The edition's own banks, by their test ids.
    world.windows.add(QStringLiteral("Welcome"), ui::placement::child,
                      [this] { return new Welcome(world.context); });
    for (const char* id : {"70123", "70227", "70228", "70326"}) {
        SCOPED_TRACE(id);
        world.windows.unload(QStringLiteral("Welcome"));
        start(QString::fromLatin1(id));
        Welcome* w = welcome();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->test_name->text(), test_header.test_name);
        for (const QLabel* text :
             std::initializer_list<const QLabel*>{w->test_name, w->txtTestDescription, w->author_name2, w->Label2})
            EXPECT_EQ(tamsel::testing::unreadable_text(text), QString()) << text->objectName().toStdString();
        // The legal notice reads against the background behind it.
        EXPECT_GE(contrast_behind(w, w->Label2), 4.5);
        const QRect name = w->test_name->geometry();
        EXPECT_FALSE(name.intersects(pictures::welcome_marks_area(w->size())));
        EXPECT_GE(w->width() - name.right(), 12) << "the name nearly touches the window's edge";
        EXPECT_GE(w->test_name->font().pointSizeF(), 10);
    }
    // A far longer name still fits, in a smaller font.
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    w->test_name->show_text(QStringLiteral("Network Node Manager Configuring and Maintaining ").repeated(2)
                            + QStringLiteral("Test #1"));
    EXPECT_EQ(tamsel::testing::unreadable_text(w->test_name), QString());
    EXPECT_LT(w->test_name->font().pointSizeF(), 18);
}

// A picture button shows its hover picture only while the pointer is on
// it: a window that opens over it (About) puts the button's own picture
// back, and the welcome window comes back with it.
TEST_F(WelcomeWindow, AWindowOpenedOverAPictureButtonPutsItsOwnPictureBack)
{
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    const qint64 normal = w->normal_picture(w->About).cacheKey();
    tamsel::testing::move_pointer_to(w->About);
    ASSERT_EQ(w->About->picture().cacheKey(), w->About->down_picture().cacheKey());
    qint64 while_open = 0;
    QTimer::singleShot(0, [&] {
        auto* about = world.windows.find_as<About1>(QStringLiteral("About1"));
        ASSERT_NE(about, nullptr);
        while_open = w->About->picture().cacheKey();
        about->Command1->click();
    });
    w->About->click();
    ASSERT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
    EXPECT_EQ(while_open, normal);
    EXPECT_EQ(w->About->picture().cacheKey(), normal);
}

TEST_F(WelcomeWindow, ItsActivationPutsTheFocusOnStartAndEnterStarts)
{
    startup::register_placeholder_chooser(world.context);
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    tamsel::testing::process_events_for(20);
    EXPECT_EQ(w->focusWidget(), w->cmd_start_real);
    // The splash left no window of the program active: the frame is, and
    // the keys reach Start.
    EXPECT_EQ(QApplication::activeWindow(), world.windows.find(QStringLiteral("MDI_MAIN")));
    EXPECT_TRUE(w->cmd_start_real->hasFocus());
    // Back from the chooser, the window is activated again: Start again.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w->cmd_start_real, &enter);
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("pick_a_quiz")));
    world.windows.unload(QStringLiteral("pick_a_quiz"));
    ASSERT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
    tamsel::testing::process_events_for(20);
    EXPECT_EQ(w->focusWidget(), w->cmd_start_real);
}

TEST_F(WelcomeWindow, AFrameSmallerThanTheWindowScrollsToEveryControl)
{
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    QWidget* frame = world.windows.find(QStringLiteral("MDI_MAIN"));
    QMdiArea* area = world.windows.mdi_area();
    ASSERT_TRUE(frame && area);
    frame->setWindowState(Qt::WindowNoState);
    // In a frame of an 800 x 600 screen the window opens whole in sight,
    // moved in from its design's place.
    frame->resize(800, 600);
    tamsel::testing::process_events_for(20);
    world.windows.unload(QStringLiteral("Welcome"));
    w = qobject_cast<Welcome*>(world.windows.show(QStringLiteral("Welcome")));
    ASSERT_NE(w, nullptr);
    tamsel::testing::process_events_for(20);
    const QMdiSubWindow* sub = world.windows.sub_window(QStringLiteral("Welcome"));
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
        << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());

    frame->resize(400, 300);
    tamsel::testing::process_events_for(20);
    ASSERT_LT(area->viewport()->width(), w->width());
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // Scrolled to its end, the Exit button is in sight.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    tamsel::testing::process_events_for(20);
    const QRect exit(w->Command1->mapTo(area->viewport(), QPoint(0, 0)), w->Command1->size());
    EXPECT_TRUE(area->viewport()->rect().contains(exit))
        << exit.x() << "," << exit.y() << " in " << area->viewport()->width() << "x" << area->viewport()->height();
    // A frame that holds the window needs no scroll bars.
    frame->resize(w->width() + 400, w->height() + 300);
    tamsel::testing::process_events_for(20);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}

TEST_F(WelcomeWindow, TheBalloonIsOpaqueAndBreaksTheBiographyOnlyAtItsOwnLineBreaks)
{
    // The edition's HP-UX test, whose biography has the longest lines.
    world.windows.add(QStringLiteral("Welcome"), ui::placement::child,
                      [this] { return new Welcome(world.context); });
    start(QStringLiteral("70123"));
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    const QStringList lines = test_header.author_bio.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    w->show_author_tip();
    tooltip_window* tip = w->balloon()->tip_window();
    ASSERT_NE(tip, nullptr);
    tip->show();
    tamsel::testing::process_events_for(20);

    // The text laid out as the label lays it out: one line of the balloon
    // for each line of the biography.
    QLabel* body = nullptr;
    for (QLabel* l : tip->findChildren<QLabel*>())
        if (l->text() == tip->shown_text())
            body = l;
    ASSERT_NE(body, nullptr);
    QStringList shown;
    for (const QString& paragraph : body->text().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, body->font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(body->contentsRect().width());
            shown << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    EXPECT_EQ(shown, lines);
    const QFontMetrics metrics(body->font());
    for (const QString& line : lines)
        EXPECT_GE(body->contentsRect().width(), metrics.horizontalAdvance(line)) << line.toStdString();
    EXPECT_LE(tip->width(), tip->screen()->availableGeometry().width());

    // Opaque, cut to its shape: nothing of it is left see-through for a
    // desktop without a compositor to draw black.
    EXPECT_FALSE(tip->testAttribute(Qt::WA_TranslucentBackground));
    const QRegion shape = tip->mask();
    ASSERT_FALSE(shape.isEmpty());
    for (const QPoint corner : {QPoint(0, tip->height() - 1), QPoint(tip->width() - 1, tip->height() - 1),
                                QPoint(0, 0), QPoint(tip->width() - 1, 0)})
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(shape.contains(tip->rect().center()));
    const QImage picture = tip->grab().toImage();
    const QColor inside = picture.pixelColor(tip->rect().center().x(), tip->height() - 6);
    EXPECT_EQ(inside.alpha(), 255);
    EXPECT_GT(inside.lightness(), 128) << "the balloon's body is dark";
    w->hide_author_tip();
}

}  // namespace
