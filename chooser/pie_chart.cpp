#include "chooser/pie_chart.h"

#include "model/run_state.h"

#include "platform/file_writes.h"

namespace tamsel::finalscore {

namespace {

constexpr const char16_t* kPieColors[36] = {
    u"FF0000", u"008000", u"0000FF", u"FFFF00", u"800080", u"FF9900", u"808080", u"808000", u"000000",
    u"CC0066", u"C0C0C0", u"000080", u"800000", u"00FFFF", u"00FF00", u"008080", u"FF00FF", u"FFCCFF",
    u"66CCFF", u"CCFFCC", u"999966", u"FF9999", u"3399FF", u"336633", u"FFCC00", u"9966CC", u"CCCC99",
    u"006666", u"FFFF99", u"CC9999", u"663300", u"663366", u"FF6600", u"009999", u"6699CC", u"CC9966",
};

struct chart_category {
    QString name;
    int16 asked = 0;
    int16 right = 0;
};

}  // namespace

QString clean_chart_text(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("&"), QStringLiteral("and"));
    out.replace(QStringLiteral("%"), QStringLiteral("%25"));
    out.replace(QStringLiteral("'"), QStringLiteral(" "));
    return out;
}

void fill_pie_colors()
{
    for (int i = 0; i < 36; ++i)
        settings.pie_colors[i] = QString::fromUtf16(kPieColors[i]);
}

pie_chart draw_pie_chart(const QString& kind, const QString& data_folder)
{
    pie_chart chart;
    const int wrong = quiz_run.questions_to_ask - quiz_run.right_count;
    const int right = quiz_run.right_count;
    const bool has_categories = category_table.has_categories == -1;

    QList<chart_category> chosen;
    if (has_categories)
        for (int c = 1; c <= kMaxCategories; ++c)
            if (category_table.chosen[c] == -1)
                chosen.append({clean_chart_text(category_table.names[c]), category_table.asked_counts[c],
                               category_table.right_counts[c]});
    auto every_category = [] {
        QList<chart_category> all;
        for (int c = 1; c <= category_table.count && c <= kMaxCategories; ++c)
            all.append({clean_chart_text(category_table.names[c]), category_table.asked_counts[c],
                        category_table.right_counts[c]});
        return all;
    };
    const bool category_mode = category_table.category_mode == -1;
    qsizetype longest = 0;

    if (kind == u"categories") {
        if (!has_categories)
            return chart;
        chart.player = 1;
        chart.title = QStringLiteral("Categories");
        const QList<chart_category> shown = category_mode ? chosen : every_category();
        for (const auto& c : shown) {
            chart.slices.append({c.asked, c.name, {}});
            longest = qMax(longest, c.name.size());
        }
    } else if (kind == u"cat_result") {
        if (!has_categories)
            return chart;
        chart.player = 2;
        chart.title = QStringLiteral("Category Results");
        chart.slices.append({static_cast<int16>(wrong), QStringLiteral("Total Number Wrong"), {}});
        const QList<chart_category> shown = category_mode ? chosen : every_category();
        for (const auto& c : shown) {
            chart.slices.append({c.right, c.name, {}});
            longest = qMax(longest, c.name.size());
        }
    } else {
        chart.player = 0;
        chart.show_graphs_tab = true;
        chart.title = QStringLiteral("Final Results");
        if (wrong != 0) {
            chart.slices.append({static_cast<int16>(wrong), QStringLiteral("Incorrect"), {}});
            if (right != 0)
                chart.slices.append({static_cast<int16>(right), QStringLiteral("Correct"), {}});
        } else if (right != 0) {
            chart.slices.append({static_cast<int16>(right), QStringLiteral("Correct"), {}});
        }
    }

    fill_pie_colors();
    for (qsizetype k = 0; k < chart.slices.size(); ++k)
        chart.slices[k].color = k < 36 ? settings.pie_colors[k] : QString();
    if (wrong == 0 && chart.slices.size() >= 2)
        std::swap(chart.slices[0].color, chart.slices[1].color);
    else if (wrong == 0 && chart.slices.size() == 1)
        chart.slices[0].color = settings.pie_colors[1];

    bool all_zero = true;
    for (const auto& slice : chart.slices)
        if (slice.value != 0)
            all_zero = false;
    if (all_zero) {
        chart.option_visible = false;
        if (chart.player == 1)
            return chart;
    }

    chart.chart_data = QStringLiteral("<top><text>") + chart.title + QStringLiteral("</text></top>");
    for (const auto& slice : chart.slices)
        chart.chart_data += QStringLiteral("<pie color=\"") + slice.color + QStringLiteral("\"><value>")
                            + QString::number(slice.value) + QStringLiteral("</value><text>") + slice.label
                            + QStringLiteral("</text></pie>");
    const bool big = chart.slices.size() > 10 || longest > 19;
    chart.movie = data_folder + (big ? QStringLiteral("pieAn3d.swf") : QStringLiteral("pie_10.swf"));
    chart.flash_variables = QStringLiteral("BackgroundImage=graph_back.jpg&PieValues=<pieData>") + chart.chart_data
                            + QStringLiteral("</pieData>");
    chart.drawn = true;
    return chart;
}

step_result write_flash_variables(const QString& path, const QString& variables)
{
    return file_writes::write_whole(path, variables.toUtf8() + "\r\n").error;
}

}  // namespace tamsel::finalscore
