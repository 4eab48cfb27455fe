// The results window's Load after a run: scores, lists, category lines, the
// missed questions, "testing.log", the category-quiz file, the closing chain;
// and its buttons: Retake, Quit, the close box.

#include "results_fixture.h"
#include "startup/user_files.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <array>
#include <memory>

using namespace tamsel;
using tamsel::testing::results_test;

namespace {

class ResultsWindow : public results_test {
protected:
    QStringList log_lines_with(const QString& text) const
    {
        QStringList found;
        for (const QString& line : world.log.appended())
            if (line.contains(text))
                found << line;
        return found;
    }
};

TEST_F(ResultsWindow, RunEndsInTheResultsWindowAloneInTheFrame)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);

    // The closing chain left the results window alone in the frame.
    EXPECT_EQ(world.windows.loaded(), QStringList({"MDI_MAIN", "finalscore"}));
    EXPECT_EQ(journal, QStringList({"pick_a_quiz load", "quest load", "quest unload", "pick_a_quiz unload"}));
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("finalscore")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Practice Test Results for: Fixture 13"));
    EXPECT_EQ(quiz_run.timed_quiz, 99);

    EXPECT_EQ(w->rig->text(), QStringLiteral(" 7"));
    EXPECT_EQ(w->tot->text(), QStringLiteral(" 10"));
    EXPECT_EQ(w->per->text(), QStringLiteral(" 70%"));
    EXPECT_EQ(w->right_score->width(), w->total_score->width() * 70 / 100);
    EXPECT_EQ(w->Label4->text(), QStringLiteral("Take this test until you get 100%"));
    EXPECT_FALSE(w->cmd_retake->isHidden());
    EXPECT_TRUE(w->cmdEmailResults->isHidden());

    // Missed questions in position order: entries 9, 5 and 2 stood at
    // positions 2, 6 and 9.
    EXPECT_TRUE(w->whichq[0]->isChecked());
    EXPECT_EQ(results_test::texts_of(w->List1),
              QStringList({" 2.) [9]  Fixture question 9 second line", " 6.) [5]  Fixture question 5 second line",
                           " 9.) [2]  Fixture question 2 second line"}));
    EXPECT_EQ(w->wrong_count(), 3);
    EXPECT_EQ(quiz_run.missed_count, 3);
    EXPECT_EQ(quiz_run.missed_list[1], 9);
    EXPECT_EQ(quiz_run.missed_list[2], 5);
    EXPECT_EQ(quiz_run.missed_list[3], 2);

    // One line a category, the percentages lined up; the same texts for the
    // history report.
    EXPECT_FALSE(w->list_cat->isHidden());
    EXPECT_EQ(results_test::texts_of(w->list_cat),
              QStringList({" 66% (2/3) Alpha", "100% (4/4) Beta", " 33% (1/3) Gamma"}));
    EXPECT_EQ(w->category_result_texts(), QStringList({" 66% (2/3)", "100% (4/4)", " 33% (1/3)"}));
    EXPECT_EQ(w->category_result_names(), QStringList({"Alpha", "Beta", "Gamma"}));

    // Chart options: both category charts can be chosen; the overall one
    // shows once drawn.
    EXPECT_TRUE(w->Option1[0]->isHidden());
    EXPECT_FALSE(w->Option1[1]->isHidden());
    EXPECT_FALSE(w->Option1[2]->isHidden());

    // "testing.log": categories, 2001 answer states, the missed list, the
    // right positions' entries.
    const QStringList log = QString::fromLatin1(world.work.read(QStringLiteral("testing.log"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(log.size(), 4017 + 1);
    EXPECT_EQ(log.mid(0, 5), QStringList({"Category Information", "Alpha:  3", "Beta:  4", "Gamma:  3", "Question History"}));
    EXPECT_EQ(log[5 + 2], QStringLiteral(" 2 "));
    EXPECT_EQ(log.mid(2006, 5), QStringList({"NUMBER WRONG: 3", "Wrong Questions: ", " 0 ", " 9 ", " 5 "}));
    EXPECT_EQ(log.mid(4009), QStringList({"Correct Questions", " 10 ", " 8 ", " 7 ", " 6 ", " 4 ", " 3 ", " 1 ", ""}));
    EXPECT_TRUE(log_lines_with(QStringLiteral("finalscore")).isEmpty());
    EXPECT_TRUE(world.prompts.prompts().isEmpty());
}

TEST_F(ResultsWindow, QuestionListsByOptionLeaveTheRetakeButtonAlone)
{
    answered_run({3, 1, 2}, {2, 1, 2});
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);

    w->whichq[1]->click();
    EXPECT_EQ(results_test::texts_of(w->List1),
              QStringList({" 1.) [3]  Fixture question 3 second line", " 2.) [1]  Fixture question 1 second line",
                           " 3.) [2]  Fixture question 2 second line"}));
    w->whichq[2]->click();
    EXPECT_EQ(results_test::texts_of(w->List1), QStringList({" 2.) [1]  Fixture question 1 second line"}));
    EXPECT_EQ(w->wrong_count(), 2);
    EXPECT_FALSE(w->cmd_retake->isHidden());

    // No right answer: the correct list is empty, Retake stays.
    set_run({3, 1, 2}, {2, 2, 2}, 2);
    w->calc_list();
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_EQ(w->wrong_count(), 3);
    EXPECT_FALSE(w->cmd_retake->isHidden());
}

TEST_F(ResultsWindow, PerfectRunHidesRetake)
{
    answered_run({1, 2, 3, 4}, {1, 1, 1, 1});
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->per->text(), QStringLiteral(" 100%"));
    EXPECT_EQ(w->right_score->width(), w->total_score->width());
    EXPECT_EQ(w->Label4->text(), QStringLiteral("Congratulations, you scored perfect!"));
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_EQ(w->wrong_count(), 0);
    EXPECT_EQ(quiz_run.missed_count, 0);
    EXPECT_TRUE(w->cmd_retake->isHidden());
}

TEST_F(ResultsWindow, PercentageIsTruncatedAndTheBarFollowsIt)
{
    // 29 right of 50: 57%, not 58%.
    QList<int16> entries;
    QList<int16> states;
    for (int16 e = 1; e <= 50; ++e) {
        entries << e;
        states << (e <= 29 ? kStateRight : kStateWrong);
    }
    answered_run(entries, states);
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->per->text(), QStringLiteral(" 57%"));
    EXPECT_EQ(w->right_score->width(), w->total_score->width() * 57 / 100);
    EXPECT_EQ(quiz_run.missed_count, 21);
}

TEST_F(ResultsWindow, RunOfNoQuestionsIsLoggedAndDividesByNothing)
{
    answered_run({}, {});
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rig->text(), QStringLiteral(" 0"));
    EXPECT_EQ(w->tot->text(), QStringLiteral(" 0"));
    EXPECT_EQ(w->per->text(), QString());
    EXPECT_EQ(w->right_score->width(), 0);
    EXPECT_EQ(w->Label4->text(), QStringLiteral("Take this test until you get 100%"));
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_TRUE(w->cmd_retake->isHidden());
    EXPECT_EQ(log_lines_with(QStringLiteral(" - finalscore form Load() - finalscore 13 - ")).size(), 1);
    EXPECT_EQ(log_lines_with(QStringLiteral("finalscore")).size(), 1);
    // The history gets an entry all the same, without a division.
    const QString report = user_files::history_file_name(test_header.test_id, program.student_name);
    EXPECT_TRUE(world.work.read(report).contains(" 0%&nbsp;&nbsp;(0/0)"));
    EXPECT_TRUE(world.prompts.prompts().isEmpty());
}

TEST_F(ResultsWindow, CategoryQuizFileAfterACategoryRunOnly)
{
    program.student_name = QStringLiteral("BOB");
    const QString categ = user_files::categ_results_file_name(QStringLiteral("90013"), QStringLiteral("BOB"));
    answered_run({3, 1, 2}, {2, 1, 2});
    program.student_name = QStringLiteral("BOB");
    category_table.category_mode = -1;
    category_table.chosen[1] = -1;
    category_table.chosen[3] = -1;
    ASSERT_NE(end_run(), nullptr);
    EXPECT_EQ(world.work.read(categ), QByteArray("True\r\n 1, 3;\r\n 2\r\n 3\r\n 2\r\n"));

    // Any other run removes it.
    category_table.category_mode = 0;
    ASSERT_NE(end_run(), nullptr);
    EXPECT_FALSE(QFile::exists(categ));
    EXPECT_TRUE(log_lines_with(QStringLiteral("finalscore")).isEmpty());
}

// The run that is no category run removes the category-quiz file: what
// lies at its name and is not a regular file is kept aside and logged, never
// deleted without a word, and a link's target is never touched.
using tamsel::testing::planted;

class CategoryQuizFileName : public ResultsWindow, public ::testing::WithParamInterface<planted> {};

TEST_P(CategoryQuizFileName, WhatIsNotTheFileIsKeptAsideNotDeleted)
{
    const QString categ = user_files::categ_results_file_name(QStringLiteral("90013"), QStringLiteral("BOB"));
    const QString kept = categ + QStringLiteral(".damaged");
    tamsel::testing::temporary_folder outside;
    outside.write(QStringLiteral("notes.txt"), "the user's notes\n");
    std::unique_ptr<tamsel::testing::named_pipe> pipe;
    ASSERT_TRUE(tamsel::testing::plant(
        GetParam(), categ,
        {outside.file(QStringLiteral("notes.txt")), outside.file(QStringLiteral("made-by-us")), outside.path()},
        pipe));
    answered_run({3, 1, 2}, {2, 1, 2});
    program.student_name = QStringLiteral("BOB");
    category_table.category_mode = 0;
    ASSERT_NE(end_run(), nullptr);

    EXPECT_EQ(outside.read(QStringLiteral("notes.txt")), "the user's notes\n");
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QStringLiteral("notes.txt")});
    if (pipe) {
        EXPECT_FALSE(pipe->blocked_a_reader());
    }
    EXPECT_FALSE(QFileInfo::exists(categ) || QFileInfo(categ).isSymLink());
    const QFileInfo aside(kept);
    EXPECT_TRUE(aside.exists() || aside.isSymLink());
    EXPECT_EQ(aside.isSymLink(), GetParam() != planted::pipe);
    if (GetParam() == planted::link_to_file) {
        EXPECT_EQ(aside.symLinkTarget(), outside.file(QStringLiteral("notes.txt")));
    }
    const QStringList logged = log_lines_with(kept);
    ASSERT_EQ(logged.size(), 1) << world.log.appended().join(u'\n').toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral(" - finalscore form Load() - finalscore 62 - ")))
        << logged[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(ResultsWindow, CategoryQuizFileName,
                         ::testing::Values(planted::link_to_file, planted::dangling_link,
                                           planted::pipe),
                         [](const ::testing::TestParamInfo<planted>& info) {
                             switch (info.param) {
                             case planted::link_to_file:
                                 return std::string("LinkToAFile");
                             case planted::dangling_link:
                                 return std::string("DanglingLink");
                             case planted::pipe:
                                 return std::string("NamedPipe");
                             case planted::link_to_folder:
                             case planted::folder:
                                 break;
                             }
                             return std::string();
                         });

TEST_F(ResultsWindow, DetailsWithoutASelectedLineAsk)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    world.prompts.then_answer(ui::answer::ok, QStringLiteral("You must select a question"));
    w->show_question_details();
    ASSERT_EQ(world.prompts.prompts().size(), 1);
    EXPECT_EQ(world.prompts.prompts()[0].title, QStringLiteral("Tamsel Practice Zedud"));
    EXPECT_EQ(quiz_run.current_entry, 0);
}

TEST_F(ResultsWindow, RetakeAsksTheNextChooserLoadForTheMissedQuestions)
{
    int16 request_seen = -1;
    int16 sub_exam_seen = -1;
    world.windows.add(QStringLiteral("pick_a_quiz"), ui::placement::child, [&]() -> ui::managed_window* {
        auto* chooser = new tamsel::testing::chain_window(world.windows, journal, QStringLiteral("Welcome"));
        request_seen = quiz_run.retake_request;
        sub_exam_seen = settings.retake_sub_exam_index;
        return chooser;
    });
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong(), 3);
    settings.chosen_sub_exam_index = 1;
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    journal.clear();
    w->cmd_retake->click();
    EXPECT_EQ(request_seen, 3);
    EXPECT_EQ(sub_exam_seen, 1);
    EXPECT_EQ(journal, QStringList({"pick_a_quiz load"}));
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("finalscore")));
    EXPECT_TRUE(world.windows.is_loaded(QStringLiteral("pick_a_quiz")));
}

TEST_F(ResultsWindow, QuitBringsBackAFreshWelcomeWindowAndASecondRunWorks)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    settings.modal_wait = -1;
    question_table[1].question_text = QStringLiteral("changed by the run");
    w->Command1->click();
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("finalscore")));
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
    EXPECT_EQ(settings.modal_wait, 0);
    // The welcome window's Load ran again: the bank is loaded afresh.
    EXPECT_EQ(question_table[1].question_text, QStringLiteral("Fixture question 1<br>second line"));

    world.windows.load(QStringLiteral("pick_a_quiz"));
    world.windows.hide(QStringLiteral("Welcome"));
    world.windows.show(QStringLiteral("quest"));
    set_run({4, 5}, {1, 2}, 1);
    w = end_run();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->per->text(), QStringLiteral(" 50%"));
    EXPECT_EQ(results_test::texts_of(w->List1), QStringList({" 2.) [5]  Fixture question 5 second line"}));
    EXPECT_EQ(world.windows.loaded(), QStringList({"MDI_MAIN", "finalscore"}));
}

TEST_F(ResultsWindow, CloseBoxAsksBeforeEndingTheProgram)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    ASSERT_NE(end_run(), nullptr);
    settings.modal_wait = -1;
    world.prompts.then_answer(ui::answer::no, QStringLiteral("Are you sure you want to exit?"));
    world.windows.sub_window(QStringLiteral("finalscore"))->close();
    EXPECT_TRUE(world.windows.is_loaded(QStringLiteral("finalscore")));
    EXPECT_EQ(world.end_calls, 0);

    world.prompts.then_answer(ui::answer::yes, QStringLiteral("Are you sure you want to exit?"));
    world.windows.sub_window(QStringLiteral("finalscore"))->close();
    EXPECT_EQ(world.end_calls, 1);
    // The program ends at once: no Unload handler ran.
    EXPECT_EQ(settings.modal_wait, -1);
    EXPECT_EQ(world.prompts.prompts().size(), 2);
}

TEST_F(ResultsWindow, WindowIsAFixedChildWithoutMinimiseOrMaximise)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    const Qt::WindowFlags flags = world.windows.sub_window(QStringLiteral("finalscore"))->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->SSTab1->tabText(0), QStringLiteral("Main Score Report"));
    EXPECT_EQ(w->SSTab1->tabText(1), QStringLiteral("Score Graphs"));
    EXPECT_TRUE(w->Command1->isDefault());
    EXPECT_EQ(w->Command1->text(), QStringLiteral("&Quit to Menu"));
    EXPECT_EQ(w->list_cat->font().family(), QStringLiteral("Courier New"));
}

class ResultsListKeys : public ResultsWindow {
protected:
    // The results window with the keyboard, on the option of the list
    // `option` (0 missed, 1 all, 2 correct), that list filled.
    finalscore_window* results_on_option(int option)
    {
        finalscore_window* w = results();
        QWidget* frame = world.windows.find(QStringLiteral("MDI_MAIN"));
        frame->activateWindow();
        w->whichq[static_cast<size_t>(option)]->click();
        w->whichq[static_cast<size_t>(option)]->setFocus();
        EXPECT_TRUE(tamsel::testing::process_events_until(
            [&] { return tamsel::testing::keyboard_owner() == w->whichq[static_cast<size_t>(option)]; }, 5000));
        return w;
    }
    // Tab from the option into the list.
    bool tab_into_list(finalscore_window* w)
    {
        tamsel::testing::press_key(Qt::Key_Tab);
        const bool in = tamsel::testing::process_events_until(
            [&] { return tamsel::testing::keyboard_owner() == w->List1; }, 5000);
        tamsel::testing::process_events_for(20);
        return in;
    }
};

// Tab into a list finds its first line current (the line a screen reader
// is told of as the list gets the keyboard; that it is said is the screen
// reader road's to hear); Down from there goes through every line in turn,
// a lone line included, and Up back to the first. The keys select nothing
// but the line they go to, as before.
TEST_F(ResultsListKeys, TabIntoAListFindsItsFirstLineAndTheArrowsEveryOther)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    ASSERT_NE(end_run(), nullptr);
    struct list_case {
        const char* what;
        QList<int16> entries;
        QList<int16> states;
        int option;
        int lines;
    };
    const list_case cases[] = {
        {"three missed", tamsel::testing::reversed_ten(), tamsel::testing::three_wrong(), 0, 3},
        {"all ten", tamsel::testing::reversed_ten(), tamsel::testing::three_wrong(), 1, 10},
        {"a lone correct line", {3, 1, 2}, {2, 1, 2}, 2, 1},
        {"a lone missed line", {3, 1, 2}, {1, 1, 2}, 0, 1},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_run(c.entries, c.states, 2);
        finalscore_window* w = results_on_option(c.option);
        const QStringList lines = results_test::texts_of(w->List1);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(w->List1->currentRow(), 0) << "the first line is current before the keyboard comes";
        EXPECT_TRUE(w->List1->selectedItems().isEmpty()) << "nothing looks selected";
        ASSERT_TRUE(tab_into_list(w));
        ASSERT_NE(w->List1->currentItem(), nullptr);

        QStringList walked{w->List1->currentItem()->text()};
        for (int i = 1; i < c.lines + 1; ++i) {
            tamsel::testing::press_key(Qt::Key_Down);
            if (walked.last() != w->List1->currentItem()->text())
                walked << w->List1->currentItem()->text();
        }
        EXPECT_EQ(walked, lines) << "Down from the top, then once past the end";
        for (int i = 1; i < c.lines; ++i)
            tamsel::testing::press_key(Qt::Key_Up);
        EXPECT_EQ(w->List1->currentRow(), 0);
    }
}

// The list by category, as the missed questions' list: the keyboard coming
// into it, by Tab from the page tabs or Shift+Tab from the list's options,
// finds its first line current (the line a screen reader is told of as the
// list gets the keyboard; that it is said is the screen reader road's to
// hear), Down goes through every line in turn and Up back to the first.
// Nothing looks selected.
TEST_F(ResultsListKeys, TheCategoryListGetsTheKeyboardOnItsFirstLineAndTheArrowsEveryOther)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    const QStringList lines = results_test::texts_of(w->list_cat);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(w->list_cat->currentRow(), 0) << "the first line is current before the keyboard comes";
    EXPECT_TRUE(w->list_cat->selectedItems().isEmpty()) << "nothing looks selected";

    struct way_in {
        const char* what;
        QWidget* from;
        bool back;  // Shift+Tab, else Tab
    };
    const way_in ways[] = {{"Tab from the page tabs", w->SSTab1->tabBar(), false},
                           {"Shift+Tab from the list's options", w->whichq[0], true}};
    for (const way_in& way : ways) {
        SCOPED_TRACE(way.what);
        world.windows.find(QStringLiteral("MDI_MAIN"))->activateWindow();
        way.from->setFocus();
        ASSERT_TRUE(tamsel::testing::process_events_until(
            [&] { return tamsel::testing::keyboard_owner() == way.from; }, 5000));
        tamsel::testing::press_key(way.back ? Qt::Key_Backtab : Qt::Key_Tab,
                                   way.back ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(tamsel::testing::process_events_until(
            [&] { return tamsel::testing::keyboard_owner() == w->list_cat; }, 5000));
        ASSERT_EQ(w->list_cat->currentRow(), 0);

        QStringList walked{w->list_cat->currentItem()->text()};
        for (int i = 0; i < lines.size(); ++i) {
            tamsel::testing::press_key(Qt::Key_Down);
            if (walked.last() != w->list_cat->currentItem()->text())
                walked << w->list_cat->currentItem()->text();
        }
        EXPECT_EQ(walked, lines) << "Down from the top, then once past the end";
        for (int i = 1; i < lines.size(); ++i)
            tamsel::testing::press_key(Qt::Key_Up);
        EXPECT_EQ(w->list_cat->currentRow(), 0);
        EXPECT_TRUE(w->list_cat->selectedItems().size() <= 1);
    }
}

// A line of the questions' list shows the question as its page shows it, in
// words: a line break and the markup around it a blank, an entity its
// character. The line keeps its position and question number, and its
// details still open from it.
TEST_F(ResultsListKeys, ALineShowsTheQuestionAsTextAndStillOpensItsDetails)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    question_table[9].question_text = QStringLiteral(
        "At the Router&gt; prompt:<br><br>Router&gt;<b>enable</b><br>  &lt;1-31&gt;  What next?<br>");
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->List1->count(), 3);
    EXPECT_EQ(w->List1->item(0)->text(),
              QStringLiteral(" 2.) [9]  At the Router> prompt: Router>enable <1-31> What next?"));

    w = results_on_option(0);
    ASSERT_TRUE(tab_into_list(w));
    quiz_run.current_entry = 0;
    tamsel::testing::press_key(Qt::Key_Return);
    EXPECT_EQ(quiz_run.current_entry, 9);
}

// The results window's groups of options, as the chooser's: the keyboard
// comes into a group on its chosen option, whether it is the first one or
// one the program chose, and the arrow keys choose. The list's Show Missed
// / All / Correct Questions, and the charts' options on the Score Graphs page.
TEST_F(ResultsListKeys, TabComesToTheChosenOptionOfEachGroupAndTheArrowsChoose)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    struct group_case {
        const char* what;
        std::array<QRadioButton*, 3> finalscore_window::*group;
        int chosen;  // the option chosen before the keyboard comes, by the program where not the first
        bool graphs;  // on the Score Graphs page
    };
    const group_case cases[] = {
        {"the list's options on a first visit", &finalscore_window::whichq, 0, false},
        {"the list's options on Show Correct Questions", &finalscore_window::whichq, 2, false},
        {"the charts' options on the overall chart", &finalscore_window::Option1, 0, true},
        {"the charts' options on the category results", &finalscore_window::Option1, 2, true},
    };
    for (const group_case& c : cases) {
        SCOPED_TRACE(c.what);
        finalscore_window* w = end_run(false);
        ASSERT_NE(w, nullptr);
        world.windows.find(QStringLiteral("MDI_MAIN"))->activateWindow();
        if (c.graphs)
            w->SSTab1->setCurrentIndex(1);
        const std::array<QRadioButton*, 3>& group = w->*c.group;
        if (c.chosen != 0)
            group[static_cast<size_t>(c.chosen)]->click();
        const QList<QAbstractButton*> options(group.begin(), group.end());
        EXPECT_EQ(tamsel::testing::option_group_faults(options, group[static_cast<size_t>(c.chosen)]),
                  QStringList());
    }
}

// Enter on a line of the list opens that line's details, as a double-click
// does; Enter on an empty list asks for a line, as a double-click does; on
// any other control Enter still presses Quit to Menu.
TEST_F(ResultsListKeys, EnterOnALineOpensItsDetailsAndElsewhereQuits)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    ASSERT_NE(end_run(), nullptr);
    finalscore_window* w = results_on_option(0);
    ASSERT_EQ(results_test::texts_of(w->List1),
              QStringList({" 2.) [9]  Fixture question 9 second line", " 6.) [5]  Fixture question 5 second line",
                           " 9.) [2]  Fixture question 2 second line"}));
    ASSERT_TRUE(tab_into_list(w));

    struct line_case {
        int downs;
        int16 entry;
    };
    for (const line_case& c : {line_case{0, 9}, line_case{1, 5}, line_case{1, 2}}) {
        SCOPED_TRACE(c.entry);
        for (int i = 0; i < c.downs; ++i)
            tamsel::testing::press_key(Qt::Key_Down);
        quiz_run.current_entry = 0;
        tamsel::testing::press_key(Qt::Key_Return);
        EXPECT_EQ(quiz_run.current_entry, c.entry);
        ASSERT_TRUE(world.windows.is_shown(QStringLiteral("finalscore"))) << "Enter quit to the menu";
        ASSERT_EQ(w->List1->selectedItems().size(), 1);
        EXPECT_EQ(w->List1->selectedItems().front(), w->List1->currentItem());
        w->List1->setFocus();
        ASSERT_TRUE(tamsel::testing::process_events_until(
            [&] { return tamsel::testing::keyboard_owner() == w->List1; }, 5000));
    }

    // An empty list: Enter asks for a line, as a double-click does.
    set_run({3, 1, 2}, {1, 1, 1}, 2);
    w = results_on_option(0);
    ASSERT_EQ(w->List1->count(), 0);
    ASSERT_TRUE(tab_into_list(w));
    world.prompts.then_answer(ui::answer::ok, QStringLiteral("You must select a question"));
    tamsel::testing::press_key(Qt::Key_Return);
    EXPECT_EQ(world.prompts.prompts().size(), 1);
    ASSERT_TRUE(world.windows.is_loaded(QStringLiteral("finalscore")));

    // Enter on the list's option: Quit to Menu.
    w = results_on_option(1);
    settings.modal_wait = -1;
    tamsel::testing::press_key(Qt::Key_Return);
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("finalscore")));
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
}

TEST_F(ResultsWindow, ControlsHaveNamesForScreenReaders)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(tamsel::testing::unnamed_controls(w), QStringList());
}

}  // namespace
