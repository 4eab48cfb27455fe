/*
 * Tests the quiz chooser's count box and spinner. which_quiz_click sets the caption and count for
 * an option, count_spinner_change steps the count as the spinner moves, and check_count_box
 * accepts or resets a typed count. The last spinner position is passed in by reference and carried
 * from call to call.
 */
#include "chooser/quiz_choice.h"
#include "support/test_support.h"

using namespace tamsel;
using namespace tamsel::pick_a_quiz;

namespace {

TEST(QuizChoice, EachOptionSetsCaptionCountAndSpinner)
{
    const struct {
        int option;
        const char* caption;
        const char* count;
        int maximum;
    } cases[] = {
        {1, "Start Quiz -A-", "57", 57}, {2, "Start Quiz -B-", "57", 57}, {3, "Start Quiz -C-", "57", 57},
        {4, "Start Quiz -D-", "57", 57}, {5, "Final Exam", "229", 229},   {6, "Final Exam", "229", 229},
        {9, "Start Quiz -A-", "57", 57},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // The per-quiz count 57 applies to options 1 to 4 and the total 229 to options 5 and 6.
        // The unknown option 9 is handled as option 1.
        const count_box_state state = which_quiz_click(c.option, 57, 229);
        EXPECT_EQ(state.start_caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(state.count_text, QString::fromLatin1(c.count));
        EXPECT_EQ(state.spinner_maximum, c.maximum);
        EXPECT_EQ(state.spinner_position, 1);
    }
    // The start entry and stride pick the quiz's entries: option 2 takes 2, 6, 10 and so on, and
    // option 6 takes every entry.
    EXPECT_EQ(quiz_option_of(2).quiz_start, 2);
    EXPECT_EQ(quiz_option_of(2).quiz_stride, 4);
    EXPECT_EQ(quiz_option_of(6).quiz_start, 1);
    EXPECT_EQ(quiz_option_of(6).quiz_stride, 1);
}

TEST(QuizChoice, SpinnerCountsDownWhenMovedDownAndUpToTheCap)
{
    int16 last = 0;
    struct step {
        int option;
        const char* box;
        int16 position;
        const char* expected;
    };
    // A higher position than the last one means moved down, so the count drops by one, as going
    // from 5 to 6 turns 10 into 9.
    const step steps[] = {
        {1, "10", 5, "10"},  // first change: nothing remembered yet
        {1, "10", 6, "9"},   // moved down: one less
        {1, "9", 4, "10"},   // moved up: one more
        {1, "57", 3, "57"},  // capped at the per-quiz count
        {5, "229", 2, "229"},  // capped at the total for "Ask ALL"
        {5, "1", 3, "1"},    // never below 1
        {1, "abc", 2, "1"},  // letters read as 0, moved up: 1
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.expected);
        EXPECT_EQ(count_spinner_change(QString::fromLatin1(s.box), s.position, last, s.option, 57, 229),
                  QString::fromLatin1(s.expected));
        // The last position is updated on every call, including the first one.
        EXPECT_EQ(last, s.position);
    }
}

TEST(QuizChoice, CountBoxAcceptsOnlyCountsWithinTheSpinnerRange)
{
    const struct {
        const char* box;
        int option;
        bool accepted;
        const char* box_after;
        int16 position;
    } cases[] = {
        {"10", 1, true, "10", 52},   {"62", 1, true, "62", 1},    {"1", 1, true, "1", 61},
        {"abc", 1, false, "50", 0},  {"abc", 5, false, "62", 0},  {"63", 1, false, "50", 0},
        {"0", 1, false, "50", 0},    {"", 6, false, "62", 0},     {" 12x", 1, true, "12", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // It starts at 7 so the rejected cases can show it stays unchanged.
        int16 last = 7;
        // 62 is the allowed maximum for every option. An accepted count sets the position to 62
        // minus the count but not below 1, so 10 gives 52 and 62 gives 1. A rejected count resets
        // the box to 50 for options 1 to 4 and to 62 for options 5 and 6.
        const count_check check = check_count_box(QString::fromLatin1(c.box), 62, c.option, 50, last);
        EXPECT_EQ(check.accepted, c.accepted);
        EXPECT_EQ(check.count_text, QString::fromLatin1(c.box_after));
        if (c.accepted) {
            EXPECT_EQ(check.spinner_position, c.position);
            EXPECT_EQ(last, c.position);
            EXPECT_TRUE(check.message.isEmpty());
        } else {
            EXPECT_EQ(check.message, QStringLiteral("Please Enter a Number between 1 and 62"));
            EXPECT_EQ(last, 7);
        }
    }
}

}  // namespace
