#include "platform/wrapping_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace tamsel::ui {

namespace {

// Lays the text out in lines of the width, one line spacing of the font
// apart; returns the number of lines.
int lay_out(QTextLayout& layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal spacing = QFontMetricsF(layout.font()).lineSpacing();
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, lines * spacing));
        ++lines;
    }
    layout.endLayout();
    return lines;
}

QString layout_text(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return shown;
}

}  // namespace

wrapping_label::wrapping_label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    design_font_ = font();
}

int wrapping_label::text_height(const QString& text, const QFont& font, int width)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(layout_text(text), font);
    const int lines = lay_out(layout, width);
    return static_cast<int>(std::ceil(lines * QFontMetricsF(font).lineSpacing()));
}

void wrapping_label::show_text(const QString& text)
{
    setText(text);
    fit();
}

void wrapping_label::set_smallest_point_size(qreal points)
{
    smallest_points_ = points;
    fit();
}

void wrapping_label::set_design_font(const QFont& font)
{
    design_font_ = font;
    setFont(font);
    fit();
}

void wrapping_label::fit()
{
    if (smallest_points_ <= 0 || design_font_.pointSizeF() <= 0)
        return;
    const QRect room = contentsRect();
    QFont candidate = design_font_;
    qreal points = design_font_.pointSizeF();
    while (points > smallest_points_ && text_height(text(), candidate, room.width()) > room.height()) {
        points = qMax(smallest_points_, points - 0.5);
        candidate.setPointSizeF(points);
    }
    if (candidate != font())
        setFont(candidate);
    update();
}

int wrapping_label::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const int lines = qMax(text_height(text(), font(), inner), QFontMetrics(font()).height());
    return lines + margins.top() + margins.bottom();
}

QSize wrapping_label::sizeHint() const
{
    const int width = qMax(QLabel::sizeHint().width(), 80);
    return QSize(width, heightForWidth(width));
}

QSize wrapping_label::minimumSizeHint() const
{
    // Any width serves: the text wraps, inside words when it must.
    return QSize(QFontMetrics(font()).averageCharWidth() * 4, QFontMetrics(font()).height());
}

void wrapping_label::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void wrapping_label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect room = contentsRect();
    QTextLayout layout(layout_text(text()), font());
    const int lines = lay_out(layout, room.width());
    const qreal height = lines * QFontMetricsF(font()).lineSpacing();
    qreal top = room.top();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & Qt::AlignVCenter)
        top += (room.height() - height) / 2;
    else if (align & Qt::AlignBottom)
        top += room.height() - height;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        qreal left = room.left();
        if (align & Qt::AlignHCenter)
            left += (room.width() - line.naturalTextWidth()) / 2;
        else if (align & Qt::AlignRight)
            left += room.width() - line.naturalTextWidth();
        line.draw(&painter, QPointF(left, top));
    }
}

}  // namespace tamsel::ui
