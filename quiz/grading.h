#pragma once
// Grading of the shown question and the live score of the question window.

#include "model/question_record.h"
#include "platform/error_log.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tamsel::quest {

// The score panel after a grading.
struct score_view {
    QString score;                    // " 3/ 5"
    std::optional<QString> percent;   // " 60%"; nullopt: nothing graded, keep the old text
    std::optional<int> gauge_height;  // wrong share of the full height; nullopt: keep
    bool gauge_visible = false;       // when a height is given: shown unless below 20 twips
};

struct grade_view {
    int16 last_grade = 1;      // 1 right, 99 wrong
    bool show_answer = false;  // open the answer window (before the score is shown)
    score_view score;
    QStringList file_problems;  // damaged lab result files, for the log
    QList<step_error> file_errors; // lab result files kept aside or not removed, for the log
};

// Fill-in: the typed answer, ignoring case and blanks at both ends, equals a
// non-empty accepted answer (any slot, marked or not), an en dash (U+2013) of
// the accepted answer standing for "-". The en dashes of current_question's
// answers are replaced in place.
bool fill_in_matches(const QString& typed, std::array<QString, kAnswerSlots + 1>& accepted);
// Choice: exactly the marked slots chosen, over all six slots. letters gets
// " A C" for the chosen slots.
bool choice_matches(const std::array<int16, kAnswerSlots + 1>& selections,
                    const std::array<int16, kAnswerSlots + 1>& correct_marks, QString& letters);

// Grades current_question against its entry question_table(current_entry):
// labs from their result files, fill-in and choice questions from the stored
// inputs. Records the verdict (last_grade, given_answers, result_flags by
// question id, answer_state, the category's right count moving once per
// change) and recounts the score. full_gauge_height: the height of the
// gauge's frame (Gauge1), in twips. An entry index outside the table grades
// nothing and returns the current score.
grade_view check_answer(int full_gauge_height);

// Right and wrong answers over the run's positions; sets right_count.
score_view calculate_score(int full_gauge_height);
// asked_counts of every category over the run's positions.
void count_category_totals();

// " 33.3%" style percentage of right in right + wrong (rounded half up).
QString percent_text(int right, int graded);

}  // namespace tamsel::quest
