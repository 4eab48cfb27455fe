#pragma once
// The quiz choice of the test chooser (quizzes A to D, all questions, final
// exam) and the rules of its question-count box and spinner.

#include "model/question_record.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace tamsel::pick_a_quiz {

struct quiz_option {
    int16 quiz_choice;
    int16 quiz_start;
    int16 quiz_stride;
    QStringView caption;        // the option's caption
    QStringView start_caption;  // caption of the Start button when chosen
};

inline constexpr int kQuizOptions = 6;
inline constexpr int kOptionAll = 5;
inline constexpr int kOptionFinal = 6;

// Options 1..6; any other index is taken as option 1 (Quiz A).
const quiz_option& quiz_option_of(int index);
int bounded_option(int index);
bool walks_whole_bank(int index);  // options 5 and 6

struct count_box_state {
    QString start_caption;
    QString count_text;         // no leading blank
    int16 spinner_maximum = 0;
    int16 spinner_position = 1;
};

// which_quiz.Click: quizzes A..D show the per-quiz count (questions_to_ask)
// and allow up to it; options 5 and 6 show and allow the total
// (questions_available).
count_box_state which_quiz_click(int index, int16 questions_to_ask, int16 questions_available);

// VScroll2.Change: the new count box text. last_position is the position of
// the last change, remembered program-wide (0 until the first change); it is
// updated here. A higher position counts down (not below 1), a lower one
// counts up (not above the total for options 5 and 6, else the per-quiz
// count).
QString count_spinner_change(const QString& count_text, int16 new_position, int16& last_position,
                             int option, int16 questions_to_ask, int16 questions_available);

// The position of the last spinner change, kept for the whole program run
// (across loads of the chooser). The chooser window passes it to the two
// count functions.
extern int16 count_spinner_last_position;

inline constexpr QStringView kCountRangeMessage = u"Please Enter a Number between 1 and ";

struct count_check {
    bool accepted = false;
    QString count_text;        // the box's text afterwards
    int16 spinner_position = 0;  // accepted: where the spinner is moved
    QString message;           // refused: the message to show (focus stays)
};

// howmanyq.Validate: a count in 1..spinner_maximum is accepted (the box is
// rewritten without blanks and last_position set to the spinner's new place,
// maximum - count, 0 taken as 1); anything else, letters included, is
// refused with the range message and the box reset to the total (options 5
// and 6) or the per-quiz count.
count_check check_count_box(const QString& count_text, int16 spinner_maximum, int option,
                            int16 questions_to_ask, int16& last_position);

}  // namespace tamsel::pick_a_quiz
