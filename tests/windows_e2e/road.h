#pragma once
// The program's whole road on the offscreen platform, driven as a user drives
// it: the program's own windows registered as the program registers them,
// the real banks, an INI settings store in a folder of the caller's, the
// current directory as work folder. Only the platform services that reach
// outside the program are stand-ins: message boxes answer from a script,
// the desktop shell and process start record, the clock is set by hand.
//
// Used by the end-to-end tests, by the driver program that a test kills in
// the middle of a run, and by the quiz-run benchmark; it needs no test
// framework. Every step returns false when it did not get where it should,
// and failure() then says why.
//
// Commands of the question window wait inside nested event loops (the
// answer window, a page being written), so a step that must act during such
// a wait (closing the answer window) is armed before the command and runs
// from whatever loop is running.

#include "chooser/finalscore_window.h"
#include "chooser/pick_a_quiz.h"
#include "platform/app_context.h"
#include "platform/error_log.h"
#include "platform/process_starter.h"
#include "platform/prompter.h"
#include "platform/random_source.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/window_registry.h"
#include "quiz/quest3.h"
#include "quiz/quiz_windows.h"
#include "quiz/theanswer.h"
#include "startup/welcome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace tamsel::e2e {

// The application object of a program that drives the road, made as the
// program makes its own. Created on first use.
QApplication& road_application(const char* name);

// Ends the program that drove the road as the program itself ends: its event
// loop returns (the browser engine's own view goes then), the deletions it
// was asked for are done, and the application object goes, taking the
// browser engine's pages, profile and threads down with it. A program that
// drives the road calls this before main returns, once its roads have gone:
// an application object left to the exit handlers leaves the engine's
// threads running while the process takes its libraries down, and the
// process may crash at its very end. Nothing when there is no application.
void end_road_application();

// Fills a program folder as the build fills build/: the program-folder files
// and, unless told otherwise, the data folder "kv/". False when a file could
// not be copied.
bool install_program_folder(const QString& program_folder, bool with_data_folder = true);

// What the user sets in the chooser before Start.
struct quiz_setup {
    QString student = QStringLiteral("Pat");
    int quiz = 1;                  // the quiz option 1..6
    int count = 4;                 // questions to ask
    bool answer_when_wrong = true; // the answer window after a wrong answer
    bool ask_wrong = false;        // "ask the questions missed last time"
    int timed_minutes = 0;         // 0: not timed
};

// How a position is answered.
enum class reply { right, wrong, blank };

class program_road {
public:
    // settings_folder holds the INI files of the settings store; the current
    // directory is the work folder. Message boxes nobody scripted go to
    // on_unscripted_prompt (and are answered the careful way).
    program_road(QString command_line, QString program_folder, QString settings_folder,
                 std::function<void(const QString&)> on_unscripted_prompt);
    ~program_road();
    program_road(const program_road&) = delete;
    program_road& operator=(const program_road&) = delete;

    // Module1.Main; true when the welcome window is shown.
    bool start();
    // The welcome window's Start; true when the chooser is shown and the
    // welcome window hidden.
    bool open_chooser();
    // Fills the chooser and presses its Start button; true when the first
    // question's page is shown.
    bool start_quiz(const quiz_setup& setup);
    // Answers the position on screen and presses Next. When the answer
    // window is expected it is looked at and closed from inside the
    // question window's wait. Does not wait for what Next brings.
    bool answer_position(int position, reply how, bool answer_window_expected);
    // Answers positions 1.. in turn (the answer window expected after every
    // wrong or blank one when `answer_window_on_wrong`) and waits for the
    // results window standing alone.
    bool answer_run(const QList<reply>& replies, bool answer_window_on_wrong);
    // The results window's Retake: true when the first page of the retake is
    // shown.
    bool retake();
    // The results window's Quit: true when the welcome window is shown again.
    bool quit_results();
    // The answer page of the results list's line `row` (question window
    // loaded again, hidden, with the answer window in front); the answer
    // window is then closed.
    bool show_listed_answer(int row);
    // Waits until the results window stands alone in the frame.
    bool wait_for_results();

    // The question window shows position p and its page has loaded.
    bool page_shown(int position) const;
    // Processes events until the condition holds; false after the timeout.
    static bool wait_until(const std::function<bool()>& condition, int timeout_ms = 30000);

    Welcome* welcome() const;
    ui::pick_a_quiz* chooser() const;
    quiz_ui::quest* question() const;
    quiz_ui::theanswer* answer() const;
    finalscore_window* results() const;
    QStringList shown_windows() const;

    // The entries asked by the run that is (or was last) on screen.
    std::vector<int16> asked_entries() const;
    // Text of the answer pages the road closed, in order.
    const QStringList& answer_pages() const { return answer_pages_; }
    // "num_times" of the loaded test in the settings store (0 when none).
    int runs_counted() const;
    QString failure() const { return failure_; }

    // The program's services.
    ui::window_registry windows;
    ui::scripted_prompter prompts;
    ui::recording_shell desktop;
    ui::recording_process_starter processes;
    ini_settings_store store;
    error_log log{QStringLiteral("error.log")};
    fixed_clock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0))};
    scripted_random_source random{{0.0}};
    quiz_ui::recording_page_printer printer;
    quiz_ui::quiz_services services{clock, random, printer};
    ui::app_context context;
    int end_calls = 0;

private:
    bool fail(const QString& why);
    bool run_script(const QString& script, QVariant* result = nullptr);
    // Arms the closing of the next answer window: once it is shown with its
    // page loaded, its text is kept and Close pressed.
    void close_next_answer_window();

    QString failure_;
    QStringList answer_pages_;
    std::vector<std::unique_ptr<QObject>> armed_;
};

}  // namespace tamsel::e2e
