// The chooser's groups of options by the keyboard: the quiz choices, and the
// choice of an exam's part where the loaded test has two parts. (The results
// window's groups are in its own tests.) Tab and Shift+Tab come into a group
// on its chosen option, whether it is the first one, one the program chose or
// the last one, and the arrow keys choose.

#include "chooser_fixture.h"

#include "banks/bank_registry.h"

#include <QRadioButton>
#include <QStackedWidget>
#include <cctype>
#include <ostream>
#include <string>

namespace tamsel::testing {
namespace {

struct option_group_case {
    const char* what;
    const char* module;  // a two-part bank to load, or nullptr for 70123
    QList<QRadioButton*> ui::pick_a_quiz::*group;
    int chosen;  // the option chosen before the keyboard comes, by the program where not the first
};

const option_group_case kGroups[] = {
    {"the quiz choices on a first visit", nullptr, &ui::pick_a_quiz::which_quiz, 0},
    {"the quiz choices on Quiz C", nullptr, &ui::pick_a_quiz::which_quiz, 2},
    {"the quiz choices on the Final Exam, the last", nullptr, &ui::pick_a_quiz::which_quiz, 5},
    {"the exam's parts on a first visit", "CCNA_801_3", &ui::pick_a_quiz::CCNA_Select, 0},
    {"the exam's parts on the second part", "CCNA_801_3", &ui::pick_a_quiz::CCNA_Select, 1},
    {"the exam's parts on the whole exam, the last", "RGT_MPLS_1", &ui::pick_a_quiz::CCNA_Select, 2},
};

void PrintTo(const option_group_case& c, std::ostream* out)
{
    *out << c.what;
}

class chooser_option_groups : public chooser_test, public ::testing::WithParamInterface<option_group_case> {
protected:
    chooser_option_groups()
    {
        if (const char* module = GetParam().module) {
            context.command_line = QString::fromLatin1(module) == u"RGT_MPLS_1" ? QStringLiteral("56911")
                                                                                 : QStringLiteral("50013");
            select_bank_by([module]() -> step_result {
                if (const auto* bank = banks::find_bank(QString::fromLatin1(module)))
                    return bank->load_test_bank();
                return std::nullopt;
            });
        }
    }
};

TEST_P(chooser_option_groups, tab_comes_to_the_chosen_option_and_the_arrows_choose)
{
    const option_group_case& c = GetParam();
    if (c.module && !banks::find_bank(QString::fromLatin1(c.module)))
        GTEST_SKIP() << c.module << " is not compiled in";
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    windows.show(QStringLiteral("pick_a_quiz"));
    const QList<QRadioButton*>& group = w->*c.group;
    ASSERT_TRUE(group.first()->isVisible());
    if (c.chosen != 0)
        group[c.chosen]->click();
    const QList<QAbstractButton*> options(group.begin(), group.end());
    EXPECT_EQ(option_group_faults(options, group[c.chosen]), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Groups, chooser_option_groups, ::testing::ValuesIn(kGroups),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace tamsel::testing
