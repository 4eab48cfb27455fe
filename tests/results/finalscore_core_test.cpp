/*
 * Tests for the final score and results helpers, using a fixture that fills the shared test
 * header, question table and quiz run before each test. Positions map to question-table entries
 * through ask_order, quiz_start and quiz_stride, so the expected entries come from that mapping.
 * The tests cover truncated percentages, score texts, lists of missed or correct questions,
 * sub-exam entries, category lines and the testing log file.
 */
#include "chooser/finalscore_core.h"
#include "model/run_state.h"
#include "support/test_support.h"

using namespace tamsel;
using namespace tamsel::finalscore;

namespace {

// A run of ten positions over a quiz of stride 4 starting at entry 2
// (entries 2, 6, 10, ...), asked in the order of ask_order.
class ResultsCore : public tamsel::testing::shared_state_test {
protected:
    // With start 2 and stride 4, ask order value n maps to entry 2 + (n − 1) × 4; for example
    // position 1 has order 3, so entry 10.
    void SetUp() override
    {
        shared_state_test::SetUp();
        test_header.test_id = QStringLiteral("70123");
        test_header.test_name = QStringLiteral("ZENK - HP-UX Test #1");
        for (int k = 1; k <= 60; ++k) {
            question_table[k].question_id = static_cast<int16>(k);
            question_table[k].question_text = QStringLiteral("Question %1").arg(k);
        }
        quiz_run.quiz_start = 2;
        quiz_run.quiz_stride = 4;
        quiz_run.questions_to_ask = 10;
        // Index 0 is a placeholder, as ask_order is used from 1; swapping the first three orders
        // makes position order differ from entry order.
        const int order[] = {0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10};
        for (int p = 1; p <= 10; ++p)
            quiz_run.ask_order[p] = static_cast<int16>(order[p]);
    }
    // Sets the answer on the entry a position maps to, so tests can think in positions.
    void answer(int position, int16 state)
    {
        question_table[entry_of_position(static_cast<int16>(position))].answer_state = state;
    }
};

// Percentages are cut, not rounded: 2/3 gives 66, and a zero whole gives no value. The rows 29/50
// and 29/100 pin 57 and 28, one below the exact result, so a change to the arithmetic in percent
// shows up here.
TEST_F(ResultsCore, PercentagesAreTruncated)
{
    struct row {
        int part, whole;
        std::optional<int> expected;
    };
    for (const row& r : {row{29, 50, 57}, row{29, 100, 28}, row{7, 10, 70}, row{10, 10, 100}, row{0, 4, 0},
                         row{1, 3, 33}, row{2, 3, 66}, row{3, 0, std::nullopt}}) {
        SCOPED_TRACE(std::to_string(r.part) + "/" + std::to_string(r.whole));
        EXPECT_EQ(percent(r.part, r.whole), r.expected);
    }
}

TEST_F(ResultsCore, ScoreTexts)
{
    quiz_run.right_count = 7;
    score_texts s = compute_score();
    EXPECT_EQ(s.right, QStringLiteral(" 7"));
    EXPECT_EQ(s.total, QStringLiteral(" 10"));
    EXPECT_EQ(s.percentage, QStringLiteral(" 70%"));
    EXPECT_EQ(s.bar_percent, 70);
    EXPECT_EQ(s.message, QStringLiteral("Take this test until you get 100%"));
    quiz_run.right_count = 10;
    EXPECT_EQ(compute_score().message, QStringLiteral("Congratulations, you scored perfect!"));
    // With no questions the percentage text is empty and the bar is 0, not a division error.
    quiz_run.questions_to_ask = 0;
    quiz_run.right_count = 0;
    s = compute_score();
    EXPECT_EQ(s.percentage, QString());
    EXPECT_EQ(s.bar_percent, 0);
    EXPECT_EQ(s.message, QStringLiteral("Take this test until you get 100%"));
}

// Lines list questions in position order with their entry in brackets, not in entry order.
TEST_F(ResultsCore, ListsAndMissedQuestionsInPositionOrder)
{
    for (int p = 1; p <= 10; ++p)
        answer(p, kStateRight);
    answer(1, kStateWrong);  // entry 10
    answer(2, kStateWrong);  // entry 2
    answer(7, kStateWrong);  // entry 26
    EXPECT_EQ(entry_of_position(1), 10);

    const question_list missed = calc_list(list_filter::missed);
    EXPECT_EQ(missed.wrong_count, 3);
    EXPECT_EQ(missed.lines, (QStringList{QStringLiteral(" 1.) [10]  Question 10"),
                                         QStringLiteral(" 2.) [2]  Question 2"),
                                         QStringLiteral(" 7.) [26]  Question 26")}));
    EXPECT_EQ(calc_list(list_filter::all).lines.size(), 10);
    EXPECT_EQ(calc_list(list_filter::correct).lines.size(), 7);
    EXPECT_EQ(calc_list(list_filter::correct).wrong_count, 3);

    // fill_missed_list writes only cells 1 to missed_count, so a marker above the count must
    // survive.
    quiz_run.missed_list[4] = 999;  // cells above the count stay as they were
    fill_missed_list();
    EXPECT_EQ(quiz_run.missed_count, 3);
    EXPECT_EQ(quiz_run.missed_list[1], 10);
    EXPECT_EQ(quiz_run.missed_list[2], 2);
    EXPECT_EQ(quiz_run.missed_list[3], 26);
    EXPECT_EQ(quiz_run.missed_list[4], 999);

    EXPECT_EQ(position_of_line(QStringLiteral(" 7.) [26]  Question 26")), std::optional<int16>(7));
    EXPECT_EQ(position_of_line(QString()), std::nullopt);
}

// For this test id with the "icnd" sub-exam, the ask order picks from icnd_list (order 3 gives
// 43), but once retake_missed is set the order value itself, 3, is used.
TEST_F(ResultsCore, TwoPartSubExamListsTheSubExamEntries)
{
    test_header.test_id = QStringLiteral("50011");
    settings.chosen_sub_exam = QStringLiteral("icnd");
    quiz_run.quiz_start = 1;
    quiz_run.quiz_stride = 1;
    for (int i = 1; i <= 10; ++i)
        quiz_run.icnd_list[i] = static_cast<int16>(40 + i);
    EXPECT_EQ(entry_of_position(1), 43);  // ask_order(1) = 3
    quiz_run.retake_missed = 1;
    EXPECT_EQ(entry_of_position(1), 3);
}

// The percentage is right-aligned to three characters before the counts and name; names beyond
// count, like entry 41, are left out.
TEST_F(ResultsCore, CategoryLinesLineUp)
{
    category_table.has_categories = -1;
    category_table.count = 3;
    category_table.names[1] = QStringLiteral("General");
    category_table.names[2] = QStringLiteral("CDE");
    category_table.names[3] = QStringLiteral("Shells");
    category_table.names[41] = QStringLiteral("Beyond forty");
    category_table.asked_counts[1] = 4;
    category_table.right_counts[1] = 3;
    category_table.asked_counts[2] = 2;
    category_table.asked_counts[3] = 4;
    category_table.right_counts[3] = 4;
    const category_results r = category_lines();
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral(" 75% (3/4) General"), QStringLiteral("  0% (0/2) CDE"),
                                    QStringLiteral("100% (4/4) Shells")}));
    EXPECT_EQ(r.texts.front(), QStringLiteral(" 75% (3/4)"));
    EXPECT_EQ(r.names.back(), QStringLiteral("Shells"));

    // A category with no questions asked shows "  0% (0/0)" rather than failing.
    category_table.asked_counts[2] = 0;
    EXPECT_EQ(category_lines().lines[1], QStringLiteral("  0% (0/0) CDE"));
    EXPECT_EQ(visible_chart_options().categories, true);
    category_table.has_categories = 0;
    EXPECT_TRUE(category_lines().lines.isEmpty());
    EXPECT_FALSE(visible_chart_options().category_results);
}

// Each log writer returns false on success; lines end in CR because the file uses CRLF and is
// split on LF.
TEST_F(ResultsCore, TestingLog)
{
    tamsel::testing::work_folder work;
    category_table.count = 1;
    category_table.names[1] = QStringLiteral("General");
    category_table.asked_counts[1] = 5;
    answer(3, kStateRight);
    ASSERT_FALSE(write_testing_log_start(work.file("testing.log")));
    ASSERT_FALSE(append_testing_log_missed(work.file("testing.log")));
    ASSERT_FALSE(log_correct_questions(work.file("testing.log")));
    const QList<QByteArray> lines = work.read("testing.log").split('\n');
    EXPECT_EQ(lines[0], "Category Information\r");
    EXPECT_EQ(lines[1], "General:  5\r");
    EXPECT_EQ(lines[2], "Question History\r");
    EXPECT_EQ(lines[3], " 0 \r");
    // Each history section takes 2001 lines after its heading, so the later headings are found by
    // adding 2001 per section.
    EXPECT_EQ(lines[3 + 2001], "NUMBER WRONG: 0\r");
    EXPECT_EQ(lines[3 + 2001 + 2 + 2001], "Correct Questions\r");
    // Position 3 has order 2, which maps to entry 2 + 4 = 6, the only right answer.
    EXPECT_EQ(lines[3 + 2001 + 2 + 2001 + 1], " 6 \r");
}

}  // namespace
