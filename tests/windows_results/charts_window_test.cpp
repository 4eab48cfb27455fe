// The "Score Graphs" tab: the overall chart drawn when the tab is first
// opened, the category charts by their options, the chart variables file,
// banks without categories and runs of no question.

#include "banks/bank_registry.h"
#include "chooser/pie_chart_view.h"
#include "results_fixture.h"

#include <QAccessible>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QScrollArea>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace tamsel;
using tamsel::testing::results_test;

namespace {

// A pie slice as it is drawn, with its colour written as upper-case hex and no '#'; the defaulted
// == lets whole slice lists be compared.
struct shown_slice {
    QString label;
    qreal value;
    QString color;
    bool operator==(const shown_slice&) const = default;
};

// Lets gtest print slices readably in failure messages.
void PrintTo(const shown_slice& s, std::ostream* os)
{
    *os << s.label.toStdString() << " = " << s.value << " #" << s.color.toStdString();
}

std::vector<shown_slice> slices_of(const pie_chart_player* player)
{
    std::vector<shown_slice> out;
    for (QPieSlice* slice : player->series()->slices())
        out.push_back({slice->label(), slice->value(), slice->color().name().mid(1).toUpper()});
    return out;
}

class ChartsWindow : public results_test {
protected:
    // Which players show, as "0", "1", "2".
    static QString shown_players(const finalscore_window* w)
    {
        // Lists the indexes 0 to 2 of the players that are not hidden: only player 1 gives "1",
        // and none gives "".
        QString shown;
        for (int i = 0; i < 3; ++i)
            if (!w->ShockwaveFlash1[static_cast<size_t>(i)]->isHidden())
                shown += QString::number(i);
        return shown;
    }
};

TEST_F(ChartsWindow, OpeningTheGraphsTabDrawsTheOverallChart)
{
    // Ten answered questions with three wrong, matching the 3 and 7 in the slices below.
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    // No player shows until the graphs tab is opened.
    EXPECT_EQ(shown_players(w), QString());

    // Index 1 is the graphs tab; opening it shows and draws player 0 with option 0 checked.
    w->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(shown_players(w), QStringLiteral("0"));
    EXPECT_FALSE(w->Option1[0]->isHidden());
    EXPECT_TRUE(w->Option1[0]->isChecked());
    const pie_chart_player* player = w->ShockwaveFlash1[0];
    EXPECT_EQ(player->chart()->title(), QStringLiteral("Final Results"));
    // Incorrect comes first in red, then Correct in green, with each label carrying its count.
    EXPECT_EQ(slices_of(player), (std::vector<shown_slice>{{"Incorrect: 3", 3, "FF0000"}, {"Correct: 7", 7, "008000"}}));
    // A screen reader reads the drawn chart by its title, and its figures.
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(player->view());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->text(QAccessible::Name), QStringLiteral("Final Results"));
    EXPECT_EQ(chart->text(QAccessible::Description), QStringLiteral("Incorrect: 3, Correct: 7"));
    EXPECT_EQ(player->movie(), settings.data_folder + QStringLiteral("pie_10.swf"));
    EXPECT_FALSE(player->uses_legend());
    const QByteArray variables =
        "BackgroundImage=graph_back.jpg&PieValues=<pieData><top><text>Final Results</text></top>"
        "<pie color=\"FF0000\"><value>3</value><text>Incorrect</text></pie>"
        "<pie color=\"008000\"><value>7</value><text>Correct</text></pie></pieData>";
    EXPECT_EQ(player->flash_vars().toUtf8(), variables);
    // The file holds the same variables followed by "\r\n".
    EXPECT_EQ(world.work.read(QStringLiteral("flashvariables.txt")), variables + "\r\n");

    // Back to the report and once more to the graphs: drawn again.
    QFile::remove(QStringLiteral("flashvariables.txt"));
    // The file was removed just before, so its return proves that the second visit drew the chart
    // again.
    w->SSTab1->setCurrentIndex(0);
    w->SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(QFile::exists(QStringLiteral("flashvariables.txt")));
    EXPECT_EQ(shown_players(w), QStringLiteral("0"));
}

TEST_F(ChartsWindow, CategoryChartsByTheirOptions)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    w->SSTab1->setCurrentIndex(1);

    // Each option shows only its own player and leaves the graphs tab open.
    w->Option1[1]->click();
    EXPECT_EQ(shown_players(w), QStringLiteral("1"));
    EXPECT_TRUE(w->Option1[1]->isChecked());
    EXPECT_EQ(w->SSTab1->currentIndex(), 1);
    EXPECT_EQ(w->ShockwaveFlash1[1]->chart()->title(), QStringLiteral("Categories"));
    // These are asked counts per category: 3 + 4 + 3 = 10 questions.
    EXPECT_EQ(slices_of(w->ShockwaveFlash1[1]),
              (std::vector<shown_slice>{{"Alpha: 3", 3, "FF0000"}, {"Beta: 4", 4, "008000"}, {"Gamma: 3", 3, "0000FF"}}));

    w->Option1[2]->click();
    EXPECT_EQ(shown_players(w), QStringLiteral("2"));
    EXPECT_EQ(w->ShockwaveFlash1[2]->chart()->title(), QStringLiteral("Category Results"));
    // The wrong total comes first, then the right answers per category: 2 + 4 + 1 = 7, which with
    // the 3 wrong makes 10.
    EXPECT_EQ(slices_of(w->ShockwaveFlash1[2]),
              (std::vector<shown_slice>{{"Total Number Wrong: 3", 3, "FF0000"},
                                        {"Alpha: 2", 2, "008000"},
                                        {"Beta: 4", 4, "0000FF"},
                                        {"Gamma: 1", 1, "FFFF00"}}));
    EXPECT_TRUE(world.work.read(QStringLiteral("flashvariables.txt")).contains("<top><text>Category Results</text></top>"));

    w->Option1[0]->click();
    EXPECT_EQ(shown_players(w), QStringLiteral("0"));

    // Quit hides and stops every player.
    w->Command1->click();
    // Command1 unloads the results window.
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("finalscore")));
}

TEST_F(ChartsWindow, PerfectRunIsOneGreenSliceAndSwapsTheCategoryColours)
{
    answered_run({1, 2, 3}, {1, 1, 1});
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    w->SSTab1->setCurrentIndex(1);
    // With nothing wrong the overall chart has a single Correct slice.
    EXPECT_EQ(slices_of(w->ShockwaveFlash1[0]), (std::vector<shown_slice>{{"Correct: 3", 3, "008000"}}));
    w->Option1[1]->click();
    // Alpha takes green and Beta red here, the reverse of the run with three wrong.
    EXPECT_EQ(slices_of(w->ShockwaveFlash1[1]),
              (std::vector<shown_slice>{{"Alpha: 1", 1, "008000"}, {"Beta: 1", 1, "FF0000"}, {"Gamma: 1", 1, "0000FF"}}));
}

// A slice of no size draws nothing: the slice that is the whole pie shows
// no seam from 12 o'clock to the centre, whichever end the empty one takes.
TEST_F(ChartsWindow, AnEmptySliceLeavesNoSeamInTheWholeSlice)
{
    struct row {
        const char* name;
        QList<finalscore::pie_slice> slices;
    };
    // A zero slice before the whole one, a zero slice after it, and a single slice on its own.
    const row rows[] = {
        {"empty first", {{0, "Correct", "008000"}, {12, "Incorrect", "FF0000"}}},
        {"empty last", {{12, "Incorrect", "FF0000"}, {0, "Correct", "008000"}}},
        {"alone", {{3, "Correct", "008000"}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        pie_chart_player player;
        // The player is given a size and shown so that it lays out and paints before the grab.
        player.resize(400, 300);
        player.show();
        finalscore::pie_chart chart;
        chart.drawn = true;
        chart.title = QStringLiteral("Final Results");
        chart.slices = r.slices;
        player.play(chart);
        // Events are processed for 900 ms so the chart is fully drawn before it is grabbed.
        tamsel::testing::process_events_for(900);
        auto* view = player.findChild<QChartView*>(QStringLiteral("chart_view"));
        ASSERT_NE(view, nullptr);
        const QImage shot = view->viewport()->grab().toImage();
        const QRectF area = player.chart()->plotArea();
        // The pie's radius is half of the plot area's smaller side times pieSize: a 300 by 200
        // area with pieSize 0.7 gives 70.
        const qreal radius = qMin(area.width(), area.height()) * player.series()->pieSize() / 2;
        // The plot area's centre is mapped from chart coordinates through the scene into viewport
        // pixels, where the grab was taken.
        const QPoint centre = view->mapFromScene(player.chart()->mapToScene(area.center()));
        // Along the radius to 12 o'clock, every pixel has the colour of the
        // fill a few pixels to its side.
        int seam = 0;
        // Only 20% to 80% of the radius is scanned, keeping clear of the centre and the rim:
        // radius 70 gives rows 14 to 55.
        for (int up = int(radius * 0.2); up < int(radius * 0.8); ++up) {
            // The reference colour is taken 6 pixels right of the 12 o'clock line, inside the
            // fill.
            const QColor fill = shot.pixelColor(centre.x() + 6, centre.y() - up);
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor at = shot.pixelColor(centre.x() + dx, centre.y() - up);
                // Three pixels are checked per row; a summed channel difference over 24 from the
                // fill counts as part of a seam.
                if (qAbs(at.red() - fill.red()) + qAbs(at.green() - fill.green()) + qAbs(at.blue() - fill.blue()) > 24)
                    ++seam;
            }
        }
        EXPECT_EQ(seam, 0);
    }
}

TEST_F(ChartsWindow, ManySlicesOrLongLabelsUseTheLegendAndCleanedLabels)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    // This name holds '&', '%' and an apostrophe, which the chart has to clean.
    category_table.names[1] = QStringLiteral("R&D at 100% - Bob's");
    // Naming categories 4 to 12 and setting the count to 12 makes twelve slices, enough for the
    // legend.
    for (int c = 4; c <= 12; ++c)
        category_table.names[c] = QStringLiteral("Category %1").arg(c);
    category_table.count = 12;
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    w->SSTab1->setCurrentIndex(1);
    w->Option1[1]->click();
    const pie_chart_player* player = w->ShockwaveFlash1[1];
    // With this many slices the player switches to a different movie and to the legend.
    EXPECT_EQ(player->movie(), settings.data_folder + QStringLiteral("pieAn3d.swf"));
    EXPECT_TRUE(player->uses_legend());
    EXPECT_FALSE(player->legend()->isHidden());
    EXPECT_EQ(player->legend_labels().size(), 12);
    ASSERT_TRUE(player->legend()->widget());
    EXPECT_FALSE(player->legend()->widget()->autoFillBackground()) << "the legend stands on the chart's background";
    ASSERT_EQ(player->series()->count(), 12);
    // The variables carry the "%" as "%25"; the chart shows it as it was.
    EXPECT_TRUE(player->flash_vars().contains(QStringLiteral("<text>RandD at 100%25 - Bob s</text>")));
    // The chart label shows '&' as "and", the apostrophe as a space and '%' as it is, followed by
    // the count.
    EXPECT_EQ(player->series()->slices()[0]->label(), QStringLiteral("RandD at 100% - Bob s: 3"));
}

TEST_F(ChartsWindow, BankWithoutCategoriesHasOnlyTheOverallChart)
{
    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    // Categories are turned off after the run is answered and before the results window opens.
    category_table.has_categories = 0;
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->list_cat->isHidden());
    EXPECT_TRUE(w->category_result_texts().isEmpty());
    EXPECT_TRUE(w->Option1[1]->isHidden());
    EXPECT_TRUE(w->Option1[2]->isHidden());
    w->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(shown_players(w), QStringLiteral("0"));
    // Choosing a category chart that is not offered hides every player, and the option stays
    // hidden.
    w->Option1_Click(1);
    EXPECT_EQ(shown_players(w), QString());
    EXPECT_TRUE(w->Option1[1]->isHidden());
    const QString report = QStringLiteral("history.90013.STUDENT.htm");
    program.student_name = QStringLiteral("STUDENT");
    w->save_history();
    // The saved history has no table when the bank has no categories.
    EXPECT_FALSE(world.work.read(report).contains("<table"));
}

TEST_F(ChartsWindow, RunOfNoQuestionsDrawsAnEmptyOverallChart)
{
    // A run that asked nothing.
    answered_run({}, {});
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    // Nothing was asked in any category: no category chart to offer.
    EXPECT_TRUE(w->Option1[1]->isHidden());
    w->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(shown_players(w), QStringLiteral("0"));
    // The overall chart is shown but holds no slices, and its own option is hidden.
    EXPECT_EQ(w->ShockwaveFlash1[0]->series()->count(), 0);
    EXPECT_TRUE(w->Option1[0]->isHidden());
    // Option 1 hides every player, while option 2 still shows player 2 even though its option is
    // hidden.
    w->Option1_Click(1);
    EXPECT_EQ(shown_players(w), QString());
    w->Option1_Click(2);
    EXPECT_EQ(shown_players(w), QStringLiteral("2"));
    EXPECT_TRUE(w->Option1[2]->isHidden());
}

TEST_F(ChartsWindow, LegendsShowWholeNamesWithTheirCountsAndEmptySlicesDrawNothing)
{
    // The category names of the bank with the longest ones, and one of 150
    // characters.
    const banks::bank_module* bank = banks::find_bank(u"HP_NNM_I_1");
    ASSERT_NE(bank, nullptr);
    ASSERT_FALSE(bank->load_test_bank().has_value());
    QStringList names;
    for (int c = 1; c <= category_table.count; ++c)
        names << category_table.names[c];
    QString very_long;
    while (very_long.size() < 150)
        very_long += QStringLiteral("Configuring & Maintaining ");
    very_long.truncate(150);
    // The list counts from 0, so names[1] is category 2.
    names[1] = very_long;

    answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
    for (qsizetype i = 0; i < names.size(); ++i)
        category_table.names[i + 1] = names[i];
    category_table.count = static_cast<int16>(names.size());
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    w->SSTab1->setCurrentIndex(1);

    struct chart_case {
        int option;
        bool with_wrong_total;
    };
    // Option 1 lists asked counts; option 2 lists the wrong total first, then right counts.
    for (const chart_case c : {chart_case{1, false}, chart_case{2, true}}) {
        SCOPED_TRACE(c.option);
        w->Option1[static_cast<size_t>(c.option)]->click();
        const pie_chart_player* player = w->ShockwaveFlash1[static_cast<size_t>(c.option)];
        ASSERT_TRUE(player->uses_legend());
        ASSERT_TRUE(player->legend()->isVisible());
        QStringList expected;
        if (c.with_wrong_total)
            expected << QStringLiteral("Total Number Wrong: 3");
        for (qsizetype i = 0; i < names.size(); ++i) {
            // The tables count from 1, hence i + 1.
            const int16 count = c.with_wrong_total ? category_table.right_counts[i + 1]
                                                   : category_table.asked_counts[i + 1];
            // The expected names replace '&' with "and", as the chart labels do.
            const QString name = QString(names[i]).replace(QLatin1Char('&'), QStringLiteral("and"));
            expected << name + QStringLiteral(": ") + QString::number(count);
        }
        QStringList shown;
        for (const QLabel* label : player->legend_labels()) {
            shown << label->text();
            // Readable whole: as wide as the legend at most, high enough for
            // all its lines.
            EXPECT_EQ(tamsel::testing::unreadable_text(label), QString()) << label->text().toStdString();
            // Each label must be readable whole and must end within the legend's viewport width.
            EXPECT_LE(label->geometry().right(), player->legend()->viewport()->width());
        }
        EXPECT_EQ(shown, expected);

        // Categories of this run with nothing to show draw no line.
        int empty = 0;
        for (const QPieSlice* slice : player->series()->slices()) {
            if (slice->value() == 0) {
                ++empty;
                EXPECT_EQ(slice->pen().style(), Qt::NoPen) << slice->label().toStdString();
            } else {
                EXPECT_NE(slice->pen().style(), Qt::NoPen) << slice->label().toStdString();
            }
        }
        EXPECT_GT(empty, 0);
    }
}

}  // namespace
