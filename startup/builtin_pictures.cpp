#include "startup/builtin_pictures.h"

#include "platform/window_tools.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tamsel::pictures {

namespace {

const QColor kNavy(4, 0, 89);
const QColor kSky(214, 226, 240);

QFont bold_font(int pixel_size)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(pixel_size);
    font.setBold(true);
    return font;
}

void draw_wordmark(QPainter& p, const QRect& area, int pixel_size)
{
    p.setPen(Qt::white);
    p.setFont(bold_font(pixel_size));
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tamsel"));
    const int width = p.fontMetrics().horizontalAdvance(QStringLiteral("Tamsel "));
    QFont light = bold_font(pixel_size * 2 / 3);
    light.setBold(false);
    p.setFont(light);
    p.setPen(QColor(255, 204, 0));
    p.drawText(area.adjusted(width, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Practice Test"));
}

// The welcome background's answer marks: four boxes, stepping down and to
// the right from 150 pixels before the right edge.
constexpr int kMarks = 4;
constexpr int kMarkSize = 36;
constexpr int kMarkPen = 3;
constexpr QPoint kMarkStep(8, 52);

int welcome_band(QSize size)
{
    return size.height() * 22 / 100;
}

}  // namespace

QRect welcome_marks_area(QSize size)
{
    const QPoint first(size.width() - 150, welcome_band(size) + 60);
    const QPoint last = first + (kMarks - 1) * kMarkStep + QPoint(kMarkSize, kMarkSize);
    return QRect(first, last).adjusted(-kMarkPen, -kMarkPen, kMarkPen, kMarkPen);
}

QPixmap welcome_background(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, Qt::white);
    body.setColorAt(1, kSky);
    p.fillRect(pixmap.rect(), body);
    // The dark band at the top carries the wordmark (and a partner greeting).
    const int band = welcome_band(size);
    QLinearGradient top(0, 0, size.width(), 0);
    top.setColorAt(0, kNavy);
    top.setColorAt(1, QColor(40, 60, 150));
    p.fillRect(QRect(0, 0, size.width(), band), top);
    p.fillRect(QRect(0, band, size.width(), 4), QColor(255, 204, 0));
    draw_wordmark(p, QRect(24, 8, size.width() - 48, band / 2), band / 3);
    // A quiet pattern of answer marks on the right.
    p.setPen(QPen(QColor(4, 0, 89, 28), kMarkPen));
    const QPoint first = welcome_marks_area(size).topLeft() + QPoint(kMarkPen, kMarkPen);
    for (int k = 0; k < kMarks; ++k) {
        const QRect box(first.x() + k * kMarkStep.x(), first.y() + k * kMarkStep.y(), kMarkSize, kMarkSize);
        p.drawRoundedRect(box, 6, 6);
        if (k % 2 == 0) {
            QPainterPath tick;
            tick.moveTo(box.left() + 8, box.center().y());
            tick.lineTo(box.center().x(), box.bottom() - 8);
            tick.lineTo(box.right() - 6, box.top() + 6);
            p.drawPath(tick);
        }
    }
    return pixmap;
}

QPixmap splash(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, size.width(), size.height());
    back.setColorAt(0, kNavy);
    back.setColorAt(1, QColor(30, 70, 160));
    p.fillRect(pixmap.rect(), back);
    p.setPen(QPen(QColor(255, 204, 0), 3));
    p.drawRect(pixmap.rect().adjusted(1, 1, -2, -2));
    draw_wordmark(p, QRect(24, 40, size.width() - 30, 50), 30);
    p.setPen(Qt::white);
    p.setFont(bold_font(16));
    // "Loading" ends where the splash label's dots begin.
    p.drawText(QRect(0, 130, 214, 29), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Loading"));
    QFont small = bold_font(11);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(0, size.height() - 40, size.width(), 20), Qt::AlignCenter,
               QStringLiteral("Certification practice for IT professionals"));
    return pixmap;
}

QPixmap about_banner(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, size.height());
    back.setColorAt(0, kNavy);
    back.setColorAt(1, QColor(40, 60, 150));
    p.fillRect(pixmap.rect(), back);
    draw_wordmark(p, QRect(16, 10, size.width() - 20, size.height() / 2), 26);
    p.setPen(Qt::white);
    QFont edition = bold_font(13);
    edition.setBold(false);
    p.setFont(edition);
    p.drawText(QRect(16, size.height() / 2, size.width() - 20, size.height() / 2 - 8),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("HP certification edition (kv)"));
    return pixmap;
}

QPixmap button_face(const QString& caption, QSize size, bool pressed)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(pixmap.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient face(0, 0, 0, size.height());
    face.setColorAt(0, pressed ? QColor(60, 90, 190) : QColor(30, 30, 130));
    face.setColorAt(1, pressed ? QColor(20, 40, 140) : kNavy);
    p.setBrush(face);
    p.setPen(QPen(pressed ? QColor(255, 204, 0) : QColor(120, 130, 200), 2));
    p.drawRoundedRect(box, 8, 8);
    p.setPen(pressed ? QColor(255, 204, 0) : Qt::white);
    p.setFont(bold_font(size.height() * 2 / 5));
    p.drawText(pixmap.rect(), Qt::AlignCenter, caption);
    return pixmap;
}

QPixmap vantry_face(const QString& caption, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(255, 204, 0));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(235, 163, 83));
    p.setPen(QPen(QColor(90, 50, 0), 2));
    p.drawRoundedRect(QRectF(pixmap.rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    p.setPen(QColor(60, 30, 0));
    p.setFont(bold_font(size.height() * 2 / 5));
    p.drawText(pixmap.rect(), Qt::AlignCenter, caption);
    return pixmap;
}

QPixmap vantry_background(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(255, 204, 0));
    return pixmap;
}

}  // namespace tamsel::pictures

namespace tamsel {

picture_button::picture_button(QWidget* parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

void picture_button::set_picture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void picture_button::set_down_picture(const QPixmap& picture)
{
    down_picture_ = picture;
    update();
}

QSize picture_button::sizeHint() const
{
    return picture_.isNull() ? QSize(80, 30) : picture_.size();
}

void picture_button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& shown = isDown() && !down_picture_.isNull() ? down_picture_ : picture_;
    if (!shown.isNull())
        p.drawPixmap(rect(), shown);
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 204, 0), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void picture_button::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused picture button, as it does a push button.
    if (ui::is_plain_enter(*event)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void picture_button::mouseMoveEvent(QMouseEvent* event)
{
    emit mouse_moved();
    QAbstractButton::mouseMoveEvent(event);
}

void picture_button::leaveEvent(QEvent* event)
{
    emit pointer_left();
    QAbstractButton::leaveEvent(event);
}

void picture_button::hideEvent(QHideEvent* event)
{
    emit pointer_left();
    QAbstractButton::hideEvent(event);
}

void picture_button::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        emit pointer_left();
    QAbstractButton::changeEvent(event);
}

}  // namespace tamsel
