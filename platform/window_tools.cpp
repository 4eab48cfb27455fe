#include "platform/window_tools.h"

#include <QPalette>
#include <QWidget>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QWidget>

namespace tamsel::ui {

int close_windows_titled(const QString& filter)
{
    if (filter.isEmpty())
        return 0;
    // Closing a window may close or create others: work on a guarded copy.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    int asked = 0;
    for (const auto& w : windows) {
        if (!w || !w->windowTitle().contains(filter, Qt::CaseSensitive))
            continue;
        ++asked;
        w->close();
    }
    return asked;
}

QString widest_list_text(const QStringList& items)
{
    qsizetype best = 0;
    for (qsizetype i = 1; i < items.size(); ++i)
        if (items[i].size() > items[best].size())
            best = i;
    return (items.isEmpty() ? QString() : items[best]) + QLatin1Char(' ');
}

int fit_list_width(QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i)->text());
    const int width = QFontMetrics(list.font()).horizontalAdvance(widest_list_text(items));
    // The view scrolls to its widest item by itself; the extent is kept on
    // the list so that a caller (and a test) can read what was measured.
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list.setProperty("horizontal_extent", width);
    return width;
}

void install_font_substitutes()
{
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                           QStringLiteral("Nimbus Sans"), QStringLiteral("Arial"),
                           QStringLiteral("DejaVu Sans")};
    const QStringList mono{QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                           QStringLiteral("Nimbus Mono PS"), QStringLiteral("DejaVu Sans Mono")};
    for (const char* family : {"Tahoma", "MS Sans Serif", "Small Fonts"})
        QFont::insertSubstitutions(QString::fromLatin1(family), sans);
    QFont::insertSubstitutions(QStringLiteral("Courier New"), mono);
}

QFont design_font(const QString& family, qreal points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void fill_background(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

namespace {

bool takes_focus(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

// The push button that counts as the window's own: inside it, and not
// inside another window of the program placed within it (a child window in
// the frame's sub-window, which is no window of its own to Qt).
bool belongs_to(const QWidget* window, const QWidget* widget)
{
    if (!widget || !window->isAncestorOf(widget) || widget->window() != window->window())
        return false;
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(up))
            return false;
    return true;
}

bool can_press(const QPushButton* button)
{
    return button && button->isVisible() && button->isEnabled();
}

}  // namespace

void make_first_line_current(QListWidget& list)
{
    if (list.count() > 0)
        list.setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

bool is_plain_enter(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !key.isAutoRepeat()
           && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool press_for_enter(QWidget* window, const QKeyEvent& key)
{
    if (!window || !is_plain_enter(key))
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (auto* focused = qobject_cast<QPushButton*>(focus); focused && belongs_to(window, focused)) {
        if (!can_press(focused))
            return false;
        focused->click();
        return true;
    }
    QPushButton* default_button = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isDefault() && can_press(button) && belongs_to(window, button)) {
            default_button = button;
            break;
        }
    }
    if (!default_button)
        return false;
    const QPointer<QPushButton> pressed(default_button);
    if (focus && focus != default_button && QApplication::activeWindow() == window->window()
        && default_button->focusPolicy() != Qt::NoFocus) {
        default_button->setFocus(Qt::OtherFocusReason);
        // A control that checked its input and refused to let go (it took
        // the focus back, or a box about it came up).
        if (!pressed || QApplication::focusWidget() != pressed.data())
            return true;
    }
    if (can_press(pressed))
        pressed->click();
    return true;
}

bool press_for_escape(QPushButton* cancel, const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Escape || key.isAutoRepeat() || key.modifiers() != Qt::NoModifier
        || !can_press(cancel))
        return false;
    cancel->click();
    return true;
}

bool focus_in_window(QWidget* window, QWidget* focus)
{
    if (!window || !window->isVisible())
        return false;
    QWidget* target = focus && (focus == window || window->isAncestorOf(focus)) && takes_focus(focus) ? focus : nullptr;
    for (QWidget* w = window->nextInFocusChain(); !target && w && w != window; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && takes_focus(w) && (w->focusPolicy() & Qt::TabFocus))
            target = w;
    (target ? target : window)->setFocus(Qt::OtherFocusReason);
    return true;
}

QPoint place_clear_of(const QRect& screen, const QRect& keep, const QSize& size, QPoint fallback)
{
    auto onto_screen = [&](QPoint at) {
        at.setX(qMax(screen.left(), qMin(at.x(), screen.right() + 1 - size.width())));
        at.setY(qMax(screen.top(), qMin(at.y(), screen.bottom() + 1 - size.height())));
        return at;
    };
    const int centre_x = keep.center().x() - size.width() / 2;
    const int centre_y = keep.center().y() - size.height() / 2;
    const QPoint candidates[] = {
        {centre_x, keep.bottom() + 1},
        {centre_x, keep.top() - size.height()},
        {keep.right() + 1, centre_y},
        {keep.left() - size.width(), centre_y},
    };
    for (QPoint at : candidates) {
        at = onto_screen(at);
        const QRect place(at, size);
        if (screen.contains(place) && !place.intersects(keep))
            return at;
    }
    return onto_screen(fallback);
}

namespace {

// A window that is on the screen: shown, and not one that is kept off the
// screen (the browser engine's warm-up draws its view in such a window).
// Qt counts those as visible; the keyboard must never be given to one.
bool on_screen(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return false;
    const QWidget* top = widget->window();
    return !widget->testAttribute(Qt::WA_DontShowOnScreen) && !top->testAttribute(Qt::WA_DontShowOnScreen);
}

// Where the last box or dialog gave the keyboard back. A box that opens
// right after another one closed may find no window active: the window
// system tells of the activation later, on a desktop without a window
// manager perhaps never. That box belongs to the same chain and gives the
// keyboard back to where the chain began.
struct given_back {
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
};

given_back& last_given_back()
{
    static given_back place;
    return place;
}

}  // namespace

keyboard_place keyboard_place::current()
{
    keyboard_place place;
    QWidget* active = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    if (on_screen(active)) {
        place.window_ = active;
        place.focus_ = focus && focus->window() == active->window() ? focus : active->focusWidget();
        return place;
    }
    // No window on the screen has the keyboard: a box that has just closed
    // may still count as the active one, or none does.
    const given_back& last = last_given_back();
    if (on_screen(last.window)) {
        place.window_ = last.window;
        place.focus_ = last.focus ? last.focus.data() : last.window->focusWidget();
        return place;
    }
    if (focus && on_screen(focus->window())) {
        place.window_ = focus->window();
        place.focus_ = focus;
        return place;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (on_screen(w) && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)) {
            place.window_ = w;
            place.focus_ = w->focusWidget();
            break;
        }
    }
    return place;
}

void keyboard_place::restore(const QWidget* closing) const
{
    QPointer<QWidget> window = window_;
    QPointer<QWidget> focus = focus_;
    if (!on_screen(window)) {
        // The place this box was opened from (an earlier box of the chain)
        // is gone: the keyboard goes back to where the chain began.
        const given_back& last = last_given_back();
        if (!on_screen(last.window) || last.window == closing)
            return;
        window = last.window;
        focus = last.focus;
    }
    // A window that the user made active meanwhile keeps the keyboard.
    QWidget* top = window->window();
    QWidget* active = QApplication::activeWindow();
    if (on_screen(active) && active != top && active != closing)
        return;
    if (active != top)
        top->activateWindow();
    QWidget* now = window->focusWidget();
    focus_in_window(window, focus && takes_focus(focus) ? focus.data() : now);
    given_back& remembered = last_given_back();
    remembered.window = window;
    remembered.focus = window->focusWidget();
}

int exec_giving_keyboard_back(QDialog& dialog)
{
    const keyboard_place opened_from = keyboard_place::current();
    const int result = dialog.exec();
    dialog.hide();
    opened_from.restore(&dialog);
    return result;
}

namespace {

class check_then_focus final : public QObject {
public:
    explicit check_then_focus(QAbstractButton* option) : QObject(option) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return QObject::eventFilter(watched, event);
        auto* option = static_cast<QAbstractButton*>(watched);
        if (!option->isEnabled() || !option->isVisible())
            return QObject::eventFilter(watched, event);
        QPointer<QAbstractButton> alive(option);
        option->click();
        if (alive)
            alive->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
};

}  // namespace

void check_before_focus_on_mnemonic(QAbstractButton* option)
{
    if (option)
        option->installEventFilter(new check_then_focus(option));
}

namespace {

// An option that can take the keyboard where its group stands.
bool can_take_keyboard(const QAbstractButton* option)
{
    return option->isEnabled() && !option->isHidden();
}

class option_group_keys final : public QObject {
public:
    explicit option_group_keys(QButtonGroup* group) : QObject(group), group_(group)
    {
        setObjectName(QStringLiteral("option_group_keys"));
        for (QAbstractButton* option : group->buttons())
            option->installEventFilter(this);
        connect(group, &QButtonGroup::buttonToggled, this, [this] { place_tab_stop(); });
        place_tab_stop();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (step(static_cast<QAbstractButton*>(watched), *static_cast<const QKeyEvent*>(event)))
                return true;
            break;
        // The toolkit moves the Tab stop to an option the keyboard reaches
        // unchosen (a click let go elsewhere, the program's own focus): it
        // goes back to the chosen one as the keyboard leaves.
        case QEvent::FocusOut:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::EnabledChange:
            place_tab_stop();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Only the chosen option is a stop of the Tab order; the others still
    // take the keyboard by a click or by the arrow keys.
    void place_tab_stop()
    {
        const QList<QAbstractButton*> options = group_->buttons();
        QAbstractButton* stop = group_->checkedButton();
        if (!stop || !can_take_keyboard(stop)) {
            stop = nullptr;
            for (QAbstractButton* option : options)
                if (can_take_keyboard(option)) {
                    stop = option;
                    break;
                }
        }
        for (QAbstractButton* option : options) {
            const Qt::FocusPolicy policy = option->focusPolicy();
            const Qt::FocusPolicy wanted = option == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                          : Qt::FocusPolicy(policy & ~Qt::TabFocus);
            if (wanted != policy)
                option->setFocusPolicy(wanted);
        }
    }

    // An arrow key on an option: the next option (Down, Right) or the one
    // before (Up, Left) that can take the keyboard, round the group's ends,
    // chosen and then given the keyboard. False for any other key, with
    // modifiers other than the keypad's, or no other option to go to.
    bool step(QAbstractButton* from, const QKeyEvent& key) const
    {
        if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        int direction = 0;
        if (key.key() == Qt::Key_Down || key.key() == Qt::Key_Right)
            direction = 1;
        else if (key.key() == Qt::Key_Up || key.key() == Qt::Key_Left)
            direction = -1;
        const QList<QAbstractButton*> options = group_->buttons();
        const qsizetype at = options.indexOf(from);
        if (direction == 0 || at < 0)
            return false;
        const qsizetype count = options.size();
        for (qsizetype n = 1; n < count; ++n) {
            QAbstractButton* option = options[((at + direction * n) % count + count) % count];
            if (!can_take_keyboard(option))
                continue;
            // Chosen first, as the toolkit's own arrow keys do: the option
            // is said chosen as the keyboard reaches it.
            QPointer<QAbstractButton> alive(option);
            option->click();
            if (alive && alive->isVisible() && alive->isEnabled())
                alive->setFocus(direction > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }

    QButtonGroup* group_;
};

}  // namespace

void key_as_option_group(QButtonGroup* group)
{
    if (group && !group->findChild<QObject*>(QStringLiteral("option_group_keys"), Qt::FindDirectChildrenOnly))
        new option_group_keys(group);
}

}  // namespace tamsel::ui
