#pragma once
// A window test's world: a QApplication on the offscreen platform, the
// window registry, and recording stand-ins for every platform service. The
// scripted prompter fails the running test on a box nobody scripted.

#include "model/run_state.h"
#include "platform/app_context.h"
#include "platform/error_log.h"
#include "platform/process_starter.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/window_registry.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QLabel>
#include <QPoint>
#include <QString>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace tamsel::testing {

// The one application object of a test program.
QApplication& test_application();

// Everything a window needs, with fakes; the work folder is the current
// directory and the program folder is a second temporary folder.
struct window_world {
    window_world();
    ~window_world();

    work_folder work;
    QTemporaryDir program_folder;
    ui::window_registry windows;
    ui::scripted_prompter prompts{[](const QString& what) { ADD_FAILURE() << what.toStdString(); }};
    ui::recording_shell desktop;
    ui::recording_process_starter processes;
    memory_settings_store store;
    error_log log{QStringLiteral("error.log")};
    int end_calls = 0;
    ui::app_context context{windows, prompts, desktop, processes, store, log, QString(), QString(), 1};

    // Writes a file into the program folder.
    void write_program_file(const QString& name, const QByteArray& contents) const;
    QString program_path() const { return program_folder.path() + QLatin1Char('/'); }
};

// Runs the event loop for a while (timers, deferred deletes).
void process_events_for(int milliseconds);

// Runs the event loop until the condition holds; false when timeout_ms
// passed first.
bool process_events_until(const std::function<bool()>& condition, int timeout_ms);

// Moves the pointer to a point of a widget (its centre by default), as the
// user's mouse does: the platform reports the move to the window under it.
void move_pointer_to(const QWidget* widget, QPoint point = QPoint(-1, -1));

// Presses and lets go of a key as the keyboard does: the key goes to the
// window that has the keyboard (its focus control, shortcuts first). False,
// and nothing is pressed, when no window has the keyboard.
bool press_key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The control that has the keyboard, or nullptr: the focus control of the
// window that has the keyboard. A control out of sight does not count.
QWidget* keyboard_owner();

// What goes wrong as the keyboard meets a group of option buttons (given in
// the group's order) whose chosen option is `chosen`, chosen before the
// keyboard came near: Shift+Tab from the control after the group, and then
// Tab from the control before it, must come to `chosen`; then Down and Right
// must choose the next option that shows (round the group's end) and Up and
// Left the one before, each taking the keyboard there. The window of the
// group is made the active one first. Empty when nothing goes wrong.
QStringList option_group_faults(const QList<QAbstractButton*>& options, QAbstractButton* chosen);

// Why a label's text cannot be read whole where it stands, measured in
// pixels in the label's own font: the text, wrapped at word boundaries in
// the label's width, is higher or wider than the label, or the label is not
// wholly inside its window. Empty when it can be read whole.
QString unreadable_text(const QLabel* label);

// The controls of a window that a screen reader would announce without a
// name: buttons, inputs, lists, pages, pictures and drawn charts whose
// accessible name is empty (parts of Qt's own composite controls are not
// looked at). Their object
// names, or their class names when they have none.
QStringList unnamed_controls(const QWidget* window);

// True when a library whose file name starts with `name` is mapped into
// this process ("libQt6WebEngineCore").
bool library_mapped(const QString& name);

// The browser engine's renderer processes below this process.
int renderer_processes();

}  // namespace tamsel::testing
