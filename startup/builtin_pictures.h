#pragma once
// The pictures built into the start-up windows (drawn, so none can go
// missing), and the picture button that shows them.

#include <QAbstractButton>
#include <QPixmap>
#include <QRect>
#include <QSize>

namespace tamsel::pictures {

QPixmap welcome_background(QSize size);
// Where the welcome background's pattern of answer marks lies (pen
// included): the window's texts keep clear of it.
QRect welcome_marks_area(QSize size);
QPixmap splash(QSize size);
QPixmap about_banner(QSize size);
// A button face: the caption on the maker's dark blue, or lit when pressed.
QPixmap button_face(const QString& caption, QSize size, bool pressed);
// The Vantry layout's picture buttons and background.
QPixmap vantry_face(const QString& caption, QSize size);
QPixmap vantry_background(QSize size);

// What a screen reader calls the logos the windows show: the program's and
// each partner's.
inline constexpr char16_t kProgramLogoName[] = u"Tamsel Practice Test logo";
inline constexpr char16_t kMerrowLogoName[] = u"Merrow logo";
inline constexpr char16_t kVantryLogoName[] = u"Vantry logo";

}  // namespace tamsel::pictures

namespace tamsel {

// A button that shows only a picture: its current picture, or its pressed
// picture while the mouse holds it down. Reports mouse moves over it, and
// the pointer's leaving it by any way: moved off, the button hidden (its
// window hidden or covered by the window it opened), or its window no longer
// active.
class picture_button final : public QAbstractButton {
    Q_OBJECT
public:
    explicit picture_button(QWidget* parent = nullptr);

    void set_picture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    void set_down_picture(const QPixmap& picture);
    const QPixmap& down_picture() const { return down_picture_; }
    QSize sizeHint() const override;

signals:
    void mouse_moved();
    void pointer_left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap picture_;
    QPixmap down_picture_;
};

}  // namespace tamsel
