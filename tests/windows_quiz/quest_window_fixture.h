#pragma once
// A quiz run on screen: the question window and its companions over the
// window fixture bank, with the work folder (the current directory) and the
// program folder (its "kv/" the data folder) apart, with scripted prompts,
// a recording shell and printer, a fixed clock and the real process start.
//
// Commands of the question window wait inside nested event loops (the
// answer window, a page being written), so a test that must act during such
// a wait schedules the action with when(): it runs from whatever loop is
// running once its condition holds.

#include "model/run_state.h"
#include "platform/app_context.h"
#include "platform/error_log.h"
#include "platform/process_starter.h"
#include "platform/prompter.h"
#include "platform/random_source.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/window_registry.h"
#include "quiz/page_view.h"
#include "quiz/quest3.h"
#include "quiz/quiz_windows.h"
#include "quiz/theanswer.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <vector>

namespace tamsel::testing {

// The one application object of the test program, made as the program makes
// its own (the browser engine's shared OpenGL context comes with the first
// page).
QApplication& quiz_test_application();

class quest_window_test : public shared_state_test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The options of a run; the defaults show no answer window.
    struct run_options {
        int16 show_answer_when_wrong = 0;
        int16 show_answer_when_right = 0;
        int16 live_scoring = 1;
        int16 back_button = 1;
        int16 timed_minutes = 0;  // 0: not timed
        int16 random_answers = 0;
    };
    // Starts a run asking these entries in order (answers in bank order),
    // shows the question window and waits for the first page.
    quiz_ui::quest* start_run(const std::vector<int>& entries, const run_options& options);
    quiz_ui::quest* start_run(std::initializer_list<int> entries, const run_options& options)
    {
        return start_run(std::vector<int>(entries), options);
    }
    quiz_ui::quest* start_run(std::initializer_list<int> entries) { return start_run(entries, run_options{}); }

    // start_run with the frame on screen and the active window, as the
    // program shows it, and the keyboard on Next; nullptr when the keyboard
    // did not get there.
    quiz_ui::quest* start_run_with_keyboard(std::initializer_list<int> entries, const run_options& options);
    quiz_ui::quest* start_run_with_keyboard(std::initializer_list<int> entries)
    {
        return start_run_with_keyboard(entries, run_options{});
    }

    quiz_ui::quest* question() const;
    quiz_ui::theanswer* answer() const;
    bool shown(const QString& window) const { return windows.is_shown(window); }

    // Processes events until the condition holds; false after the timeout.
    static bool wait_until(const std::function<bool()>& condition, int timeout_ms = 20000);
    // Runs `action` once, from whatever event loop runs, when `condition`
    // first holds.
    void when(std::function<bool()> condition, std::function<void()> action);
    // The question window shows position p and its page has loaded.
    bool page_shown(int position) const;
    // The same, with the page loaded or failed.
    bool page_settled(int position) const;
    bool wait_for_page(int position) { return wait_until([&] { return page_shown(position); }); }

    // Runs a script on a page and returns its result.
    static QVariant run_script(quiz_ui::page_view* page, const QString& script);
    void check_radio(int slot);
    // The question page's input of that value ("V2" for the second radio
    // button) is checked.
    bool input_checked(const QString& value);
    // The keyboard is in the question window's page.
    bool keyboard_in_page() const;
    void check_box(int slot);
    void type_fill_in(const QString& text);
    QString page_text(quiz_ui::page_view* page);
    // Clicks the first element matching a CSS selector with the mouse, as a
    // user does (a script's click() opens no new window).
    void click_element(quiz_ui::page_view* page, const QString& selector);

    QString program_folder() const { return program_dir.path() + u'/'; }
    // The stand-in lab program (tests/support) as the program folder's `name`.
    void install_lab_program(const QString& name) const;
    // Waits until the stand-in lab program has ended and returns its log
    // (the run's arguments and outcome), which it writes in the work folder;
    // empty when it never ran there.
    QString lab_program_log();
    QString data_folder() const { return program_folder() + QStringLiteral("kv/"); }
    QStringList log_lines() const;

    work_folder folder;
    temporary_folder program_dir;
    ui::scripted_prompter prompts{[](const QString& what) { ADD_FAILURE() << what.toStdString(); }};
    ui::recording_shell desktop;
    ui::qt_process_starter processes;
    memory_settings_store store;
    error_log log{QStringLiteral("error.log")};
    fixed_clock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0))};
    scripted_random_source random{{0.0}};
    quiz_ui::recording_page_printer printer;
    quiz_ui::quiz_services services{clock, random, printer};
    ui::window_registry windows;
    ui::app_context context{windows, prompts, desktop, processes, store, log, QString(), QString(), 1};
    int end_calls = 0;
    int results_loads = 0;

private:
    QList<QObject*> pending_actions_;
};

}  // namespace tamsel::testing
