#include "chooser/pie_chart.h"
#include "model/run_state.h"
#include "support/test_support.h"

using namespace tamsel;
using namespace tamsel::finalscore;

namespace {

class PieChart : public tamsel::testing::shared_state_test {
protected:
    void categories(int count)
    {
        category_table.has_categories = -1;
        category_table.count = static_cast<int16>(count);
        for (int c = 1; c <= count; ++c) {
            category_table.names[c] = QStringLiteral("Cat %1").arg(c);
            category_table.asked_counts[c] = static_cast<int16>(c);
            category_table.right_counts[c] = static_cast<int16>(c / 2);
        }
    }
    QString slices(const pie_chart& chart)
    {
        QStringList parts;
        for (const auto& s : chart.slices)
            parts << QStringLiteral("%1:%2:%3").arg(s.label).arg(s.value).arg(s.color);
        return parts.join(u'|');
    }
};

TEST_F(PieChart, OverallResults)
{
    quiz_run.questions_to_ask = 10;
    quiz_run.right_count = 7;
    pie_chart chart = draw_pie_chart(QStringLiteral("results"), QStringLiteral("/data/kv/"));
    EXPECT_TRUE(chart.drawn);
    EXPECT_EQ(slices(chart), QStringLiteral("Incorrect:3:FF0000|Correct:7:008000"));
    EXPECT_EQ(chart.movie, QStringLiteral("/data/kv/pie_10.swf"));
    EXPECT_EQ(chart.flash_variables,
              QStringLiteral("BackgroundImage=graph_back.jpg&PieValues=<pieData><top><text>Final Results</text></top>"
                             "<pie color=\"FF0000\"><value>3</value><text>Incorrect</text></pie>"
                             "<pie color=\"008000\"><value>7</value><text>Correct</text></pie></pieData>"));

    quiz_run.right_count = 10;
    EXPECT_EQ(slices(draw_pie_chart(QStringLiteral("results"), {})), QStringLiteral("Correct:10:008000"));
}

TEST_F(PieChart, CategoryChartsAndTheirMovies)
{
    quiz_run.questions_to_ask = 30;
    quiz_run.right_count = 20;
    categories(12);
    EXPECT_TRUE(draw_pie_chart(QStringLiteral("categories"), {}).movie.endsWith(QStringLiteral("pieAn3d.swf")));
    EXPECT_TRUE(draw_pie_chart(QStringLiteral("cat_result"), {}).movie.endsWith(QStringLiteral("pieAn3d.swf")));

    reset_shared_state();
    quiz_run.questions_to_ask = 30;
    quiz_run.right_count = 20;
    categories(10);
    const pie_chart asked = draw_pie_chart(QStringLiteral("categories"), {});
    EXPECT_EQ(asked.slices.size(), 10);
    EXPECT_TRUE(asked.movie.endsWith(QStringLiteral("pie_10.swf")));
    const pie_chart results = draw_pie_chart(QStringLiteral("cat_result"), {});
    EXPECT_EQ(results.slices.size(), 11);
    EXPECT_EQ(results.slices[0].label, QStringLiteral("Total Number Wrong"));
    EXPECT_EQ(results.slices[0].value, 10);
    EXPECT_EQ(results.slices[1].value, 0);  // Cat 1: 1 / 2
    EXPECT_TRUE(results.movie.endsWith(QStringLiteral("pieAn3d.swf")));

    category_table.names[1] = QStringLiteral("Twenty characters!!");
    category_table.names[1] += QLatin1Char('x');
    EXPECT_TRUE(draw_pie_chart(QStringLiteral("categories"), {}).movie.endsWith(QStringLiteral("pieAn3d.swf")));
}

TEST_F(PieChart, CategoryModeShowsTheChosenCategoriesOnly)
{
    quiz_run.questions_to_ask = 5;
    quiz_run.right_count = 5;
    categories(4);
    category_table.category_mode = -1;
    category_table.chosen[2] = -1;
    category_table.chosen[4] = -1;
    category_table.names[4] = QStringLiteral("Q&A 50% 'x'");
    const pie_chart chart = draw_pie_chart(QStringLiteral("categories"), {});
    EXPECT_EQ(slices(chart), QStringLiteral("Cat 2:2:008000|QandA 50%25  x :4:FF0000"));
}

TEST_F(PieChart, ColoursRunOutAfterThirtySix)
{
    quiz_run.questions_to_ask = 40;
    quiz_run.right_count = 1;
    categories(40);
    const pie_chart chart = draw_pie_chart(QStringLiteral("categories"), {});
    EXPECT_EQ(chart.slices[19].color, QStringLiteral("CCFFCC"));
    EXPECT_EQ(chart.slices[36].color, QString());
}

TEST_F(PieChart, NothingAsked)
{
    categories(3);
    for (int c = 1; c <= 3; ++c)
        category_table.asked_counts[c] = 0;
    const pie_chart asked = draw_pie_chart(QStringLiteral("categories"), {});
    EXPECT_FALSE(asked.drawn);
    EXPECT_FALSE(asked.option_visible);
    const pie_chart overall = draw_pie_chart(QStringLiteral("results"), {});
    EXPECT_TRUE(overall.drawn);
    EXPECT_FALSE(overall.option_visible);
    category_table.has_categories = 0;
    EXPECT_FALSE(draw_pie_chart(QStringLiteral("cat_result"), {}).drawn);
}

TEST_F(PieChart, FlashVariablesFile)
{
    tamsel::testing::work_folder work;
    ASSERT_FALSE(write_flash_variables(QStringLiteral("flashvariables.txt"), QStringLiteral("A=1&B=2")));
    EXPECT_EQ(work.read("flashvariables.txt"), "A=1&B=2\r\n");
}

}  // namespace
