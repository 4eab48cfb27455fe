// Whole runs through the real windows: the welcome window's Start, the
// chooser, the question window's pages, the results window; then the answer
// page of a listed question, Retake of the missed questions, Quit and a
// second run.

#include "chooser/finalscore_window.h"
#include "chooser/pick_a_quiz.h"
#include "platform/random_source.h"
#include "quiz/page_view.h"
#include "quiz/quest3.h"
#include "quiz/quiz_windows.h"
#include "startup_fixture.h"
#include "windows_startup/window_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <memory>

using namespace tamsel;

namespace {

// Drives whole runs through the registered startup, chooser, quiz and results windows. The clock
// and the quiz random source are fixed, so every run asks the same questions in the same order.
class ResultsRun : public ::testing::Test {
protected:
    ResultsRun()
    {
        // The program files the windows read at startup are copied into the program folder.
        copy(QStringLiteral(TAMSEL_SOURCE_DIR "/data/program/q_bottom.ini"), QStringLiteral("q_bottom.ini"));
        // QFile::copy does not create folders, so kv must exist before blank.htm is copied into
        // it.
        QDir().mkpath(world.program_path() + QStringLiteral("kv"));
        copy(QStringLiteral(TAMSEL_SOURCE_DIR "/data/kv/blank.htm"), QStringLiteral("kv/blank.htm"));
        // 90013 is the number that appears in the report name history.90013.BOB.htm.
        world.context.command_line = QStringLiteral("90013");

        startup::register_startup_windows(world.context);
        world.windows.add(QStringLiteral("Welcome"), ui::placement::child,
                          [this] { return new Welcome(world.context, &tamsel::testing::select_fixture_bank); });
        quiz_ui::register_quiz_windows(world.context, services);
        ui::chooser_services chooser;
        chooser.select_bank = &tamsel::testing::select_fixture_bank;
        // The chooser's random source always returns 0.5.
        chooser.random = [] { return 0.5; };
        // Shows the question window when the window given is a quest, and returns false for any
        // other window.
        chooser.show_quest = [](ui::managed_window& window) {
            auto* quest = qobject_cast<quiz_ui::quest*>(&window);
            if (quest)
                quest->show_quest();
            return quest != nullptr;
        };
        ui::register_pick_a_quiz(world.context, chooser);
        chooser::register_results_window(world.context);
    }

    ~ResultsRun() override
    {
        // Unloads every window, then delivers deferred deletes, so windows freed with deleteLater
        // are gone before world is destroyed.
        for (const QString& name : world.windows.loaded())
            world.windows.unload(name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void copy(const QString& from, const QString& to_in_program_folder)
    {
        const QString to = world.program_path() + to_in_program_folder;
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        QFile::remove(to);
        if (!QFile::copy(from, to))
            ADD_FAILURE() << "cannot copy " << from.toStdString();
    }

    static bool wait_until(const std::function<bool()>& condition, int timeout_ms = 30000)
    {
        return tamsel::testing::process_events_until(condition, timeout_ms);
    }

    quiz_ui::quest* question() const { return world.windows.find_as<quiz_ui::quest>(QStringLiteral("quest")); }
    finalscore_window* results() const
    {
        return world.windows.find_as<finalscore_window>(QStringLiteral("finalscore"));
    }
    ui::pick_a_quiz* chooser() const { return world.windows.find_as<ui::pick_a_quiz>(QStringLiteral("pick_a_quiz")); }

    bool page_shown(int position) const
    {
        const quiz_ui::quest* window = question();
        // A page counts as shown only when the question window is loaded and shown, at this
        // position, with its browser loaded and not reading the page. Only then can a script
        // answer it.
        return window && world.windows.is_shown(QStringLiteral("quest")) && quiz_run.current_position == position
               && window->WebBrowser1->state() == quiz_ui::page_view::load_state::loaded && !window->reading_page();
    }

    QVariant run_script(const QString& script)
    {
        // The result is shared so that a callback arriving after the timeout still writes to live
        // storage. On a timeout the call returns an empty QVariant.
        auto result = std::make_shared<std::optional<QVariant>>();
        question()->WebBrowser1->run_in_page(script, [result](const QVariant& value) { *result = value; });
        if (!wait_until([result] { return result->has_value(); }, 10000))
            ADD_FAILURE() << "the page did not answer " << script.toStdString();
        return result->value_or(QVariant());
    }

    // Ticks or types the right answer of the question on screen.
    void answer_right()
    {
        const question_record& q = current_question;
        if (q.question_kind == u"fill_in_the_blank") {
            run_script(QStringLiteral("document.forms['frm'].elements['txt_fill'].value = '%1'; true").arg(q.answers[1]));
            return;
        }
        // Slots are 1-based. Radio buttons are clicked by 0-based index (slot - 1); check boxes
        // are clicked by their name ans followed by the slot number.
        for (int slot = 1; slot <= kAnswerSlots; ++slot) {
            if (q.correct_marks[slot] != 1)
                continue;
            run_script(QStringLiteral("var r = document.querySelectorAll('input[name=\"radio1\"]');"
                                      "if (r.length) r[%1].click(); else document.forms['frm'].elements['ans%2'].click(); true")
                           .arg(slot - 1)
                           .arg(slot));
        }
    }

    // Answers the run on screen position by position (true: right, false:
    // left blank, which grades wrong) and waits for the results window.
    void answer_run(const QList<bool>& right)
    {
        // p runs from 1, matching quiz_run.current_position.
        for (int p = 1; p <= right.size(); ++p) {
            ASSERT_TRUE(wait_until([&] { return page_shown(p); })) << "position " << p;
            if (right[p - 1])
                answer_right();
            // The first command button moves to the next position; after the last position, the
            // run ends.
            question()->cmd_buttons[0]->click();
        }
        // The run has ended once the results window is loaded and the question window is unloaded.
        ASSERT_TRUE(wait_until([&] { return results() != nullptr && !world.windows.is_loaded(QStringLiteral("quest")); }));
    }

    // From the welcome window: Start, then a quiz of `count` questions.
    void start_quiz(int quiz, int count)
    {
        Welcome* welcome = world.windows.find_as<Welcome>(QStringLiteral("Welcome"));
        ASSERT_NE(welcome, nullptr);
        welcome->start_quiz_click_sub();
        ASSERT_NE(chooser(), nullptr);
        ui::pick_a_quiz* c = chooser();
        c->txtstudentname->setText(QStringLiteral("BOB"));
        // Random order and timer are off, so positions and their entries do not vary and the run
        // is not timed.
        c->random_questions->setChecked(false);
        c->random_answers->setChecked(false);
        c->answer_when_wrong->setChecked(false);
        c->answer_when_right->setChecked(false);
        c->timeron->setChecked(false);
        // which_quiz is 0-based, while quiz counts from 1.
        c->which_quiz[quiz - 1]->click();
        c->howmanyq->setText(QString::number(count));
        bool cancel = false;
        // The count is validated before Command1 is clicked, as leaving the field would do.
        c->howmanyq_Validate(cancel);
        c->Command1->click();
    }

    std::vector<int16> asked_entries() const
    {
        std::vector<int16> entries;
        // Maps each position from 1 to questions_to_ask to the entry asked there.
        for (int p = 1; p <= quiz_run.questions_to_ask; ++p)
            entries.push_back(finalscore::entry_of_position(static_cast<int16>(p)));
        return entries;
    }

    QStringList shown_windows() const
    {
        QStringList shown;
        for (const QString& name : world.windows.loaded())
            if (world.windows.is_shown(name))
                shown << name;
        return shown;
    }

    QStringList report_lines() const
    {
        // SkipEmptyParts drops the empty element after the last CRLF, so the size is the header
        // plus one line per entry.
        return QString::fromUtf8(world.work.read(QStringLiteral("history.90013.BOB.htm")))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    tamsel::testing::window_world world;
    fixed_clock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0))};
    scripted_random_source random{{0.0}};
    quiz_ui::recording_page_printer printer;
    quiz_ui::quiz_services services{clock, random, printer};
};

TEST_F(ResultsRun, RunRetakeOfTheMissedQuestionsQuitAndASecondRun)
{
    // Main starts the program and shows the welcome window.
    Module1::Main(world.context);
    ASSERT_NO_FATAL_FAILURE(start_quiz(1, 3));
    const std::vector<int16> first = asked_entries();
    ASSERT_EQ(first.size(), 3u);

    // Position 1 right, 2 and 3 left blank: 1 of 3.
    ASSERT_NO_FATAL_FAILURE(answer_run({true, false, false}));
    finalscore_window* w = results();
    // Only the main window and the results window are left shown.
    EXPECT_EQ(shown_windows(), QStringList({"MDI_MAIN", "finalscore"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Practice Test Results for: Fixture 13"));
    EXPECT_EQ(w->rig->text(), QStringLiteral(" 1"));
    EXPECT_EQ(w->tot->text(), QStringLiteral(" 3"));
    // One right of three gives 33%.
    EXPECT_EQ(w->per->text(), QStringLiteral(" 33%"));
    // The tab that has the keyboard as the window opens: a screen reader
    // says the score with it.
    const auto report_tab_name = [&] {
        return QAccessible::queryAccessibleInterface(results()->SSTab1->tabBar())->text(QAccessible::Name);
    };
    EXPECT_EQ(report_tab_name(), QStringLiteral("Main Score Report. Total Right: 1. Total Questions: 3. "
                                                 "Your Score: 33%. Take this test until you get 100%."));
    // Only the missed positions 2 and 3 are listed. Each line starts with the position and then
    // the entry in brackets.
    ASSERT_EQ(w->List1->count(), 2);
    EXPECT_TRUE(w->List1->item(0)->text().startsWith(QStringLiteral(" 2.) [%1]  ").arg(first[1])));
    EXPECT_TRUE(w->List1->item(1)->text().startsWith(QStringLiteral(" 3.) [%1]  ").arg(first[2])));
    EXPECT_FALSE(w->cmd_retake->isHidden());
    // One header line and one entry.
    ASSERT_EQ(report_lines().size(), 2);
    EXPECT_TRUE(report_lines()[1].startsWith(QStringLiteral("<p><b> Quiz A - Results:</b><br> 33%")));

    // The answer page of the second listed question: the question window
    // comes back hidden, the answer window in front.
    w->List1->setCurrentRow(1);
    w->show_question_details();
    EXPECT_EQ(quiz_run.current_entry, first[2]);
    EXPECT_EQ(current_question.question_id, question_table[first[2]].question_id);
    EXPECT_TRUE(wait_until([&] { return world.windows.is_shown(QStringLiteral("theanswer")); }));
    EXPECT_TRUE(world.windows.is_loaded(QStringLiteral("quest")));
    EXPECT_FALSE(world.windows.is_shown(QStringLiteral("quest")));
    // The answer window is hidden so the results window's Retake can be clicked.
    world.windows.hide(QStringLiteral("theanswer"));

    // Retake asks exactly the two missed questions; both right this time.
    results()->cmd_retake->click();
    ASSERT_TRUE(wait_until([&] { return page_shown(1); }));
    // Retake unloads the results window.
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("finalscore")));
    // Only the missed entries are asked, in their original order.
    EXPECT_EQ(asked_entries(), (std::vector<int16>{first[1], first[2]}));
    ASSERT_NO_FATAL_FAILURE(answer_run({true, true}));
    w = results();
    EXPECT_EQ(w->per->text(), QStringLiteral(" 100%"));
    EXPECT_EQ(w->Label4->text(), QStringLiteral("Congratulations, you scored perfect!"));
    EXPECT_EQ(report_tab_name(), QStringLiteral("Main Score Report. Total Right: 2. Total Questions: 2. "
                                                 "Your Score: 100%. Congratulations, you scored perfect!"));
    // Retake is hidden when nothing was missed.
    EXPECT_TRUE(w->cmd_retake->isHidden());
    const QStringList report = report_lines();
    ASSERT_EQ(report.size(), 3);
    // The retake is recorded as a Final Exam entry and, being the newest, is placed right after
    // the header.
    EXPECT_TRUE(report[1].startsWith(QStringLiteral("<p><b> Final Exam - Results:</b><br> 100%&nbsp;&nbsp;(2/2)")));

    // Quit: a fresh welcome window; a second run works as the first.
    w->Command1->click();
    ASSERT_TRUE(wait_until([&] { return world.windows.is_shown(QStringLiteral("Welcome")); }));
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("finalscore")));
    ASSERT_NO_FATAL_FAILURE(start_quiz(2, 2));
    ASSERT_NO_FATAL_FAILURE(answer_run({false, true}));
    w = results();
    EXPECT_EQ(w->per->text(), QStringLiteral(" 50%"));
    // Only the blank first position is listed as missed.
    EXPECT_EQ(w->List1->count(), 1);
    EXPECT_EQ(shown_windows(), QStringList({"MDI_MAIN", "finalscore"}));
    // The report now holds the header and three entries.
    EXPECT_EQ(report_lines().size(), 4);
    // No prompt was shown at any point in the three runs.
    EXPECT_TRUE(world.prompts.prompts().isEmpty());
}

}  // namespace
