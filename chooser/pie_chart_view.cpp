#include "chooser/pie_chart_view.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QFileInfo>
#include <QLegend>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

namespace tamsel {

namespace {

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
    chart_->legend()->setAlignment(Qt::AlignLeft);
    chart_->legend()->hide();

    auto* view = new background_chart_view(chart_, this);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setObjectName(QStringLiteral("chart_view"));
    view_ = view;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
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
    for (const finalscore::pie_slice& s : chart.slices) {
        auto* slice = new QPieSlice(shown_label(s), s.value);
        const QColor color(QLatin1Char('#') + s.color);
        if (!s.color.isEmpty() && color.isValid()) {
            slice->setColor(color);
            slice->setBorderColor(color.darker(130));
        }
        // A slice of no size would put its label on top of its neighbour's.
        slice->setLabelVisible(!legend && s.value > 0);
        slice->setLabelPosition(QPieSlice::LabelOutside);
        slice->setLabelArmLengthFactor(0.12);
        series_->append(slice);
    }
    chart_->legend()->setVisible(legend);
    place_legend();
}

void pie_chart_player::place_legend()
{
    // The legend of a big chart takes the right half of the player, beside
    // the pie, so that long category names are not cut short.
    QLegend* legend = chart_->legend();
    if (!legend->isVisible())
        return;
    if (legend->isAttachedToChart())
        legend->detachFromChart();
    const QSizeF size = view_->size().isEmpty() ? QSizeF(this->size()) : QSizeF(view_->size());
    legend->setGeometry(QRectF(size.width() * 0.56, size.height() * 0.14, size.width() * 0.42, size.height() * 0.8));
    legend->update();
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
