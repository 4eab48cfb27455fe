#pragma once
// CTooltip: a tip window of our own for one parent window, whose whole area
// is the tool. While the mouse rests on the parent the tip shows after
// DelayTime milliseconds and goes after VisibleTime milliseconds. It can be a
// balloon with a title and a title icon, centred below the parent, in chosen
// colours. Colours are RGB values as 0x00BBGGRR; 0 is "not set" (black is
// never applied by Create).
//
// Style, Centered, VisibleTime and DelayTime take effect at the next Create.
// The Title and Icon setters change a live tip only when it has a title and
// an icon; Create shows the title when either is set.

#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

class QLabel;
class QTimer;

namespace tamsel {

// The tip window itself.
class tooltip_window final : public QWidget {
    Q_OBJECT
public:
    tooltip_window(QWidget* tool, bool balloon, bool centered, int delay_ms, int visible_ms);

    void set_title(std::int32_t icon, const QString& title);
    void set_text(const QString& text);
    void set_colors(std::int32_t fore, std::int32_t back);

    QString shown_title() const;
    QString shown_text() const;
    std::int32_t shown_icon() const { return icon_; }
    bool balloon() const { return balloon_; }
    bool centered() const { return centered_; }
    int delay_ms() const { return delay_ms_; }
    int visible_ms() const { return visible_ms_; }
    // Arms the delay: the tip shows after DelayTime (the mouse is on the tool).
    void arm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pop_up();
    // The label as wide as the text's longest line (at most the screen).
    void fit_text_width();
    // The tip's shape in the window's coordinates: a box, or a rounded
    // balloon with its stem at the top.
    QPainterPath outline() const;

    QPointer<QWidget> tool_;
    bool balloon_;
    bool centered_;
    int delay_ms_;
    int visible_ms_;
    std::int32_t icon_ = 0;
    QLabel* icon_label_;
    QLabel* title_label_;
    QLabel* text_label_;
    QTimer* delay_;
    QTimer* visible_;
    QColor back_;
};

class CTooltip final {
public:
    CTooltip();
    ~CTooltip();
    CTooltip(const CTooltip&) = delete;
    CTooltip& operator=(const CTooltip&) = delete;

    std::int32_t Style() const { return Style_; }
    void set_Style(std::int32_t value) { Style_ = value; }
    std::int16_t Centered() const { return Centered_; }
    void set_Centered(std::int16_t value) { Centered_ = value; }
    // Builds the tip for the parent (replacing a live one).
    void Create(QWidget* ParentHwnd);
    std::int32_t Icon() const { return Icon_; }
    void set_Icon(std::int32_t value);
    std::int32_t ForeColor() const { return ForeColor_; }
    void set_ForeColor(std::int32_t value);
    QString Title() const { return Title_; }
    void set_Title(const QString& value);
    std::int32_t BackColor() const { return BackColor_; }
    void set_BackColor(std::int32_t value);
    QString TipText() const { return TipText_; }
    void set_TipText(const QString& value);
    // Destroys the tip window; nothing when there is none.
    void Destroy();
    std::int32_t VisibleTime() const { return VisibleTime_; }
    void set_VisibleTime(std::int32_t value) { VisibleTime_ = value; }
    std::int32_t DelayTime() const { return DelayTime_; }
    void set_DelayTime(std::int32_t value) { DelayTime_ = value; }

    // The live tip window, nullptr when there is none.
    tooltip_window* tip_window() const { return window_.data(); }

private:
    void send_title();

    std::int32_t BackColor_ = 0;
    QString Title_;
    std::int32_t ForeColor_ = 0;
    std::int32_t Icon_ = 0;
    std::int16_t Centered_ = 0;
    std::int32_t Style_ = 0;
    QString TipText_;
    std::int32_t VisibleTime_ = 5000;
    std::int32_t DelayTime_ = 500;
    QPointer<tooltip_window> window_;
    QPointer<QWidget> parent_;
};

}  // namespace tamsel
