#include "startup/ctooltip.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace tamsel {

namespace {

QColor from_rgb_value(std::int32_t value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QPixmap icon_picture(std::int32_t icon, const QWidget* widget)
{
    QStyle::StandardPixmap which;
    switch (icon) {
    case 1: which = QStyle::SP_MessageBoxInformation; break;
    case 2: which = QStyle::SP_MessageBoxWarning; break;
    case 3: which = QStyle::SP_MessageBoxCritical; break;
    default: return {};
    }
    return widget->style()->standardIcon(which, nullptr, widget).pixmap(16, 16);
}

constexpr int kStem = 10;  // height of the balloon's stem

}  // namespace

tooltip_window::tooltip_window(QWidget* tool, bool balloon, bool centered, int delay_ms,
                               int visible_ms)
    : QWidget(tool, Qt::ToolTip | Qt::FramelessWindowHint),
      tool_(tool),
      balloon_(balloon),
      centered_(centered),
      delay_ms_(delay_ms),
      visible_ms_(visible_ms),
      icon_label_(new QLabel(this)),
      title_label_(new QLabel(this)),
      text_label_(new QLabel(this)),
      delay_(new QTimer(this)),
      visible_(new QTimer(this)),
      back_(QApplication::palette().color(QPalette::ToolTipBase))
{
    setObjectName(QStringLiteral("tooltips_window"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window is opaque and cut to the balloon's shape by a mask: parts
    // left see-through would draw black on a desktop without a compositor.
    setAttribute(Qt::WA_TranslucentBackground, false);
    QFont title_font = title_label_->font();
    title_font.setBold(true);
    title_label_->setFont(title_font);
    title_label_->setTextFormat(Qt::PlainText);
    text_label_->setTextFormat(Qt::PlainText);
    text_label_->setWordWrap(true);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(icon_label_);
    heading->addWidget(title_label_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, balloon_ ? 8 + kStem : 6, 10, 8);
    layout->addLayout(heading);
    layout->addWidget(text_label_);
    icon_label_->hide();
    title_label_->hide();
    set_colors(0, 0);

    delay_->setSingleShot(true);
    delay_->setInterval(delay_ms_);
    connect(delay_, &QTimer::timeout, this, &tooltip_window::pop_up);
    visible_->setSingleShot(true);
    visible_->setInterval(visible_ms_);
    connect(visible_, &QTimer::timeout, this, &QWidget::hide);
    if (tool_)
        tool_->installEventFilter(this);
}

void tooltip_window::set_title(std::int32_t icon, const QString& title)
{
    icon_ = icon;
    const QPixmap picture = icon_picture(icon, this);
    icon_label_->setPixmap(picture);
    icon_label_->setVisible(!picture.isNull());
    title_label_->setText(title);
    title_label_->setVisible(!title.isEmpty());
    adjustSize();
}

void tooltip_window::set_text(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_label_->setText(shown);
    fit_text_width();
    adjustSize();
}

void tooltip_window::fit_text_width()
{
    // The text breaks where its own line breaks are: the label is as wide as
    // its longest line. Only a line wider than the screen wraps again.
    const QFontMetrics metrics(text_label_->font());
    int longest = 0;
    for (const QString& line : text_label_->text().split(QLatin1Char('\n')))
        longest = qMax(longest, metrics.horizontalAdvance(line));
    // Room for the rounding of glyph positions.
    longest += 2;
    const QScreen* screen = tool_ ? tool_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
        longest = qMin(longest, screen->availableGeometry().width() - margins.left() - margins.right());
    }
    text_label_->setFixedWidth(qMax(1, longest));
}

void tooltip_window::set_colors(std::int32_t fore, std::int32_t back)
{
    const QColor text = fore ? from_rgb_value(fore) : QApplication::palette().color(QPalette::ToolTipText);
    if (back)
        back_ = from_rgb_value(back);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, text);
    setPalette(colors);
    update();
}

QString tooltip_window::shown_title() const
{
    return title_label_->isVisibleTo(this) ? title_label_->text() : QString();
}

QString tooltip_window::shown_text() const
{
    return text_label_->text();
}

void tooltip_window::arm()
{
    visible_->stop();
    delay_->start();
}

void tooltip_window::pop_up()
{
    if (!tool_)
        return;
    adjustSize();
    QPoint at;
    if (centered_)
        at = tool_->mapToGlobal(QPoint(tool_->width() / 2 - width() / 2, tool_->height()));
    else
        at = QCursor::pos() + QPoint(-20, 16);
    if (const QScreen* screen = tool_->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - width())));
        at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() - height())));
    }
    move(at);
    show();
    raise();
    visible_->start();
}

bool tooltip_window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tool_) {
        switch (event->type()) {
        case QEvent::Enter: arm(); break;
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::MouseButtonPress:
            delay_->stop();
            hide();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QPainterPath tooltip_window::outline() const
{
    QPainterPath shape;
    const QRectF body = QRectF(rect()).adjusted(0, balloon_ ? kStem : 0, -1, -1);
    if (!balloon_) {
        shape.addRect(body);
        return shape;
    }
    shape.addRoundedRect(body, 8, 8);
    QPainterPath stem;
    const qreal x = centered_ ? width() / 2.0 : 20.0;
    stem.moveTo(x - 8, body.top() + 1);
    stem.lineTo(x, 0);
    stem.lineTo(x + 8, body.top() + 1);
    stem.closeSubpath();
    return shape.united(stem).simplified();
}

void tooltip_window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Everything outside the shape is cut away, so no corner is ever drawn
    // by the window system in a colour of its own. The region holds the
    // outline's own pixels as well.
    QPainterPath covered = outline();
    QPainterPathStroker widen;
    widen.setWidth(2);
    covered = covered.united(widen.createStroke(covered));
    setMask(QRegion(covered.toFillPolygon().toPolygon()).intersected(rect()));
}

void tooltip_window::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Opaque everywhere inside the mask: the back colour first, then the
    // shape's outline.
    p.fillRect(rect(), back_);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.setBrush(back_);
    p.drawPath(outline().translated(0.5, 0.5));
}

CTooltip::CTooltip() = default;

CTooltip::~CTooltip()
{
    Destroy();
}

void CTooltip::Create(QWidget* ParentHwnd)
{
    Destroy();
    parent_ = ParentHwnd;
    if (!ParentHwnd)
        return;
    window_ = new tooltip_window(ParentHwnd, Style_ == 1, Centered_ != 0, DelayTime_, VisibleTime_);
    window_->set_text(TipText_);
    if (!Title_.isEmpty() || Icon_ != 0)
        window_->set_title(Icon_, Title_);
    window_->set_colors(ForeColor_, BackColor_);
    window_->arm();
}

void CTooltip::send_title()
{
    if (window_ && !Title_.isEmpty() && Icon_ != 0)
        window_->set_title(Icon_, Title_);
}

void CTooltip::set_Icon(std::int32_t value)
{
    Icon_ = value;
    send_title();
}

void CTooltip::set_Title(const QString& value)
{
    Title_ = value;
    send_title();
}

void CTooltip::set_ForeColor(std::int32_t value)
{
    ForeColor_ = value;
    if (window_)
        window_->set_colors(ForeColor_, BackColor_);
}

void CTooltip::set_BackColor(std::int32_t value)
{
    BackColor_ = value;
    if (window_)
        window_->set_colors(ForeColor_, BackColor_);
}

void CTooltip::set_TipText(const QString& value)
{
    TipText_ = value;
    if (window_)
        window_->set_text(TipText_);
}

void CTooltip::Destroy()
{
    if (window_) {
        window_->hide();
        delete window_.data();
    }
    window_ = nullptr;
}

}  // namespace tamsel
