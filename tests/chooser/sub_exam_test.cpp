#include "chooser/quiz_start.h"
#include "chooser/sub_exam.h"
#include "chooser_test_support.h"
#include "fixture_bgp_mpls.h"
#include "fixture_ccna_two_part.h"
#include "startup/module1_core.h"

#include <set>

using namespace tamsel;
using namespace tamsel::pick_a_quiz;
using tamsel::testing::asked_entries;

namespace {

// The fixture banks stand in for CCNA_801_1 and RGT_MPLS_1.
const banks::bank_module kCcna{u"CCNA_801_1", &fixture_ccna_two_part::load_test_bank,
                               &fixture_ccna_two_part::definition};
const banks::bank_module kBgpMpls{u"RGT_MPLS_1", &fixture_bgp_mpls::load_test_bank, &fixture_bgp_mpls::definition};

bank_finder fixture_finder()
{
    return [](QStringView module) -> const banks::bank_module* {
        if (module == u"CCNA_801_1")
            return &kCcna;
        if (module == u"RGT_MPLS_1")
            return &kBgpMpls;
        return nullptr;
    };
}

QByteArray results_file(const std::set<int>& flagged)
{
    QByteArray text;
    for (int i = 1; i <= 2000; ++i)
        text += " " + QByteArray::number(flagged.count(i) ? 1 : 0) + ", " + QByteArray::number(i) + "\r\n";
    return text;
}

class SubExam : public tamsel::testing::chooser_test {
protected:
    // The chooser's load of a two-part test: the bank, start-up's numbering.
    void load(step_result (*entry)())
    {
        ASSERT_FALSE(entry().has_value());
        startup::number_question_table();
        questions_available = question_count;
    }

    start_services fixture_services(random_source random = {})
    {
        start_services s = services(std::move(random));
        s.banks = fixture_finder();
        return s;
    }

    chooser_choices choose(int option, const QString& count)
    {
        chooser_choices c;
        c.which_quiz = option;
        c.count_text = count;
        c.student_name = QStringLiteral("BOB");
        return c;
    }
};

TEST_F(SubExam, BankModuleByTestId)
{
    const struct {
        const char* id;
        const char* module;
    } cases[] = {
        {"50011", "CCNA_801_1"}, {"50012", "CCNA_801_2"}, {"50013", "CCNA_801_3"}, {" 50013", "CCNA_801_3"},
        {"56911", "RGT_MPLS_1"}, {"50014", ""},           {" 56911", ""},          {"70123", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(two_part_module_for(QString::fromLatin1(c.id)), QString::fromLatin1(c.module));
    }
    EXPECT_EQ(exam_option_captions("50012")->at(1), QStringLiteral("ICND (640-811)"));
    EXPECT_EQ(exam_option_captions("56911")->at(2), QStringLiteral("BGP+MPLS (642-691)"));
    EXPECT_FALSE(exam_option_captions("70123").has_value());
}

TEST_F(SubExam, ChoiceReloadsTheBankAndCountsThePart)
{
    const struct {
        int index;
        const char* sub_exam;
        int total;
        const char* count;
        QStringList categories;
    } cases[] = {
        {1, "intro", 10, "2", {"INTRO - Design", "INTRO - Operation"}},
        {2, "icnd", 10, "2", {"ICND - Planning"}},
        {3, "combo", 22, "5", {"INTRO - Design", "INTRO - Operation", "ICND - Planning", "Only in the combined exam"}},
        {7, "intro", 10, "2", {"INTRO - Design", "INTRO - Operation"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        reset_shared_state();
        load(&fixture_ccna_two_part::load_test_bank);
        question_count = 3;  // the reload restores the bank's own count
        category_table.listed[5] = -1;
        const std::optional<sub_exam_view> view = CCNA_Select_click(static_cast<int16>(c.index), fixture_finder(), log);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(question_count, 22);
        EXPECT_EQ(settings.chosen_sub_exam, QString::fromLatin1(c.sub_exam));
        EXPECT_EQ(settings.chosen_sub_exam_index, c.index);
        EXPECT_EQ(questions_available, c.total);
        EXPECT_EQ(view->total, c.total);
        EXPECT_EQ(view->count_text, QString::fromLatin1(c.count));
        EXPECT_EQ(quiz_run.questions_to_ask, c.total / 4);
        EXPECT_EQ(view->spinner_maximum, c.total / 4);
        EXPECT_TRUE(view->show_tabs);
        ASSERT_TRUE(view->categories_to_ask.has_value());
        EXPECT_EQ(*view->categories_to_ask, c.categories);
        EXPECT_EQ(category_table.listed[5], 0);
    }
    EXPECT_TRUE(log.appended().isEmpty());
}

TEST_F(SubExam, SecondPartTagsCompareWithoutRegardToCase)
{
    load(&fixture_bgp_mpls::load_test_bank);
    EXPECT_EQ(CCNA_Select_click(1, fixture_finder(), log)->total, 4);
    EXPECT_EQ(CCNA_Select_click(2, fixture_finder(), log)->total, 5);  // tagged "Q2"
    EXPECT_EQ(CCNA_Select_click(3, fixture_finder(), log)->total, 9);
}

TEST_F(SubExam, OnlyTwoPartTestsAndCompiledBanks)
{
    tamsel::testing::make_plain_bank(20);
    EXPECT_FALSE(CCNA_Select_click(2, fixture_finder(), log).has_value());
    EXPECT_TRUE(settings.chosen_sub_exam.isEmpty());
}

// A bank that cannot be loaded ends the choice: nothing is counted or listed
// from the records it leaves, and the log says what failed and that the
// choice ended.
TEST_F(SubExam, ABankThatFailsToLoadEndsTheChoice)
{
    static const auto half_loaded = []() -> step_result {
        fixture_ccna_two_part::load_test_bank();
        question_count = 3;  // the chain stops part way
        return step_error::of(error_code::bank_link_failed, QStringLiteral("link 2 of CCNA_801_1"));
    };
    static const banks::bank_module kBroken{u"CCNA_801_1", +half_loaded, &fixture_ccna_two_part::definition};
    const struct {
        const char* name;
        bank_finder finder;
        const char* logged;
    } cases[] = {
        {"not compiled in", [](QStringView) -> const banks::bank_module* { return nullptr; }, "CCNA_801_1"},
        {"fails part way", [](QStringView) -> const banks::bank_module* { return &kBroken; }, "link 2 of CCNA_801_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tamsel::testing::make_plain_bank(20);
        test_header.test_id = QStringLiteral("50011");
        questions_available = 20;
        quiz_run.questions_to_ask = 7;
        const QStringList before = log.appended();
        EXPECT_FALSE(CCNA_Select_click(2, c.finder, log).has_value());
        EXPECT_EQ(questions_available, 20) << "nothing counted from the records";
        EXPECT_EQ(quiz_run.questions_to_ask, 7);
        const QStringList lines = log.appended().mid(before.size());
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.logged))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].contains(QStringLiteral("CCNA_Select_Click() - pick_a_quiz")));
        EXPECT_TRUE(lines[1].contains(QStringLiteral("not chosen"))) << lines[1].toStdString();
    }
}

TEST_F(SubExam, ARequestedRetakeLeavesTheCategoryListsAlone)
{
    load(&fixture_ccna_two_part::load_test_bank);
    category_table.listed[5] = -1;
    quiz_run.retake_request = 1;
    EXPECT_FALSE(fill_subexam_categories().has_value());
    EXPECT_EQ(category_table.listed[5], -1);
    const std::optional<sub_exam_view> view = CCNA_Select_click(2, fixture_finder(), log);
    EXPECT_FALSE(view->categories_to_ask.has_value());
    EXPECT_EQ(view->total, 10);
}

TEST_F(SubExam, QuizzesOfOnePartAskThePartsEntries)
{
    const struct {
        const char* name;
        int sub_exam_index;
        int option;
        const char* count;
        std::vector<int> asked;
    } cases[] = {
        {"ICND, Quiz A", 2, 1, "2", {11, 15}},
        {"ICND, Quiz B", 2, 2, "2", {12, 16}},
        {"INTRO, all", 1, 5, "10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"combined, Quiz B", 3, 2, "5", {2, 6, 10, 14, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_shared_state();
        load(&fixture_ccna_two_part::load_test_bank);
        ASSERT_TRUE(CCNA_Select_click(static_cast<int16>(c.sub_exam_index), fixture_finder(), log));
        chooser_choices choices = choose(c.option, QString::fromLatin1(c.count));
        auto s = fixture_services();
        EXPECT_EQ(command1_click(choices, s).action, start_action::show_first_question);
        EXPECT_EQ(asked_entries(), c.asked);
        EXPECT_EQ(quiz_run.intro_list[10], 10);
        EXPECT_EQ(quiz_run.intro_list[11], 0);
        EXPECT_EQ(quiz_run.icnd_list[1], 11);
        EXPECT_EQ(quiz_run.icnd_list[10], 20);
        // The question window's rule gives the same entries.
        if (c.sub_exam_index != 3) {
            EXPECT_EQ(Module1::two_part_question(1).value_or(0), c.asked[0]);
        }
    }
}

TEST_F(SubExam, CategoryStartAsksTheChosenCategoriesOfThePart)
{
    load(&fixture_ccna_two_part::load_test_bank);
    CCNA_Select_click(1, fixture_finder(), log);
    chooser_choices choices = choose(1, "2");
    auto s = fixture_services();
    cmd_start_cat_quiz_click(choices, {"INTRO - Operation", "ICND - Planning"}, s);
    EXPECT_EQ(settings.question_set_mode, QStringLiteral("CATEGORIES"));
    EXPECT_EQ(asked_entries(), (std::vector<int>{2, 4, 6, 8, 9, 10}));
}

TEST_F(SubExam, SavedWrongReadsTheFlagsOfThePartsEntries)
{
    // MPLS part: entries 5..9. Entry 7 was missed last time; flag 2 belongs
    // to a BGP question and must not pick MPLS question 2 of the part.
    load(&fixture_bgp_mpls::load_test_bank);
    CCNA_Select_click(2, fixture_finder(), log);
    folder.write(QStringLiteral("56911.BOB.results"), results_file({2, 7}));
    chooser_choices choices = choose(5, "5");
    choices.ask_wrong = true;
    auto s = fixture_services();
    command1_click(choices, s);
    EXPECT_EQ(settings.question_set_mode, QStringLiteral("SAVED_WRONG"));
    EXPECT_EQ(asked_entries(), (std::vector<int>{7}));
}

TEST_F(SubExam, RetakeOfAPartSelectsItAgainAndKeepsItsMissedQuestions)
{
    load(&fixture_ccna_two_part::load_test_bank);
    CCNA_Select_click(1, fixture_finder(), log);  // the chooser's load shows the first part
    // The run just ended: ICND, Quiz A (entries 11, 15, 19); 15 and 19 missed,
    // and 5 of the other part in the list as well.
    settings.retake_sub_exam_index = 2;
    quiz_run.quiz_choice = 1;
    quiz_run.retake_request = 1;
    quiz_run.missed_count = 3;
    quiz_run.missed_list[1] = 15;
    quiz_run.missed_list[2] = 5;
    quiz_run.missed_list[3] = 19;
    category_table.listed[4] = -1;
    chooser_choices choices = choose(1, "2");
    auto s = fixture_services();
    const std::optional<start_outcome> outcome = retake_on_load(choices, s);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->action, start_action::show_first_question);
    EXPECT_EQ(settings.chosen_sub_exam, QStringLiteral("icnd"));
    EXPECT_EQ(settings.question_set_mode, QStringLiteral("IMMEDIATE_WRONG"));
    EXPECT_EQ(asked_entries(), (std::vector<int>{15, 19}));
    EXPECT_EQ(choices.count_text, QStringLiteral("2"));
    EXPECT_EQ(category_table.listed[4], -1);
}

}  // namespace
