#include "chooser/pie_chart_view.h"

#include "platform/window_tools.h"
#include "platform/wrapping_label.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

namespace tamsel {

namespace {

// The least share of the pie whose slice holds its own label.
constexpr double kInsideLabelShare = 0.15;

// The chart's name for a screen reader before a chart with a title is shown.
constexpr auto kUntitledChartName = u"Score graph";

// The chart view paints the background picture, scaled to the whole view,
// under the chart (whose own background is switched off).
class background_chart_view final : public QChartView {
public:
    using QChartView::QChartView;
    void set_picture(const QPixmap& picture)
    {
        picture_ = picture;
        viewport()->update();
    }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override
    {
        QChartView::drawBackground(painter, rect);
        if (picture_.isNull())
            return;
        painter->save();
        painter->resetTransform();
        painter->drawPixmap(viewport()->rect(), picture_);
        painter->restore();
    }

private:
    QPixmap picture_;
};

bool is_big_chart(const QString& movie)
{
    return movie.endsWith(QStringLiteral("pieAn3d.swf"));
}

}  // namespace

pie_chart_player::pie_chart_player(QWidget* parent)
    : QWidget(parent), chart_(new QChart), series_(new QPieSeries)
{
    chart_->addSeries(series_);
    chart_->setBackgroundVisible(false);
    chart_->setPlotAreaBackgroundVisible(false);
    chart_->setAnimationOptions(QChart::SeriesAnimations);
    chart_->setAnimationDuration(600);
    QFont title = chart_->titleFont();
    title.setPointSizeF(14);
    title.setBold(true);
    chart_->setTitleFont(title);
    chart_->legend()->hide();

    auto* view = new background_chart_view(chart_, this);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setObjectName(QStringLiteral("chart_view"));
    view->setAccessibleName(QString::fromUtf16(kUntitledChartName));
    view_ = view;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    // The legend lies over the right part of the view, on its background.
    legend_ = new QScrollArea(this);
    legend_->setObjectName(QStringLiteral("chart_legend"));
    legend_->setFrameShape(QFrame::NoFrame);
    legend_->setWidgetResizable(true);
    legend_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    legend_->setAutoFillBackground(false);
    legend_->viewport()->setAutoFillBackground(false);
    auto* rows = new QWidget;
    legend_rows_ = new QVBoxLayout(rows);
    legend_rows_->setContentsMargins(4, 4, 4, 4);
    legend_rows_->setSpacing(6);
    legend_->setWidget(rows);
    // The scroll area fills the background of the widget it takes: the
    // legend stands on the chart's own background.
    rows->setAutoFillBackground(false);
    legend_->hide();
}

QList<QLabel*> pie_chart_player::legend_labels() const
{
    return legend_->widget()->findChildren<QLabel*>(QStringLiteral("legend_text"));
}

void pie_chart_player::fill_legend(const finalscore::pie_chart& chart)
{
    while (QLayoutItem* item = legend_rows_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* part = row->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item->widget();
        delete item;
    }
    for (const finalscore::pie_slice& s : chart.slices) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* swatch = new QLabel(legend_->widget());
        swatch->setObjectName(QStringLiteral("legend_colour"));
        swatch->setFixedSize(12, 12);
        const QColor color(QLatin1Char('#') + s.color);
        if (!s.color.isEmpty() && color.isValid())
            ui::fill_background(swatch, color);
        swatch->setFrameShape(QFrame::Box);
        auto* text = new ui::wrapping_label(legend_->widget());
        text->setObjectName(QStringLiteral("legend_text"));
        text->setText(shown_label(s));
        row->addWidget(swatch, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        legend_rows_->addLayout(row);
    }
    legend_rows_->addStretch(1);
}

QString pie_chart_player::shown_label(const finalscore::pie_slice& slice)
{
    QString label = slice.label;
    label.replace(QStringLiteral("%25"), QStringLiteral("%"));
    return label + QStringLiteral(": ") + QString::number(slice.value);
}

bool pie_chart_player::uses_legend() const
{
    return is_big_chart(movie_);
}

void pie_chart_player::play(const finalscore::pie_chart& chart)
{
    movie_ = chart.movie;
    flash_vars_ = chart.flash_variables;
    chart_->setAnimationOptions(QChart::SeriesAnimations);
    chart_->setTitle(chart.title);

    const bool legend = uses_legend();
    series_->clear();
    series_->setPieSize(legend ? 0.75 : 0.6);
    series_->setHorizontalPosition(legend ? 0.3 : 0.5);
    double total = 0;
    for (const finalscore::pie_slice& s : chart.slices)
        total += qMax(0, int(s.value));
    for (const finalscore::pie_slice& s : chart.slices) {
        auto* slice = new QPieSlice(shown_label(s), s.value);
        const QColor color(QLatin1Char('#') + s.color);
        if (!s.color.isEmpty() && color.isValid()) {
            slice->setColor(color);
            slice->setBorderColor(color.darker(130));
        }
        // A slice of no size would put its label on top of its neighbour's,
        // and its border would still draw a line from the centre: it draws
        // nothing. A slice that is the whole pie has no edges either; its
        // outline alone would draw a seam from the centre to its start.
        slice->setLabelVisible(!legend && s.value > 0);
        if (s.value <= 0 || s.value >= total)
            slice->setPen(Qt::NoPen);
        // A label sits inside its slice when the slice has room for it, in
        // black or white, whichever reads on the slice's colour. Only a thin
        // slice's label goes outside, on a leader line long enough to read
        // as a line and not as a mark after the text.
        if (total > 0 && s.value / total >= kInsideLabelShare) {
            slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            slice->setLabelColor(slice->color().lightnessF() > 0.55 ? Qt::black : Qt::white);
        } else {
            slice->setLabelPosition(QPieSlice::LabelOutside);
            slice->setLabelArmLengthFactor(0.35);
        }
        series_->append(slice);
    }
    if (legend)
        fill_legend(chart);
    // A screen reader reads the chart by its title, and its figures (each
    // slice's label with its count) as the chart's description: the drawn
    // pie gives it nothing to read.
    QStringList figures;
    for (const finalscore::pie_slice& s : chart.slices)
        figures << shown_label(s);
    view_->setAccessibleName(chart.title.isEmpty() ? QString::fromUtf16(kUntitledChartName) : chart.title);
    view_->setAccessibleDescription(figures.join(QStringLiteral(", ")));
    legend_->setVisible(legend);
    place_legend();
}

void pie_chart_player::place_legend()
{
    // The legend of a big chart takes the right part of the player, beside
    // the pie.
    if (legend_->isHidden())
        return;
    const QSizeF size(this->size());
    legend_->setGeometry(
        QRectF(size.width() * 0.56, size.height() * 0.14, size.width() * 0.42, size.height() * 0.8).toRect());
    legend_->raise();
}

void pie_chart_player::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place_legend();
}

void pie_chart_player::stop()
{
    chart_->setAnimationOptions(QChart::NoAnimation);
}

void pie_chart_player::set_background(const QString& picture_path)
{
    QPixmap picture;
    if (QFileInfo(picture_path).isFile())
        picture.load(picture_path);
    static_cast<background_chart_view*>(view_)->set_picture(picture);
}

}  // namespace tamsel
