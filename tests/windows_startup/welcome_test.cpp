// The welcome window: partner looks, feedback link and survey, Start, Help,
// the author link and balloon, hover pictures, the close box.

#include "startup/builtin_pictures.h"
#include "startup/ctooltip.h"
#include "windows_startup/stand_in_chooser.h"
#include "startup_fixture.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QUrlQuery>

using namespace tamsel;
using tamsel::testing::startup_test;

namespace {

class WelcomeWindow : public startup_test {};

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

}  // namespace
