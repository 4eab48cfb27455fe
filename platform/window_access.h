#pragma once
// What assistive technology (a screen reader, over the desktop's
// accessibility bus) is told of the program's windows. A screen reader
// follows the keyboard only inside the window it takes for the active one:
//   - a window of the desktop (the frame, a top-level window) is a window,
//     not a pane (a splash screen stays what it is: nothing to read);
//   - each child window's QMdiSubWindow is a window of its own, named by its
//     title, and the one with the keyboard is the active one while the frame
//     is: assistive technology hears it activated as the frame's active child
//     window changes, and when the frame comes back from a box or dialog.
// Nothing changes on the screen, and nothing is done while no assistive
// technology runs.

#include <QMdiSubWindow>
#include <functional>

class QAbstractItemView;
class QAccessibleEvent;
class QMdiArea;

namespace tamsel::ui {

// The QMdiSubWindow a child window is shown in: one of its own class, so
// that its face is the one above whatever the toolkit offers for its base.
// Tab and Shift+Tab go round the child window's controls and never stop on
// the frame itself: past the last control comes the first, before the first
// the last, each told to assistive technology as the control it is.
class child_frame final : public QMdiSubWindow {
    Q_OBJECT
public:
    child_frame(QWidget* window, Qt::WindowFlags flags);

protected:
    bool focusNextPrevChild(bool next) override;
};

// Installs the faces above (once a program; later calls do nothing).
void install_window_faces();

// Tells assistive technology which child window of the area is the active
// one, from now on for as long as the area stands.
void follow_active_child(QMdiArea* area);

// Whoever is to see what assistive technology is told of the keyboard
// (tests, on a platform without a screen reader): once set, the tellings
// below are made and shown to it whether a screen reader runs or not.
// An empty one stops that.
using telling_observer = std::function<void(QAccessibleEvent& told)>;
void observe_tellings(telling_observer observer);

// Tells assistive technology, and it alone, that the keyboard went to where
// (to its line child, for a list): a screen reader says it then, with its
// description. The keyboard stays where it is.
void tell_keyboard_on(QObject* where, int child = -1);

// A list whose current line a screen reader says as the keyboard comes into
// it, as it does the line an arrow key moves to: the toolkit tells of the
// list alone, not of a line it makes current without a word or had before.
// Told once the list has been, only while the keyboard is still there.
void tell_current_line_on_focus(QAbstractItemView* list);

// Tells assistive technology, and it alone, that the keyboard went to a
// stand-in of `control` that says `what`: a screen reader says `what`, and
// nothing of the control, once. Each call makes a new stand-in (the one
// before goes), so that a reader, which passes over a move to where it
// believes it already is, never takes the next one for that. The keyboard
// stays on the control; the stand-in counts as focused only while the
// control is. Nothing is told while no assistive technology runs.
void tell_keyboard_on_as(QWidget* control, const QString& what);

// How long after a child window became the active one again (back from a
// box, dialog or window in front of it) assistive technology is told again
// where the keyboard is in it: the toolkit puts the keyboard back a moment
// after the activation, and a screen reader may have taken the window, not
// the control, for the keyboard's place.
inline constexpr int kRetellKeyboardMs = 150;

}  // namespace tamsel::ui
