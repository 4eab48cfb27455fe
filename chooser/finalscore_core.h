#pragma once
// The results window's computations: score, percentage and bar, the
// question lists, the category lines, the missed list for a retake and the
// diagnostic "testing.log".

#include "model/question_record.h"
#include "platform/error_log.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tamsel::finalscore {

// n with one leading blank when n >= 0 ("lead"), and without ("digits").
QString lead(int n);
QString digits(int n);

// Int(part / whole x 100) in double precision, truncated: 29 of 50 gives 57.
// nullopt when whole is 0 (a run with no question asked).
std::optional<int> percent(int part, int whole);

// The bank entry asked at a position of the run just ended: the plain entry
// rule, or the sub-exam list of a two-part bank taken as one sub-exam outside
// category mode and outside a retake.
int16 entry_of_position(int16 position);

inline constexpr auto kPerfectMessage = u"Congratulations, you scored perfect!";
inline constexpr auto kTryAgainMessage = u"Take this test until you get 100%";
inline constexpr auto kSelectQuestionMessage = u"You must select a question";

struct score_texts {
    QString right;          // lead(right_count)
    QString total;          // lead(questions_to_ask)
    QString percentage;     // lead(P) + "%"; empty when nothing was asked
    int bar_percent = 0;    // width of the blue part of the bar, in percent
    QString message;
};
score_texts compute_score();

enum class list_filter { missed, all, correct };

struct question_list {
    QStringList lines;      // lead(p) + ".) [" + id + "]  " + the question's text as shown (no markup)
    int16 wrong_count = 0;  // positions answered wrong, whatever the filter
};
question_list calc_list(list_filter filter);

// The position named by a line of the question list; nullopt for no line.
std::optional<int16> position_of_line(const QString& line);

struct category_results {
    QStringList lines;  // result text + " " + name
    QStringList texts;  // "  0% (0/2)", " 75% (3/4)", "100% (4/4)"
    QStringList names;
};
// Empty when the bank has no categories. Two-part banks list the categories
// marked listed (1..150); others categories 1..40 that have a name.
category_results category_lines();

// missed_count and missed_list from the run's answer states, in position order.
void fill_missed_list();

// Which chart options show: the category chart when some category was asked,
// the category-results chart whenever the bank has categories.
struct chart_options {
    bool categories = false;
    bool category_results = false;
};
chart_options visible_chart_options();

// "testing.log": the first part (categories and answer states), then the
// appended missed list and correct positions. Written in the current directory.
step_result write_testing_log_start(const QString& path);
step_result append_testing_log_missed(const QString& path);
step_result log_correct_questions(const QString& path);

// "Practice Test Results for: " + test name.
QString window_caption();

}  // namespace tamsel::finalscore
