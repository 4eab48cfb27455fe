// Starting runs from the chooser: the quiz choice and count, the count box's
// check, a category run from the lists, and the sub-exam frame of a two-part
// test.

#include "chooser_fixture.h"
#include "fixture_ccna_two_part.h"
#include "startup/mdi_main.h"
#include "startup/startup_core.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>

namespace tamsel::testing {
namespace {

using ui::answer;

class chooser_start : public chooser_test {};

std::vector<int> every_fourth(int first, int count)
{
    std::vector<int> v;
    for (int k = 0; k < count; ++k)
        v.push_back(first + 4 * k);
    return v;
}

TEST_F(chooser_start, quiz_b_with_ten_questions_asks_entries_2_to_38_and_hides_the_chooser)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    windows.show(QStringLiteral("pick_a_quiz"));
    w->txtstudentname->setText(QStringLiteral("a.b c!"));
    w->which_quiz[1]->click();
    EXPECT_EQ(w->Command1->text(), u"Start Quiz -B-");
    EXPECT_EQ(w->howmanyq->text(), u"62");
    EXPECT_EQ(w->VScroll2->maximum(), 62);
    w->howmanyq->setText(QStringLiteral("10"));
    w->Command1->click();

    EXPECT_EQ(show_quest_calls, 1);
    EXPECT_EQ(asked, every_fourth(2, 10));
    EXPECT_EQ(quiz_run.quiz_choice, 2);
    EXPECT_EQ(settings.question_set_mode, u"ALL");
    EXPECT_EQ(program.student_name, u"A B C ");
    EXPECT_EQ(stored(QStringLiteral("studentname")), u"A B C ");
    EXPECT_TRUE(windows.is_loaded(QStringLiteral("quest")));
    EXPECT_FALSE(windows.is_shown(QStringLiteral("pick_a_quiz")));
    EXPECT_TRUE(windows.is_loaded(QStringLiteral("pick_a_quiz")));
}

TEST_F(chooser_start, options_on_screen_reach_the_run)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->timeron->setChecked(true);
    w->timeamount->setText(QStringLiteral("45"));
    w->answer_when_right->setChecked(true);
    w->backb->setChecked(false);
    w->scoregraph->setChecked(false);
    w->chkCatNames->setChecked(false);
    w->Command1_Click();
    EXPECT_EQ(quiz_run.timed_quiz, 1);
    EXPECT_EQ(quiz_run.time_limit_minutes, 45);
    EXPECT_EQ(quiz_run.show_answer_when_right, 1);
    EXPECT_EQ(quiz_run.back_button_enabled, 0);
    EXPECT_EQ(quiz_run.live_scoring, 0);
    EXPECT_EQ(settings.show_category_names, 0);
    EXPECT_EQ(quiz_run.questions_to_ask, 62);
}

TEST_F(chooser_start, ask_all_questions_counts_the_whole_bank)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->which_quiz[4]->click();
    EXPECT_EQ(w->howmanyq->text(), u"248");
    EXPECT_EQ(w->Command1->text(), u"Final Exam");
    w->Command1_Click();
    EXPECT_EQ(quiz_run.questions_to_ask, 248);
    EXPECT_EQ(asked.front(), 1);
    EXPECT_EQ(asked.back(), 248);
}

TEST_F(chooser_start, count_spinner_steps_within_the_quiz)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    // The first change after the program started only remembers where the
    // spinner stands.
    w->VScroll2->setValue(2);  // the lower arrow
    EXPECT_EQ(w->howmanyq->text(), u"62");
    w->VScroll2->setValue(3);
    EXPECT_EQ(w->howmanyq->text(), u"61");
    w->VScroll2->setValue(4);
    EXPECT_EQ(w->howmanyq->text(), u"60");
    w->VScroll2->setValue(3);  // the upper arrow
    EXPECT_EQ(w->howmanyq->text(), u"61");
    w->VScroll2->setValue(2);
    w->VScroll2->setValue(1);  // capped at the quiz
    EXPECT_EQ(w->howmanyq->text(), u"62");
}

TEST_F(chooser_start, count_box_refuses_letters_and_keeps_the_focus)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->howmanyq->setText(QStringLiteral("ten"));
    prompts.then_answer(answer::ok, QStringLiteral("Please Enter a Number between 1 and 62"));
    bool cancel = false;
    w->howmanyq_Validate(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(w->howmanyq->text(), u"62");

    w->howmanyq->setText(QStringLiteral(" 7 "));
    w->howmanyq_Validate(cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(w->howmanyq->text(), u"7");
    EXPECT_EQ(w->VScroll2->value(), 55);
}

TEST_F(chooser_start, its_load_puts_the_focus_on_start_inside_the_frame)
{
    // In the frame, as the program shows it: the keyboard is on Start, not
    // on the first tab.
    windows.add(QStringLiteral("MDI_MAIN"), ui::placement::frame, [this] { return new MDI_MAIN(context); });
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(windows.sub_window(QStringLiteral("pick_a_quiz")), nullptr);
    windows.show(QStringLiteral("pick_a_quiz"));
    process_events_for(20);
    EXPECT_EQ(w->focusWidget(), w->Command1);
    // The next opening does the same.
    w = reload();
    ASSERT_NE(w, nullptr);
    windows.show(QStringLiteral("pick_a_quiz"));
    process_events_for(20);
    EXPECT_EQ(w->focusWidget(), w->Command1);
}

TEST_F(chooser_start, category_run_asks_only_the_categories_left_to_ask)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->form_activate();
    ASSERT_EQ(items(*w->lst_cats_to_ask).size(), 8);
    EXPECT_EQ(items(*w->lst_cats_to_ask).front(), u"General");
    // Move all to "NOT to Ask", then bring back the second and fifth.
    w->cmd_remove_all_cat->click();
    EXPECT_TRUE(items(*w->lst_cats_to_ask).isEmpty());
    w->lst_cats_not_to_ask->item(1)->setSelected(true);
    w->lst_cats_not_to_ask->item(4)->setSelected(true);
    w->cmd_add_cat->click();
    EXPECT_EQ(items(*w->lst_cats_to_ask),
              (QStringList{QStringLiteral("File Administration"), QStringLiteral("Logical Volume Management")}));
    EXPECT_EQ(items(*w->lst_cats_not_to_ask).size(), 6);
    w->askwrong->setChecked(true);

    w->cmd_start_cat_quiz->click();
    ASSERT_EQ(show_quest_calls, 1);
    EXPECT_EQ(settings.question_set_mode, u"CATEGORIES");
    EXPECT_EQ(category_table.category_mode, -1);
    EXPECT_TRUE(w->which_quiz[4]->isChecked());
    EXPECT_FALSE(w->askwrong->isChecked());
    ASSERT_FALSE(asked.empty());
    int expected = 0;
    for (int e = 1; e <= 248; ++e)
        expected += (question_table[e].category == 2 || question_table[e].category == 5) ? 1 : 0;
    EXPECT_EQ(static_cast<int>(asked.size()), expected);
    for (int entry : asked) {
        const int category = question_table[entry].category;
        EXPECT_TRUE(category == 2 || category == 5) << "entry " << entry << " category " << category;
    }
}

TEST_F(chooser_start, category_run_with_nothing_to_ask_starts_nothing)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->form_activate();
    w->cmd_remove_all_cat_Click();
    prompts.then_answer(answer::ok, QStringLiteral("You must select at least one category"));
    w->cmd_start_cat_quiz_Click();
    EXPECT_EQ(show_quest_calls, 0);
    EXPECT_FALSE(windows.is_loaded(QStringLiteral("quest")));
}

TEST_F(chooser_start, activation_puts_every_category_back)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->form_activate();
    w->lst_cats_to_ask->item(0)->setSelected(true);
    w->lst_cats_to_ask->item(3)->setSelected(true);
    w->cmd_remove_cat_Click();
    EXPECT_EQ(items(*w->lst_cats_not_to_ask), (QStringList{QStringLiteral("General"), QStringLiteral("CDE")}));
    w->form_activate();
    EXPECT_EQ(items(*w->lst_cats_to_ask).size(), 8);
    EXPECT_TRUE(items(*w->lst_cats_not_to_ask).isEmpty());
}

TEST_F(chooser_start, a_run_handed_over_without_a_question_window_leaves_the_chooser_open)
{
    windows.add(QStringLiteral("quest"), ui::placement::child, [] { return nullptr; });
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    windows.show(QStringLiteral("pick_a_quiz"));
    w->Command1_Click();
    EXPECT_EQ(show_quest_calls, 0);
    EXPECT_TRUE(windows.is_shown(QStringLiteral("pick_a_quiz")));
    ASSERT_FALSE(log.appended().isEmpty());
    EXPECT_TRUE(log.appended().back().contains(QStringLiteral("start_the_quiz_from_command1()")));
}

TEST_F(chooser_start, a_retake_starts_at_load_and_the_chooser_stays_out_of_sight)
{
    // The welcome window numbered the loaded bank at start-up.
    aaa_kv::select_bank(QStringLiteral("70123"));
    startup::number_question_table();
    quiz_run.retake_request = 1;
    quiz_run.quiz_choice = 2;
    quiz_run.missed_count = 3;
    quiz_run.missed_list[1] = 6;
    quiz_run.missed_list[2] = 7;  // Quiz C's: dropped from a retake of Quiz B
    quiz_run.missed_list[3] = 10;
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(show_quest_calls, 1);
    EXPECT_EQ(asked, (std::vector<int>{6, 10}));
    EXPECT_EQ(settings.question_set_mode, u"IMMEDIATE_WRONG");
    EXPECT_EQ(quiz_run.retake_request, 0);
    EXPECT_TRUE(w->which_quiz[1]->isChecked());
    EXPECT_TRUE(w->askwrong->isChecked());
    // The results window shows the chooser it loaded; the chooser hides again.
    windows.show(QStringLiteral("pick_a_quiz"));
    process_events_for(20);
    EXPECT_FALSE(windows.is_shown(QStringLiteral("pick_a_quiz")));
    EXPECT_TRUE(windows.is_loaded(QStringLiteral("pick_a_quiz")));
}

// The two-part fixture bank stands in for CCNA 640-801 Test #1 (test 50011).
class chooser_two_part : public chooser_test {
protected:
    chooser_two_part()
    {
        static const banks::bank_module ccna{u"CCNA_801_1", &fixture_ccna_two_part::load_test_bank,
                                             &fixture_ccna_two_part::definition};
        context.command_line = QStringLiteral("50011");
        select_bank_by(&fixture_ccna_two_part::load_test_bank);
        services.banks = [](QStringView module) { return module == u"CCNA_801_1" ? &ccna : nullptr; };
    }
};

TEST_F(chooser_two_part, load_shows_the_exam_option_frame_for_the_first_part)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->quiz_place->currentWidget(), w->frmCCNASelect);
    EXPECT_EQ(w->CCNA_Select[0]->text(), u"INTRO (640-821)");
    EXPECT_EQ(w->CCNA_Select[1]->text(), u"ICND (640-811)");
    EXPECT_EQ(w->CCNA_Select[2]->text(), u"CCNA (640-801)");
    EXPECT_FALSE(w->cmdbackccna->isHidden());
    EXPECT_EQ(settings.chosen_sub_exam, u"intro");
    EXPECT_EQ(w->lblHowMany->text(), QString::number(questions_available));
    EXPECT_EQ(w->howmanyq->text(), QString::number(questions_available / 4));

    w->CCNA_Select[2]->click();
    EXPECT_EQ(settings.chosen_sub_exam, u"combo");
    EXPECT_EQ(questions_available, question_count);
    EXPECT_EQ(w->lblHowMany->text(), QString::number(question_count));
    EXPECT_EQ(w->howmany->text(), QString::number(question_count));
    EXPECT_EQ(w->VScroll2->maximum(), question_count / 4);

    w->cmdNextButton->click();
    EXPECT_EQ(w->quiz_place->currentWidget(), w->quiz_frame);
    w->which_quiz[2]->click();
    w->cmdbackccna->click();
    EXPECT_EQ(w->quiz_place->currentWidget(), w->frmCCNASelect);
    EXPECT_TRUE(w->which_quiz[0]->isChecked());
    EXPECT_EQ(w->Command1->text(), u"Start Quiz -A-");

    w->form_activate();
    EXPECT_TRUE(w->askwrong->isHidden());
}

}  // namespace
}  // namespace tamsel::testing
