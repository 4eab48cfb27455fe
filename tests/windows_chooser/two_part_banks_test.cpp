// The two-part tests' own banks in the chooser: started on its test id, each
// compiled two-part bank is loaded by the sub-exam choice, which offers its
// two parts and the whole test, counts each part's questions by their tags,
// and starts a run of the chosen part that asks only that part's questions.

#include "chooser_fixture.h"

#include "banks/bank_registry.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <QStackedWidget>
#include <tuple>

namespace tamsel::testing {
namespace {

struct two_part_case {
    const char* test_id;
    const char* module;
    const char* first_part;  // the first part's tag
    const char* second_part; // the second part's tag
};

const two_part_case kTwoPart[] = {
    {"50011", "CCNA_801_1", "intro", "icnd"},
    {"50012", "CCNA_801_2", "intro", "icnd"},
    {"50013", "CCNA_801_3", "intro", "icnd"},
    {"56911", "RGT_MPLS_1", "q1", "q2"},
};

// A two-part test and the part of it that the run takes (0 the first, 1 the
// second).
using two_part_run = std::tuple<two_part_case, int>;

class chooser_two_part_banks : public chooser_test, public ::testing::WithParamInterface<two_part_run> {
protected:
    chooser_two_part_banks()
    {
        // An edition whose shortcut names the two-part test: its own bank
        // is the loaded test when the chooser opens.
        const two_part_case c = std::get<0>(GetParam());
        context.command_line = QString::fromLatin1(c.test_id);
        select_bank_by([c]() -> step_result {
            if (const auto* bank = banks::find_bank(QString::fromLatin1(c.module)))
                return bank->load_test_bank();
            return std::nullopt;
        });
    }

    static int tagged(const char* tag)
    {
        int n = 0;
        for (int i = 1; i <= question_count; ++i)
            if (question_table[i].sub_exam.compare(QString::fromLatin1(tag), Qt::CaseInsensitive) == 0)
                ++n;
        return n;
    }
};

TEST_P(chooser_two_part_banks, the_sub_exam_choice_loads_the_bank_and_runs_the_chosen_part)
{
    const auto [c, part] = GetParam();
    const auto* bank = banks::find_bank(QString::fromLatin1(c.module));
    if (!bank)
        GTEST_SKIP() << c.module << " is not compiled in";
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->quiz_place->currentWidget(), w->frmCCNASelect);
    EXPECT_EQ(question_count, bank->definition->question_total);
    EXPECT_EQ(test_header.test_id, QString::fromLatin1(c.test_id));

    w->CCNA_Select[1]->click();
    EXPECT_EQ(questions_available, tagged(c.second_part));
    w->CCNA_Select[2]->click();
    EXPECT_EQ(questions_available, question_count);
    w->CCNA_Select[part]->click();
    const char* tag = part == 0 ? c.first_part : c.second_part;
    const int in_part = tagged(tag);
    ASSERT_GT(in_part, 0);
    EXPECT_EQ(questions_available, in_part);
    EXPECT_EQ(w->lblHowMany->text(), QString::number(in_part));

    // A run of ten questions of the chosen part.
    w->cmdNextButton->click();
    EXPECT_EQ(w->quiz_place->currentWidget(), w->quiz_frame);
    w->howmanyq->setText(QStringLiteral("10"));
    w->Command1->click();
    ASSERT_EQ(show_quest_calls, 1);
    ASSERT_EQ(asked.size(), 10u);
    for (int entry : asked)
        EXPECT_EQ(question_table[entry].sub_exam.toLower(), QString::fromLatin1(tag)) << "Q" << entry;
}

INSTANTIATE_TEST_SUITE_P(Banks, chooser_two_part_banks,
                         ::testing::Combine(::testing::ValuesIn(kTwoPart), ::testing::Values(0, 1)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).module) +
                                    (std::get<1>(info.param) == 0 ? "_first" : "_second");
                         });

} // namespace
} // namespace tamsel::testing
