#pragma once
// The results window's three pie charts as data: slices with values,
// labels and colours, the title, the chart file that would draw it and the
// chart variables, which are also written to "flashvariables.txt".

#include "model/question_record.h"
#include "platform/error_log.h"

#include <QList>
#include <QString>

namespace tamsel::finalscore {

struct pie_slice {
    int16 value = 0;
    QString label;
    QString color;  // RRGGBB, empty past the 36 colours
};

struct pie_chart {
    bool drawn = false;       // false: no chart (bank without categories, or nothing asked)
    int player = 0;           // 0 results, 1 categories, 2 category results
    bool option_visible = true;  // the chart's option button after the drawing
    bool show_graphs_tab = false;
    QString title;
    QList<pie_slice> slices;
    QString movie;            // data folder + "pie_10.swf" or "pieAn3d.swf"
    QString chart_data;       // the XML of the slices
    QString flash_variables;  // "BackgroundImage=graph_back.jpg&PieValues=<pieData>...</pieData>"
};

// "&" -> "and", "%" -> "%25", "'" -> " ".
QString clean_chart_text(const QString& text);
// The 36 slice colours into settings.pie_colors.
void fill_pie_colors();

// kind: "results", "categories" or "cat_result".
pie_chart draw_pie_chart(const QString& kind, const QString& data_folder);

// Writes the variables as one line (file replaced).
step_result write_flash_variables(const QString& path, const QString& variables);

}  // namespace tamsel::finalscore
