#pragma once
// The shared routines of the standard module that work on windows: the
// program's entry, its one way out, shell opens and mail links, closing
// windows by title, list widths, the load-time hook.

#include "platform/app_context.h"

#include <QStringList>
#include <QUrl>

class QListWidget;
class QWidget;

namespace tamsel::Module1 {

// Shows the main frame, loads and shows the welcome window (whose Load runs
// the start-up sequence) and calls edition_autostart. Returns with the
// program ending when the command line names no test of this edition.
void Main(ui::app_context& context);

// An edition hook; nothing in this edition.
void edition_autostart();

// The windows exit_program unloads, in this order.
const QStringList& exit_order();

// Unloads every loaded window of exit_order (each Unload handler runs; a
// window that is not loaded is skipped) and ends the program.
void exit_program(ui::app_context& context);

// Opens a file (relative to the current directory), folder, web page or mail
// message through the desktop shell. When no program of the desktop takes a
// local file (a help page, a history report, an exhibit), the user is told
// in a message box where the file is, and the error log gets a line; a mail
// message that no mail program takes is told and logged the same way, with
// the address. Other failures are not reported.
void open_document(ui::app_context& context, QWidget* window, const QString& target,
                   ui::show_command show);
void open_document(ui::app_context& context, QWidget* window, const QUrl& target,
                   ui::show_command show);

// Opens the history report at report (View History in the chooser, View/Print
// Your Score History in the results window). Only the program's own report is
// handed to the desktop: a link, pipe or device at its name is kept aside
// first (user_files::history_report_to_view) and a folder left as it is, each
// logged under procedure and source; then, as when there is no report at
// all, the user is told no_report.message (titled no_report.title; empty:
// the application's title).
struct no_report_box {
    QString message;
    QString title;
};
void view_history_report(ui::app_context& context, QWidget* window, const QString& report,
                         const QString& procedure, const QString& source, const no_report_box& no_report);

// A new mail message to the address ("mailto:" and the address, encoded).
void mail_to(ui::app_context& context, QWidget* owner, const QString& address);

// See ui::close_windows_titled: only this program's own windows.
void close_windows_titled(const QString& filter);

// See ui::fit_list_width.
int fit_list_width(QListWidget& list);

// The load-time hook every window calls at the end of its Load; no effect.
void prepare_form(QWidget* window);

}  // namespace tamsel::Module1

namespace tamsel::startup {

// Makes the start-up windows known to the registry: the frame "MDI_MAIN",
// the splash "loading", "Welcome" and "About1".
void register_startup_windows(ui::app_context& context);

}  // namespace tamsel::startup
