#pragma once
// The quiz-run driver of the question window without the window: which entry
// a position asks, the shown answer order, the input kind, the captions and
// status lines, the page inputs stored on Next and Back, the end of the run
// and the quiz timer. The window calls these and puts their results on
// screen; everything here works on the shared records.

#include "model/question_record.h"
#include "platform/error_log.h"
#include "platform/random_source.h"
#include "platform/settings_store.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace tamsel::quest {

// Input kinds of a shown question (settings.input_kind).
inline constexpr auto kRadioButton = u"Radio_Button";
inline constexpr auto kCheckBox = u"Check_Box";
inline constexpr auto kFillIn = u"Fill_In";
inline constexpr auto kDragDrop = u"Drag_Drop";
inline constexpr auto kMsSim = u"MS_Sim";
inline constexpr auto kMsSim2 = u"MS_Sim2";
inline constexpr auto kSim = u"Sim";
inline constexpr auto kWinSim = u"WinSim";

// Variables of one question window; a new window starts a new one.
struct quest_window_state {
    int16 one_correct_mark = -1;  // -1: the shown question has at most one correct mark
    int16 caption_from_load = 0;  // -1: the window's Load wrote the status line
    int16 last_lab_entry = 0;     // entry of the lab prepared last (0: none)
    bool run_over = false;        // the quiz run has ended (once only)
};

// The entry asked at position p: quiz_start + (ask_order(p) - 1) x
// quiz_stride, looked up in the sub-exam list of a two-part bank outside
// category mode and retakes. nullopt when p or an index falls outside the
// tables (a damaged quiz-run state), so that no caller reads out of bounds.
std::optional<int16> entry_of_position(int position);

// Non-empty (trimmed) answer slots 1..6 of a record.
int16 answer_count_of(const question_record& entry);
bool is_fill_in(const question_record& q);
bool keeps_bank_order(const question_record& q);  // "no_reorder" or fill-in

// The shown order of one show: 1..6, shuffled over the first answer_count
// slots when random_answer_order is 1 (each slot swapped with one drawn from
// the whole range), back to 1..6 for "no_reorder" and fill-in questions.
std::array<int16, kAnswerSlots + 1> draw_shown_order(const question_record& entry, int16 answer_count,
                                                     int16 random_answer_order, random_source& random);

// current_question = the entry; at the entry's first show (answer_order_fixed
// 0) its answers and marks are put in shown order, the entry is given the same
// order and answer_order_fixed 1 (the copy keeps 0). Later shows use the
// stored order. selections and typed_answer are never reordered.
void fix_answer_order(int16 entry, const std::array<int16, kAnswerSlots + 1>& shown_order);

// The marks of the slots that hold an answer. A mark on a slot without an
// answer (a bank may write one) cannot be chosen, so it takes no part in
// grading; counting it would make the question impossible to answer right.
std::array<int16, kAnswerSlots + 1> marks_on_answers(const question_record& q);
// Number of slots 1..6 of the question marked correct that hold an answer.
int16 correct_count_of(const question_record& q);
// The input kind by the driver's table: radio or check boxes, then fill-in
// and the lab markers (compared exactly), each later match winning.
QString decide_input_kind(const question_record& q, int16 radio_for_single, int16 one_correct_mark);

// "Tamsel Practice Test for <name> - Question  p of n" (or the Dorvix form
// for the partner code ZIDUZIR).
QString question_caption(int16 position);
// Status line of a show, with the category name when the bank has categories
// and the names are shown.
QString show_status_line();
// Status line written by Next: always "Quiz " and the letter.
QString next_status_line();

struct show_view {
    enum class outcome {
        shown,     // a question: put the fields below on screen
        end_run,   // past the last position: call end_the_test, then the results
        run_over,  // the run has already ended: do nothing at all
    } what = outcome::shown;
    QString caption;
    bool score_panel_visible = false;
    bool hide_back = false;  // a show never makes Back visible
    QString qid_caption;
    QString number_caption;
    bool launch_simulator = false;
    bool launch_drag_drop = false;
    bool clue_button = false;
    std::array<bool, 4> exhibit_buttons{};  // slots 1..3
    std::array<bool, 4> diagram_buttons{};  // slots 1..3
    std::optional<QString> status_line;     // nullopt: keep the line the window's Load wrote
    QString page;                           // prefix and body; empty when the prefix is missing
};

// One show: advances current_position and prepares everything the window
// puts on screen (caption, buttons, status line, page), with the shown order,
// input kind, lab preparation and the question page. Failing steps (a
// missing page prefix, a hand-over file not written, a damaged position)
// become "show_quest()" lines of the log and the show goes on; a position
// that names no valid entry shows the empty entry 0. Past the last position
// the view says end_run; once the run is over, run_over and nothing changes.
show_view show_quest(quest_window_state& window, random_source& random, error_log& log);

// The answer inputs of the question page as the window reads them. nullopt:
// the input could not be read (no form "frm" on the page), which counts as
// checked; an unreadable fill-in box leaves typed_answer as it was.
struct page_inputs {
    std::array<std::optional<bool>, kAnswerSlots + 1> radio{};  // input i of "radio1" (slot i)
    std::array<std::optional<bool>, kAnswerSlots + 1> boxes{};  // "ans1".."ans6"
    std::optional<QString> fill_text;                          // "txt_fill"
};
// The script the window runs on the page to read its inputs, and its result
// turned into page_inputs (anything unexpected reads as unreadable).
QString page_input_script();
page_inputs page_inputs_from(const QVariant& script_result);

enum class store_for { next, back };
// Stores the page's inputs into question_table(current_entry) by
// settings.input_kind: radio and check boxes into selections, the fill-in
// box into typed_answer; "WinSim" as radio buttons on Next and not at all on
// Back; the other lab kinds store nothing.
void store_page_inputs(const page_inputs& inputs, store_for when);

// Back's step: current_position - 2, not below 0 (the show adds 1 again).
void step_back();

// The end of a completed run, before the results window opens: the run is
// counted in the settings store ("num_times" of the test, plus 1),
// current_position steps back to the last position reached, and the results
// flags file is written into the current directory (a failure is logged,
// leaves the old file intact and comes back, for the user to be told once;
// a damaged file found there is kept aside, and notice, when given,
// receives what the user is told of it, once). Does nothing once the run
// is over.
step_result end_the_test(quest_window_state& window, settings_store& store, error_log& log,
                         QString* notice = nullptr);

// One tick of the quiz timer.
struct timer_view {
    enum class outcome { idle, running, expired } what = outcome::idle;
    QString caption;     // running: the window caption with the time left
    QString time_left;   // running: lbltime's caption (" 4.5 min.")
};
// elapsed = second boundaries passed since quiz_start_time; the time left is
// the limit less the elapsed time truncated to a tenth of a minute. Expiry
// comes at the first tick strictly after the limit: timed_quiz becomes 99 (so
// that ticks during the expiry message do nothing) and the run is over; the
// window shows "Time has expired" and the results. Ticks while timed_quiz is
// not 1 do nothing.
timer_view timer_tick(quest_window_state& window, const QDateTime& now);

}  // namespace tamsel::quest
