/*
 * Tests how the category chooser moves names between the to-ask and not-to-ask lists and how
 * choose_categories sets the chosen flags in the shared category_table. The fixture fills the
 * table before each test, and each move test feeds the lists the previous step left. Selection
 * flags index the list the move takes from, and moved names are appended to the other list in
 * their old order.
 */
#include "chooser/category_lists.h"
#include "model/run_state.h"
#include "support/test_support.h"

using namespace tamsel;
using namespace tamsel::pick_a_quiz;

namespace {

class CategoryLists : public tamsel::testing::shared_state_test {
protected:
    void SetUp() override
    {
        shared_state_test::SetUp();
        // "Beta " differs from "Beta" only by a trailing blank, so the lists keep both as separate
        // names while choose_categories treats them as one.
        const QStringList names{"Alpha", "Beta", "Gamma", "Delta", "Beta "};
        for (int i = 0; i < names.size(); ++i)
            category_table.names[i + 1] = names[i];
        category_table.count = static_cast<int16>(names.size());
    }
};

TEST_F(CategoryLists, OrdinaryFillingListsEveryCategoryToAsk)
{
    const category_lists lists = fill_all_categories();
    EXPECT_EQ(lists.to_ask, QStringList({"Alpha", "Beta", "Gamma", "Delta", "Beta "}));
    EXPECT_TRUE(lists.not_to_ask.isEmpty());
}

TEST_F(CategoryLists, MovesKeepTheOrderOfTheSelectedItems)
{
    category_lists lists = fill_all_categories();
    // Beta and Gamma leave to_ask in their list order, and the unselected names keep their order.
    remove_the_cats(lists, {false, true, true});  // ">" with the 2nd and 3rd selected
    EXPECT_EQ(lists.to_ask, QStringList({"Alpha", "Delta", "Beta "}));
    EXPECT_EQ(lists.not_to_ask, QStringList({"Beta", "Gamma"}));

    // These flags now index Alpha, Delta, "Beta ", so Alpha and "Beta " are appended after Beta
    // and Gamma.
    remove_the_cats(lists, {true, false, true});
    EXPECT_EQ(lists.to_ask, QStringList({"Delta"}));
    EXPECT_EQ(lists.not_to_ask, QStringList({"Beta", "Gamma", "Alpha", "Beta "}));

    // These flags index not_to_ask (Beta, Gamma, Alpha, "Beta "), so Gamma and "Beta " move.
    add_the_cats(lists, {false, true, false, true, true});  // a flag past the end is ignored
    EXPECT_EQ(lists.to_ask, QStringList({"Delta", "Gamma", "Beta "}));
    EXPECT_EQ(lists.not_to_ask, QStringList({"Beta", "Alpha"}));

    add_all_cats(lists);
    EXPECT_EQ(lists.to_ask, QStringList({"Delta", "Gamma", "Beta ", "Beta", "Alpha"}));
    EXPECT_TRUE(lists.not_to_ask.isEmpty());
    remove_all_cats(lists);
    EXPECT_TRUE(lists.to_ask.isEmpty());
    EXPECT_EQ(lists.not_to_ask.size(), 5);
}

TEST_F(CategoryLists, ChoiceMatchesTrimmedLowerCaseNamesAndClearsOnlyTheFirstFifty)
{
    // Gamma is preset as chosen to show it is cleared, and slot 77 is preset to show slots past
    // fifty are left alone.
    category_table.chosen[3] = -1;
    category_table.chosen[77] = -1;
    // Both entries are trimmed and compared without case, so " beta" marks slots 2 and 5 and
    // "DELTA" marks slot 4.
    choose_categories({" beta", "DELTA"});
    EXPECT_EQ(category_table.chosen[1], 0);
    EXPECT_EQ(category_table.chosen[2], -1);
    EXPECT_EQ(category_table.chosen[3], 0);
    EXPECT_EQ(category_table.chosen[4], -1);
    EXPECT_EQ(category_table.chosen[5], -1);  // "Beta " is the same name trimmed
    EXPECT_EQ(category_table.chosen[77], -1);
}

}  // namespace
