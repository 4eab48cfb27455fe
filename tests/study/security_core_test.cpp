#include "model/run_state.h"
#include "study/security_core.h"
#include "support/test_support.h"

#include <set>

using namespace tamsel;
using namespace tamsel::Security;

namespace {

class StudyCore : public tamsel::testing::shared_state_test {
protected:
    void fill_bank(int n)
    {
        question_count = static_cast<int16>(n);
        for (int i = 1; i <= n; ++i) {
            question_table[i].question_text = QStringLiteral("Question %1").arg(i);
            question_table[i].answers[1] = QStringLiteral("first");
            question_table[i].answers[2] = QStringLiteral("second");
            question_table[i].correct_marks[2] = 1;
        }
    }
    scripted_random_source random{{0.73, 0.11, 0.5, 0.999, 0.0, 0.31}};
};

TEST_F(StudyCore, HtmlToTextConvertsOnlyBreaksAndAngleBrackets)
{
    EXPECT_EQ(html_to_text(QStringLiteral("a<br>b &lt;c&gt; &amp; <b>x</b>")),
              QStringLiteral("a\r\nb <c> &amp; <b>x</b>"));
}

TEST_F(StudyCore, ScreenClasses)
{
    struct row {
        int width, height;
        int16 expected;
    };
    for (const row& r : {row{640, 480, 1}, row{800, 600, 2}, row{1024, 768, 3}, row{1152, 864, 3},
                         row{1280, 1024, 3}, row{720, 480, 0}, row{0, 0, 0}}) {
        SCOPED_TRACE(r.width);
        EXPECT_EQ(screen_class(r.width, r.height), r.expected);
    }
}

TEST_F(StudyCore, EveryCardOncePerOpeningThenCompleted)
{
    fill_bank(248);
    card_deck deck = open_deck(random);
    QString text = html_to_text(show_card_question(deck));
    std::multiset<int> seen{deck.card_entry};
    int questions = 1;
    for (;;) {
        ASSERT_EQ(turn_card(deck, text), turn_result::answer_shown);
        const turn_result next = turn_card(deck, text);
        if (next == turn_result::cards_completed)
            break;
        ASSERT_EQ(next, turn_result::question_shown);
        seen.insert(deck.card_entry);
        ++questions;
    }
    EXPECT_EQ(questions, 248);
    EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), 248u);
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 248);
}

TEST_F(StudyCore, CardSides)
{
    question_record& q = question_table[7];
    q.question_text = QStringLiteral("Which two?<br>Pick &gt; one");
    q.answers = {QString(), QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                 QStringLiteral("   "), QString(), QString()};
    q.correct_marks = {0, 1, 0, 1, 1, 0, 0};
    q.explanation = QStringLiteral("Because.");
    EXPECT_EQ(question_side_text(7), QStringLiteral("Question #  7\r\nWhich two?<br>Pick &gt; one"));
    EXPECT_EQ(answer_side_text(7), QStringLiteral("\r\nA.) alpha\r\nC.) gamma\r\n"
                                                  "\r\nCorrect answer(s):  A C D\r\n\r\nBecause."));

    q.question_kind = QStringLiteral("fill_in_the_blank");
    q.correct_marks = {0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(answer_side_text(7), QStringLiteral("\r\nA.) alpha\r\nB.) beta\r\nC.) gamma\r\n"
                                                  "\r\nCorrect answer(s): \r\n\r\nBecause."));
}

TEST_F(StudyCore, TimelineFollowsTheDelays)
{
    using action = timeline_step::action;
    struct row {
        int16 answer, mark;
        int fade_in, answers, marks, fade_out, next;
    };
    for (const row& r : {row{3, 6, 3, 6, 12, 15, 16}, row{2, 4, 3, 5, 9, 12, 13}, row{5, 9, 3, 8, 17, 20, 21}}) {
        SCOPED_TRACE(r.answer);
        saver_timeline timeline({r.answer, r.mark, 0});
        std::map<action, int> at;
        int next = 0;
        for (int second = 1; second <= 40 && next == 0; ++second) {
            const timeline_step step = timeline.tick();
            if (step.advance)
                next = second;
            else if (step.what != action::none && !at.count(step.what))
                at[step.what] = second;
        }
        EXPECT_EQ(at[action::fade_in], r.fade_in);
        EXPECT_EQ(at[action::show_answers], r.answers);
        EXPECT_EQ(at[action::highlight], r.marks);
        EXPECT_EQ(at[action::fade_out], r.fade_out);
        EXPECT_EQ(next, r.next);
    }
}

TEST_F(StudyCore, SaverOrder)
{
    fill_bank(5);
    saver_order plain({3, 6, 0}, random);
    std::vector<int> entries{plain.entry()};
    for (int i = 0; i < 6; ++i) {
        plain.advance();
        entries.push_back(plain.entry());
    }
    EXPECT_EQ(entries, (std::vector<int>{1, 2, 3, 4, 5, 1, 2}));

    fill_bank(248);
    saver_order shuffled({3, 6, 1}, random);
    std::set<int> first_pass{shuffled.entry()};
    for (int i = 1; i < 248; ++i) {
        shuffled.advance();
        first_pass.insert(shuffled.entry());
    }
    EXPECT_EQ(first_pass.size(), 248u);
    shuffled.advance();
    EXPECT_EQ(shuffled.entry(), 1);  // past the last position comes entry 1
}

TEST_F(StudyCore, FontTablesAndLabels)
{
    EXPECT_EQ(saver_font_size(2, question_measure(QString(120, u'x'))), 14);
    EXPECT_EQ(saver_font_size(3, question_measure(QString(40, u'x'))), 26);
    EXPECT_EQ(saver_font_size(3, question_measure(QString(50, u'x'))), 26);
    EXPECT_EQ(saver_font_size(3, 160), 18);
    EXPECT_EQ(saver_font_size(1, 139), 12);
    EXPECT_EQ(saver_font_size(0, 200), 0);
    question_table[3].answers[1] = QString(160, u'a');
    question_table[3].answers[2] = QString(60, u'b');
    question_table[3].answers[3] = QStringLiteral("c");
    EXPECT_EQ(answers_measure(3), 160);
    EXPECT_EQ(saver_answer_count(3), 3);
    EXPECT_EQ(saver_answer_text(2, QStringLiteral("x &lt; y")), QStringLiteral("B.  x < y"));
    EXPECT_EQ(saver_number_text(12), QStringLiteral(" 12. "));
}

TEST_F(StudyCore, MouseEndsOnAMoveOfFive)
{
    mouse_watch watch;
    EXPECT_FALSE(watch.moved(100, 100));  // first event stores
    EXPECT_FALSE(watch.moved(104, 96));   // small move stores
    EXPECT_FALSE(watch.moved(108, 100));  // 4 from the stored (104, 96)
    EXPECT_TRUE(watch.moved(113, 100));
}

TEST_F(StudyCore, SaverSettingsAndSpinners)
{
    memory_settings_store store;
    EXPECT_EQ(read_saver_settings(store).answer_delay, 3);
    EXPECT_EQ(read_saver_settings(store).mark_delay, 6);
    write_setting(store, setting_key::aspeed, QStringLiteral("fast"));
    write_setting(store, setting_key::cspeed, QStringLiteral("99999999"));
    write_setting(store, setting_key::RandQuestions, QStringLiteral("-2"));
    const saver_settings s = read_saver_settings(store);
    EXPECT_EQ(s.answer_delay, 3);
    EXPECT_EQ(s.mark_delay, 32767);
    EXPECT_EQ(s.random_order, -2);

    int16 value = 3;
    for (int i = 0; i < 5; ++i)
        value = spinner_step(value, false);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(spinner_step(value, true), 2);

    save_saver_configuration(store, 5, 9, true);
    EXPECT_EQ(read_setting(store, setting_key::aspeed), QStringLiteral("5"));
    EXPECT_EQ(read_setting(store, setting_key::cspeed), QStringLiteral("9"));
    EXPECT_EQ(read_setting(store, setting_key::RandQuestions), QStringLiteral("1"));
    EXPECT_EQ(saver_timeline(read_saver_settings(store)).cycle_length(), 20);
    set_default_saver(store, QStringLiteral("70123"), QStringLiteral("/opt/tamsel/tamsel-kv"));
    EXPECT_EQ(read_setting(store, setting_key::which_test), QStringLiteral("70123"));
    EXPECT_EQ(read_setting(store, setting_key::where_test), QStringLiteral("/opt/tamsel/tamsel-kv"));
}

TEST_F(StudyCore, NextButtonShowsTheNextQuestionWithoutConversion)
{
    fill_bank(3);
    question_table[2].question_text = QStringLiteral("a &lt;b&gt;<br>c");
    card_deck deck;
    deck.card_count = 3;
    shuffle_card_order(deck.card_order, 0, random);  // order 1, 2, 3
    QString text = html_to_text(show_card_question(deck));
    ASSERT_EQ(skip_card(deck, text), turn_result::question_shown);
    EXPECT_EQ(deck.card_entry, 2);
    EXPECT_EQ(deck.card_side, 1);
    EXPECT_EQ(text, QStringLiteral("Question #  2\r\na &lt;b&gt;<br>c"));
    // After an answer side the position has moved on already: Next skips a card.
    ASSERT_EQ(turn_card(deck, text), turn_result::answer_shown);
    EXPECT_EQ(skip_card(deck, text), turn_result::cards_completed);
    EXPECT_EQ(deck.card_position, 4);
}

TEST_F(StudyCore, SaverLayoutAndLogoScroll)
{
    // 800 x 600 pixels are 12000 x 9000 twips.
    saver_layout layout = layout_saver(12000, 2000);
    EXPECT_EQ(layout.question_left, 2330);
    EXPECT_EQ(layout.question_width, 9570);  // narrowed to end 100 twips before the edge
    EXPECT_EQ(layout.answer_left, 1091);
    EXPECT_EQ(layout.answer_width, 12000 - 2 * 1091);
    // A narrow number label leaves the designed width alone.
    layout = layout_saver(19200, 500);
    EXPECT_EQ(layout.question_left, 830);
    EXPECT_EQ(layout.question_width, 19200 - 1700);
    EXPECT_EQ(fit_question_width(830, 20000, 19200), 19200 - 930);

    struct row {
        int left, expected;
    };
    for (const row& r : {row{100, 95}, row{-4810, 12000}, row{-4809, -4814}, row{-4815, 12000}}) {
        SCOPED_TRACE(r.left);
        EXPECT_EQ(next_logo_left(r.left, 4815, 12000), r.expected);
    }
}

TEST_F(StudyCore, SaverOrderStaysInsideTheTableForOddBanks)
{
    struct row {
        int count;
        int16 random;
    };
    for (const row& r : {row{0, 0}, row{0, 1}, row{1, 1}, row{2500, 1}, row{2500, 0}}) {
        SCOPED_TRACE(r.count);
        question_count = static_cast<int16>(r.count);
        saver_order order({3, 6, r.random}, random);
        for (int i = 0; i < 2600; ++i) {
            ASSERT_GE(order.entry(), 1);
            ASSERT_LE(order.entry(), qBound(1, r.count, 2000));
            order.advance();
        }
    }
}

}  // namespace
