// The road of one quiz on each test of the edition, through the real
// windows: welcome, chooser, a run with right and wrong answers and the
// answer window, the results window and its answer page, Retake of the
// missed questions, Quit, a second run; the results flags file, the history
// report and the count of completed runs on disk afterwards, read back by the
// next start of the program, which offers feedback after the fourth run.
// And the same road with the quiz timer expiring:
// no results flags file, no history entry, the run not counted.

#include "e2e_fixture.h"
#include "quiz/page_engine.h"
#include "quiz/page_view.h"
#include "windows_startup/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QOpenGLContext>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace tamsel;
using tamsel::e2e::reply;

namespace {

struct edition_test {
    const char* name;
    const char* test_id;
};

class Road : public tamsel::testing::e2e_test, public ::testing::WithParamInterface<edition_test> {
protected:
    QString test_id() const { return QString::fromLatin1(GetParam().test_id); }
    QString results_file() const { return test_id() + QStringLiteral(".PAT.results"); }
    QString history_file() const { return QStringLiteral("history.") + test_id() + QStringLiteral(".PAT.htm"); }
};

const edition_test kEditionTests[] = {
    {"HpUx", "70123"},
    {"NnmTwo", "70227"},
    {"NnmOne", "70228"},
    {"Csa", "70326"},
};

TEST_P(Road, RunRetakeQuitAndASecondRunLeaveTheirFilesForTheNextStart)
{
    e2e::program_road& r = start_program(test_id());
    ASSERT_TRUE(r.start()) << r.failure().toStdString();
    EXPECT_EQ(test_header.test_id, test_id());
    EXPECT_TRUE(r.welcome()->windowTitle().endsWith(test_header.test_name)) << r.welcome()->windowTitle().toStdString();
    ASSERT_TRUE(r.open_chooser()) << r.failure().toStdString();
    EXPECT_TRUE(r.shown_windows().contains(QStringLiteral("pick_a_quiz")));
    EXPECT_FALSE(r.shown_windows().contains(QStringLiteral("Welcome")));

    // Quiz A, four questions: right, wrong, right, blank. The two misses
    // open the answer window, which explains the question.
    ASSERT_TRUE(r.start_quiz({QStringLiteral("Pat"), 1, 4})) << r.failure().toStdString();
    const std::vector<int16> first = r.asked_entries();
    ASSERT_EQ(first.size(), 4u);
    ASSERT_TRUE(r.answer_run({reply::right, reply::wrong, reply::right, reply::blank}, true))
        << r.failure().toStdString();
    ASSERT_EQ(r.answer_pages().size(), 2);
    EXPECT_TRUE(r.answer_pages()[0].contains(question_table[first[1]].explanation.left(30)));
    EXPECT_TRUE(r.answer_pages()[1].contains(question_table[first[3]].explanation.left(30)));

    finalscore_window* w = r.results();
    EXPECT_EQ(r.shown_windows(), QStringList({"MDI_MAIN", "finalscore"}));
    EXPECT_EQ(w->rig->text(), QStringLiteral(" 2"));
    EXPECT_EQ(w->tot->text(), QStringLiteral(" 4"));
    EXPECT_EQ(w->per->text(), QStringLiteral(" 50%"));
    ASSERT_EQ(w->List1->count(), 2);
    EXPECT_TRUE(w->List1->item(0)->text().startsWith(QStringLiteral(" 2.) [%1]").arg(first[1])));
    EXPECT_TRUE(w->List1->item(1)->text().startsWith(QStringLiteral(" 4.) [%1]").arg(first[3])));

    // On disk: the misses flagged, the run in the history report, counted.
    QStringList flags = lines_of(results_file());
    ASSERT_EQ(flags.size(), 2000);
    for (int i = 0; i < 4; ++i) {
        const int16 entry = first[static_cast<size_t>(i)];
        EXPECT_EQ(flags[question_table[entry].question_id - 1], flag_line(entry, i % 2)) << "position " << i + 1;
    }
    EXPECT_EQ(flags.filter(QStringLiteral(" 1,")).size(), 2);
    QStringList history = lines_of(history_file());
    ASSERT_EQ(history.size(), 2);
    EXPECT_TRUE(history[0].contains(QStringLiteral("History Report for PAT")));
    EXPECT_TRUE(history[1].startsWith(QStringLiteral("<p><b> Quiz A - Results:</b><br> 50%&nbsp;&nbsp;(2/4)")))
        << history[1].toStdString();
    EXPECT_EQ(r.runs_counted(), 1);

    // The answer page of a listed miss, from the results window.
    ASSERT_TRUE(r.show_listed_answer(1)) << r.failure().toStdString();
    EXPECT_TRUE(r.answer_pages().last().contains(question_table[first[3]].explanation.left(30)));

    // Retake asks exactly the two misses; both right now.
    ASSERT_TRUE(r.retake()) << r.failure().toStdString();
    EXPECT_EQ(r.asked_entries(), (std::vector<int16>{first[1], first[3]}));
    ASSERT_TRUE(r.answer_run({reply::right, reply::right}, true)) << r.failure().toStdString();
    EXPECT_EQ(r.results()->per->text(), QStringLiteral(" 100%"));
    EXPECT_TRUE(r.results()->cmd_retake->isHidden());
    flags = lines_of(results_file());
    ASSERT_EQ(flags.size(), 2000);
    EXPECT_TRUE(flags.filter(QStringLiteral(" 1,")).isEmpty());
    history = lines_of(history_file());
    ASSERT_EQ(history.size(), 3);
    EXPECT_TRUE(history[1].contains(QStringLiteral("100%&nbsp;&nbsp;(2/2)"))) << history[1].toStdString();
    EXPECT_EQ(r.runs_counted(), 2);

    // Quit: the welcome window, built again; then a second run, quiz B.
    ASSERT_TRUE(r.quit_results()) << r.failure().toStdString();
    EXPECT_FALSE(r.windows.is_loaded(QStringLiteral("pick_a_quiz")));
    ASSERT_TRUE(r.open_chooser()) << r.failure().toStdString();
    ASSERT_TRUE(r.start_quiz({QStringLiteral("Pat"), 2, 2})) << r.failure().toStdString();
    const std::vector<int16> second = r.asked_entries();
    ASSERT_TRUE(r.answer_run({reply::wrong, reply::right}, true)) << r.failure().toStdString();
    EXPECT_EQ(r.results()->per->text(), QStringLiteral(" 50%"));
    EXPECT_EQ(r.shown_windows(), QStringList({"MDI_MAIN", "finalscore"}));
    history = lines_of(history_file());
    ASSERT_EQ(history.size(), 4);
    EXPECT_TRUE(history[1].startsWith(QStringLiteral("<p><b> Quiz B - Results:</b><br> 50%")))
        << history[1].toStdString();
    EXPECT_EQ(r.runs_counted(), 3);
    EXPECT_EQ(r.prompts.prompts().size(), 0) << r.prompts.transcript().join(u'\n').toStdString();
    EXPECT_TRUE(unexpected_log_lines().isEmpty()) << unexpected_log_lines().join(u'\n').toStdString();

    // The next start of the program: the count is there, and "ask the
    // questions missed last time" on quiz B asks its one miss.
    e2e::program_road& again = start_program(test_id());
    ASSERT_TRUE(again.start()) << again.failure().toStdString();
    EXPECT_EQ(again.runs_counted(), 3);
    ASSERT_TRUE(again.open_chooser()) << again.failure().toStdString();
    e2e::quiz_setup missed{QStringLiteral("Pat"), 2, 4};
    missed.ask_wrong = true;
    ASSERT_TRUE(again.start_quiz(missed)) << again.failure().toStdString();
    EXPECT_EQ(again.asked_entries(), (std::vector<int16>{second[0]}));

    // A fourth completed run: the welcome window now offers feedback.
    EXPECT_TRUE(again.welcome() == nullptr || again.welcome()->lblFeedback->isHidden());
    ASSERT_TRUE(again.answer_run({reply::right}, true)) << again.failure().toStdString();
    EXPECT_EQ(again.runs_counted(), 4);
    EXPECT_EQ(lines_of(history_file()).size(), 5);
    EXPECT_TRUE(lines_of(results_file()).filter(QStringLiteral(" 1,")).isEmpty());
    ASSERT_TRUE(again.quit_results()) << again.failure().toStdString();
    EXPECT_FALSE(again.welcome()->lblFeedback->isHidden());
}

TEST_P(Road, AnExpiredTimerShowsTheResultsButWritesAndCountsNothing)
{
    e2e::quiz_setup timed{QStringLiteral("Pat"), 1, 3};
    timed.timed_minutes = 1;
    timed.answer_when_wrong = false;

    // A first run that the timer ends: nothing written, nothing counted.
    ASSERT_NO_FATAL_FAILURE(start_quiz(test_id(), timed));
    e2e::program_road* r = road.get();
    ASSERT_TRUE(r->answer_position(1, reply::right, false)) << r->failure().toStdString();
    ASSERT_TRUE(r->wait_until([&] { return r->page_shown(2); }));
    r->prompts.then_answer(ui::answer::ok, QStringLiteral("Time has expired"));
    r->clock.advance_seconds(61);
    ASSERT_TRUE(r->wait_for_results()) << r->failure().toStdString();
    EXPECT_EQ(r->prompts.pending(), 0);
    EXPECT_EQ(r->results()->tot->text(), QStringLiteral(" 3"));
    EXPECT_FALSE(exists(results_file()));
    EXPECT_FALSE(exists(history_file()));
    EXPECT_EQ(r->runs_counted(), 0);

    // A completed run, then another that the timer ends: the completed
    // run's files stay byte for byte, its count stays.
    ASSERT_TRUE(r->quit_results()) << r->failure().toStdString();
    ASSERT_TRUE(r->open_chooser()) << r->failure().toStdString();
    ASSERT_TRUE(r->start_quiz({QStringLiteral("Pat"), 1, 2, false})) << r->failure().toStdString();
    ASSERT_TRUE(r->answer_run({reply::wrong, reply::right}, false)) << r->failure().toStdString();
    const QByteArray flags = work.read(results_file());
    const QByteArray history = work.read(history_file());
    ASSERT_FALSE(flags.isEmpty());
    ASSERT_EQ(lines_of(history_file()).size(), 2);
    EXPECT_EQ(r->runs_counted(), 1);

    ASSERT_TRUE(r->quit_results()) << r->failure().toStdString();
    ASSERT_TRUE(r->open_chooser()) << r->failure().toStdString();
    ASSERT_TRUE(r->start_quiz(timed)) << r->failure().toStdString();
    r->prompts.then_answer(ui::answer::ok, QStringLiteral("Time has expired"));
    r->clock.advance_seconds(61);
    ASSERT_TRUE(r->wait_for_results()) << r->failure().toStdString();
    EXPECT_EQ(work.read(results_file()), flags);
    EXPECT_EQ(work.read(history_file()), history);
    EXPECT_EQ(r->runs_counted(), 1);
    EXPECT_TRUE(unexpected_log_lines().isEmpty()) << unexpected_log_lines().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EditionTests, Road, ::testing::ValuesIn(kEditionTests),
                         [](const ::testing::TestParamInfo<edition_test>& info) { return std::string(info.param.name); });

}  // namespace

// The road's other ends of a run.
class RoadEnds : public tamsel::testing::e2e_test {};

// "End and Grade This Quiz" after the first of four positions: the run ends
// there as a completed run; the unanswered positions count against the score.
TEST_F(RoadEnds, EndAndGradeEndsTheRunAsACompletedOne)
{
    ASSERT_NO_FATAL_FAILURE(start_quiz(QStringLiteral("70326"), {QStringLiteral("Pat"), 1, 4, false}));
    e2e::program_road& r = *road;
    const std::vector<int16> asked = r.asked_entries();
    ASSERT_TRUE(r.answer_position(1, reply::right, false)) << r.failure().toStdString();
    ASSERT_TRUE(r.wait_until([&] { return r.page_shown(2); }));
    r.question()->menu_quittest->trigger();
    ASSERT_TRUE(r.wait_for_results()) << r.failure().toStdString();
    EXPECT_EQ(r.results()->rig->text(), QStringLiteral(" 1"));
    EXPECT_EQ(r.results()->tot->text(), QStringLiteral(" 4"));
    // Positions never answered are flagged for "ask the questions missed
    // last time", but they are not graded misses: no line in the missed
    // list and no Retake.
    EXPECT_EQ(r.results()->List1->count(), 0);
    EXPECT_TRUE(r.results()->cmd_retake->isHidden());
    const QStringList flags = lines_of(QStringLiteral("70326.PAT.results"));
    ASSERT_EQ(flags.size(), 2000);
    EXPECT_EQ(flags.filter(QStringLiteral(" 1,")).size(), 3);
    EXPECT_EQ(flags[question_table[asked[0]].question_id - 1], flag_line(asked[0], 0));
    EXPECT_EQ(lines_of(QStringLiteral("history.70326.PAT.htm")).size(), 2);
    EXPECT_EQ(r.runs_counted(), 1);
}

// A user name that looks like a path: every file of the run stays in the
// work folder, under the cleaned name.
TEST_F(RoadEnds, AUserNameNeverLeadsOutOfTheWorkFolder)
{
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("inner")));
    ASSERT_TRUE(QDir::setCurrent(work.file(QStringLiteral("inner"))));
    ASSERT_NO_FATAL_FAILURE(start_quiz(QStringLiteral("70123"), {QStringLiteral("../x/..\\Pat"), 1, 2, false}));
    ASSERT_TRUE(road->answer_run({reply::wrong, reply::right}, false)) << road->failure().toStdString();
    EXPECT_EQ(program.student_name, QStringLiteral("   X    PAT"));
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"inner"}));
    const QStringList files = QDir(work.file(QStringLiteral("inner"))).entryList(QDir::Files);
    EXPECT_TRUE(files.contains(QStringLiteral("70123.   X    PAT.results"))) << files.join(u' ').toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("history.70123.X    PAT.htm"))) << files.join(u' ').toStdString();
}

// The windows before the quiz pay nothing for the browser engine: it is
// loaded and started while the chooser stands idle, and the first page finds
// it running.
TEST_F(RoadEnds, TheBrowserEngineStartsInTheIdleChooserNotBefore)
{
    // The engine starts once in a process: this test needs one of its own, as
    // CTest runs each test.
    if (tamsel::testing::library_mapped(QStringLiteral("tamsel-browser")))
        GTEST_SKIP() << "the browser engine was loaded by an earlier test of this process";
    const QStringList engine_libraries{QStringLiteral("libQt6WebEngineCore"), QStringLiteral("libQt6Quick"),
                                       QStringLiteral("tamsel-browser")};
    e2e::program_road& r = start_program(QStringLiteral("70123"));
    ASSERT_TRUE(r.start()) << r.failure().toStdString();
    for (const QString& library : engine_libraries)
        EXPECT_FALSE(tamsel::testing::library_mapped(library)) << library.toStdString();
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);

    ASSERT_TRUE(r.open_chooser()) << r.failure().toStdString();
    quiz_ui::page_engine& engine = quiz_ui::page_engine::program_engine();
    ASSERT_TRUE(r.wait_until([&] { return engine.warmed_up(); })) << engine.why().toStdString();
    for (const QString& library : engine_libraries)
        EXPECT_TRUE(tamsel::testing::library_mapped(library)) << library.toStdString();
    EXPECT_TRUE(r.wait_until([] { return tamsel::testing::renderer_processes() == 1; }));

    ASSERT_TRUE(r.start_quiz({QStringLiteral("Pat"), 1, 2})) << r.failure().toStdString();
    ASSERT_TRUE(r.answer_run({reply::wrong, reply::right}, true)) << r.failure().toStdString();
    EXPECT_EQ(r.answer_pages().size(), 1);
    EXPECT_EQ(tamsel::testing::renderer_processes(), 1);
    EXPECT_TRUE(unexpected_log_lines().isEmpty()) << unexpected_log_lines().join(u'\n').toStdString();
}

// The view the engine warms up on holds a made-up page ("Question 1", an
// answer, a ticked radio button): the question window never shows it, and
// shows no page at all until its own first page has loaded.
TEST_F(RoadEnds, TheWarmUpViewIsNeverShownInTheQuestionWindow)
{
    e2e::program_road& r = start_program(QStringLiteral("70123"));
    ASSERT_TRUE(r.start()) << r.failure().toStdString();
    ASSERT_TRUE(r.open_chooser()) << r.failure().toStdString();
    quiz_ui::page_engine& engine = quiz_ui::page_engine::program_engine();
    ASSERT_TRUE(r.wait_until([&] { return engine.warmed_up(); })) << engine.why().toStdString();
    // The browser views now are the warm-up's, in a window kept off the
    // screen.
    QList<QPointer<QWidget>> warm_up;
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->inherits("QWebEngineView") && widget->window()->testAttribute(Qt::WA_DontShowOnScreen))
            warm_up << widget;
    ASSERT_FALSE(warm_up.isEmpty());

    // Every few milliseconds from Start Quiz on: what the question window
    // shows.
    QStringList faults;
    bool first_page_loaded = false;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        quiz_ui::quest* question = r.question();
        if (!question)
            return;
        for (const QPointer<QWidget>& view : warm_up)
            if (view && question->isAncestorOf(view))
                faults << QStringLiteral("the warm-up view is inside the question window");
        if (question->WebBrowser1->state() == quiz_ui::page_view::load_state::loaded)
            first_page_loaded = true;
        for (QWidget* view : question->WebBrowser1->findChildren<QWidget*>())
            if (view->inherits("QWebEngineView") && view->isVisible() && !first_page_loaded)
                faults << QStringLiteral("a view is shown before the first page has loaded");
    });
    watch.start();
    ASSERT_TRUE(r.start_quiz({QStringLiteral("Pat"), 1, 2})) << r.failure().toStdString();
    tamsel::testing::process_events_for(300);
    watch.stop();
    faults.removeDuplicates();
    EXPECT_EQ(faults, QStringList());
    // The page is shown, in a view of the window's own.
    QWidget* shown = nullptr;
    for (QWidget* view : r.question()->WebBrowser1->findChildren<QWidget*>())
        if (view->inherits("QWebEngineView") && view->isVisible())
            shown = view;
    ASSERT_NE(shown, nullptr);
    for (const QPointer<QWidget>& view : warm_up)
        EXPECT_NE(shown, view.data());
}
