#include "quiz/grading.h"

#include "model/run_state.h"
#include "quiz/labs.h"
#include "quiz/quest_driver.h"
#include "quiz/quiz_text.h"
#include "startup/module1_core.h"

namespace tamsel::quest {

using quiz_text::standard_number;
using quiz_text::trim_blanks;

namespace {

constexpr QChar kEnDash(0x2013);

bool valid_category(int c)
{
    return c >= 1 && c <= kMaxCategories;
}

bool valid_entry(int entry)
{
    return entry >= 0 && entry <= kMaxQuestions;
}

void record_verdict(int16 grade, int category)
{
    question_record& entry = question_table[quiz_run.current_entry];
    const int id = current_question.question_id;
    if (id >= 0 && id < kListSlots)
        quiz_run.result_flags[id] = grade == 1 ? QStringLiteral("0") : QStringLiteral("1");
    if (grade == 1) {
        if (entry.answer_state != kStateRight && valid_category(category))
            ++category_table.right_counts[category];
        entry.answer_state = kStateRight;
        ++quiz_run.right_count;
    } else {
        if (entry.answer_state == kStateRight && valid_category(category))
            category_table.right_counts[category] =
                static_cast<int16>(qMax(0, category_table.right_counts[category] - 1));
        entry.answer_state = kStateWrong;
    }
}

}  // namespace

bool fill_in_matches(const QString& typed, std::array<QString, kAnswerSlots + 1>& accepted)
{
    const QString t = trim_blanks(typed.toUpper());
    bool match = false;
    for (int slot = 1; slot <= kAnswerSlots; ++slot) {
        accepted[slot].replace(kEnDash, u'-');
        const QString a = trim_blanks(accepted[slot].toUpper());
        if (!a.isEmpty() && a == t)
            match = true;
    }
    return match;
}

bool choice_matches(const std::array<int16, kAnswerSlots + 1>& selections,
                    const std::array<int16, kAnswerSlots + 1>& correct_marks, QString& letters)
{
    bool right = true;
    for (int slot = 1; slot <= kAnswerSlots; ++slot) {
        const int16 chosen = selections[slot] == 1 ? 1 : 0;
        if (chosen)
            letters += u' ' + quiz_text::slot_letter(slot);
        if (chosen != correct_marks[slot])
            right = false;
    }
    return right;
}

grade_view check_answer(int full_gauge_height)
{
    grade_view view;
    const int16 entry_index = quiz_run.current_entry;
    if (!valid_entry(entry_index)) {
        view.last_grade = quiz_run.last_grade;
        view.score = calculate_score(full_gauge_height);
        return view;
    }
    question_record& entry = question_table[entry_index];
    quiz_run.last_grade = 1;
    quiz_run.given_answers[entry_index].clear();
    int category = current_question.category;
    if (category == 0)
        category = 1;

    const lab_kind lab = lab_kind_of(current_question.diagrams[1]);
    if (lab == lab_kind::router) {
        quiz_run.last_grade = grade_router_lab(view.file_problems);
    } else if (lab == lab_kind::drag_drop || lab == lab_kind::dialog_sim || lab == lab_kind::drag_drop_two) {
        quiz_run.last_grade = grade_result_file(lab, view.file_problems, &view.file_errors);
    } else {
        if (is_fill_in(current_question)) {
            quiz_run.given_answers[entry_index] = entry.typed_answer;
            if (!fill_in_matches(entry.typed_answer, current_question.answers))
                quiz_run.last_grade = 99;
        } else {
            QString letters;
            if (!choice_matches(entry.selections, marks_on_answers(current_question), letters))
                quiz_run.last_grade = 99;
            quiz_run.given_answers[entry_index] = letters;
        }
        if (lab == lab_kind::named_program && correct_count_of(current_question) == 0)
            quiz_run.last_grade = grade_result_file(lab, view.file_problems, &view.file_errors);
    }

    record_verdict(quiz_run.last_grade, category);
    view.last_grade = quiz_run.last_grade;
    view.show_answer = quiz_run.last_grade == 1 ? quiz_run.show_answer_when_right == 1
                                                : quiz_run.show_answer_when_wrong == 1;
    view.score = calculate_score(full_gauge_height);
    count_category_totals();
    return view;
}

QString percent_text(int right, int graded)
{
    if (graded <= 0)
        return {};
    const long long tenths = (2000LL * right + graded) / (2LL * graded);
    return quiz_text::standard_tenths(static_cast<int>(tenths)) + u'%';
}

score_view calculate_score(int full_gauge_height)
{
    int right = 0;
    int wrong = 0;
    for (int p = 1; p <= quiz_run.questions_to_ask && p < kListSlots; ++p) {
        const auto entry = entry_of_position(p);
        if (!entry)
            continue;
        const int16 state = question_table[*entry].answer_state;
        if (state == kStateRight)
            ++right;
        else if (state == kStateWrong)
            ++wrong;
    }
    score_view view;
    view.score = standard_number(right) + u'/' + standard_number(right + wrong);
    const int graded = right + wrong;
    if (graded > 0) {
        view.percent = percent_text(right, graded);
        view.gauge_height = qRound((1.0 - double(right) / graded) * full_gauge_height);
        view.gauge_visible = *view.gauge_height >= 20;
    }
    quiz_run.right_count = static_cast<int16>(right);
    return view;
}

void count_category_totals()
{
    const int count = qBound(0, int(category_table.count), kMaxCategories);
    for (int k = 1; k <= count; ++k)
        category_table.asked_counts[k] = 0;
    const bool sub_exam_list = category_table.category_mode == 0 && Module1::is_two_part_exam()
                               && quiz_run.retake_missed != 1 && settings.chosen_sub_exam != u"combo";
    for (int p = 1; p <= quiz_run.questions_to_ask && p < kListSlots; ++p) {
        int entry = 0;
        if (sub_exam_list) {
            entry = Module1::two_part_question(static_cast<int16>(p)).value_or(0);
        } else if (const auto e = entry_of_position(p)) {
            entry = *e;
        }
        if (entry < 0 || entry > kMaxQuestions)
            continue;
        const int k = question_table[entry].category;
        if (k >= 1 && k <= count)
            ++category_table.asked_counts[k];
    }
}

}  // namespace tamsel::quest
