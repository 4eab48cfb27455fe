#pragma once
// Small routines on this program's own windows and controls.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QDialog;
class QKeyEvent;
class QListWidget;
class QPushButton;

namespace tamsel::ui {

// Closes, as a close request would (the window's QueryUnload may refuse),
// every top-level window of this program whose title contains `filter`,
// compared exactly (letter case counts). Windows of other programs are never
// looked at. An empty filter would match every window and closes nothing.
// Returns the number of windows asked to close.
int close_windows_titled(const QString& filter);

// The text a list's width is measured on: its first longest item (in
// characters) followed by one blank; one blank for an empty list.
QString widest_list_text(const QStringList& items);

// Lets the list scroll sideways far enough to show its longest item: the
// width of widest_list_text in the list's font, in pixels. Returns it.
int fit_list_width(QListWidget& list);

// The window designs name the fonts of their original desktop ("Tahoma",
// "MS Sans Serif", "Courier New", "Small Fonts"); where those are missing,
// these stand in with similar metrics instead of the platform's default.
void install_font_substitutes();

// A font of the windows' designs: family, size in points, bold or not.
QFont design_font(const QString& family, qreal points, bool bold = false);

// Paints the widget's own background in the colour.
void fill_background(QWidget* widget, const QColor& colour);

// The keyboard's place: the active window and the control in it that has
// the focus. A message box or dialog keeps the place it was opened from and
// gives the keyboard back there when it closes; a desktop without a window
// manager activates no window by itself, so nothing else would.
//
// Boxes come in chains (a question, then what came of it): the second opens
// when the first has closed, before the window system has made any window
// active again. Such a box takes the place the first one gave the keyboard
// back to, so that the keyboard goes back to the window and control that
// opened the chain. A window kept off the screen (the browser engine's
// warm-up) is never a place of the keyboard.
class keyboard_place {
public:
    // Where the keyboard is now: the active window when it is on the screen.
    // Without one (a box closed on a desktop that activated nothing after
    // it), the place the last box gave the keyboard back to, else the window
    // of the focus control, else the program's window on the screen.
    static keyboard_place current();

    QWidget* window() const { return window_; }
    QWidget* focus() const { return focus_; }
    // Makes the window active again with the focus where it was, after
    // `closing` (the box or dialog that had the keyboard) went. A focus
    // control that is gone, hidden or disabled leaves the focus where the
    // window has it now, or on its first control that takes it. A window
    // that is gone or out of sight (an earlier box of the chain) gives way
    // to the place the last box gave the keyboard back to. Nothing happens
    // when there is no such place, or another window on the screen became
    // the active one meanwhile.
    void restore(const QWidget* closing = nullptr) const;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

// Runs a dialog modally (exec) and, once it has closed by whatever way,
// gives the keyboard back to where it was when the dialog opened (see
// keyboard_place). Returns exec's result.
int exec_giving_keyboard_back(QDialog& dialog);

// Where a window of `size` stands on `screen` clear of `keep`: below,
// above, right or left of it, the first place that holds it whole. Where
// none does (a small screen), at `fallback`, moved onto the screen as far as
// it fits.
QPoint place_clear_of(const QRect& screen, const QRect& keep, const QSize& size, QPoint fallback);

// Makes a list's first line its current one, not selected (the list looks
// as it did): the keyboard coming into the list finds it there and a screen
// reader says it (see tell_current_line_on_focus), the arrows go on from it
// (Down to the second line, Up stays), and a list of one line is heard.
// Nothing for an empty list.
void make_first_line_current(QListWidget& list);

// Enter or the keypad's Enter, pressed alone (no modifier other than the
// keypad's) and not the repeat of a held key.
bool is_plain_enter(const QKeyEvent& key);

// Enter in a window of the program, as the desktop convention these windows
// follow has it: on a push button that has the focus, Enter presses that
// button; on any other control (one that has no use of its own for the key,
// which then reaches the window), the window's default button, where it has
// one on screen and enabled. Qt does this by itself only inside dialogs.
// The default button takes the focus first, as a click would give it, so
// that a control that checks its input when it loses the focus does so; a
// control that keeps the focus (its input refused) keeps the button from
// being pressed. True when a button was pressed (or refused); false for any
// other key, with the modifiers other than the keypad's, a repeat of a held
// key, or nothing to press.
bool press_for_enter(QWidget* window, const QKeyEvent& key);

// Escape in a window of the program presses its cancel button (Close,
// Cancel), where it has one on screen and enabled, as Qt does by itself only
// inside dialogs. True when the button was pressed; false for any other key,
// with modifiers, or nothing to press.
bool press_for_escape(QPushButton* cancel, const QKeyEvent& key);

// Puts the focus on `focus` when it can take it, else on the first control
// of `window` that takes the focus by Tab (or on the window itself). False
// when the window is gone or not visible.
bool focus_in_window(QWidget* window, QWidget* focus);

// Alt and an option button's letter checks the option before the keyboard
// goes to it, not a moment after: a screen reader says the option as the
// keyboard reaches it, and so says it checked. (The toolkit moves the
// keyboard first and clicks 100 ms later; a reader speaks an option's
// check only when Space made it.) A letter that several controls share
// still only moves the keyboard among them.
void check_before_focus_on_mnemonic(QAbstractButton* option);

// A group of option buttons keyed as a desktop's option groups are: Tab and
// Shift+Tab come into the group on its chosen option (where that one is
// hidden or disabled, or none is chosen, on its first option that shows)
// and go on out of it; Down and Right choose the next option of the group,
// Up and Left the one before, round the group's ends, and take the keyboard
// there. A screen reader so says the option with the keyboard as chosen.
// (The toolkit keeps the group's Tab stop on the option the keyboard was
// on last, at first on every option, and its arrow keys choose only from
// the chosen option and go only to an option that lies that way on screen.)
// Clicks, Space and the options' letters do what they did. Call it once the
// group has its buttons.
void key_as_option_group(QButtonGroup* group);

}  // namespace tamsel::ui
