#include "banks/bank_loader.h"

namespace tamsel::banks {

namespace {
std::function<bool(QStringView, int)>& link_fault()
{
    static std::function<bool(QStringView, int)> fault;
    return fault;
}
}  // namespace

void set_link_fault(std::function<bool(QStringView module, int link)> fault)
{
    link_fault() = std::move(fault);
}

step_result begin_load(const bank_definition& bank)
{
    if (bank.sets_author) {
        test_header.author_email = literal(bank.author_email);
        test_header.author_bio = literal(bank.author_bio);
    }
    test_header.test_description = literal(bank.test_description);
    if (bank.sets_test_id) {
        test_header.test_id = literal(bank.test_id);
        if (bank.writes_header_copies)
            test_header.test_id_copy = literal(bank.test_id);
    }
    test_header.test_name = literal(bank.test_name);
    test_header.test_release = literal(bank.test_release);
    if (bank.writes_header_copies)
        test_header.test_name_copy = literal(bank.test_name);

    const int clear_to = qMin<int>(bank.clear_range, kMaxQuestions);
    for (int i = 1; i <= clear_to; ++i) {
        question_record& entry = question_table[i];
        for (int k = 1; k <= kAnswerSlots; ++k) {
            entry.answers[k].clear();
            entry.correct_marks[k] = 0;
        }
        for (int k = 1; k <= kPictureSlots; ++k) {
            entry.diagrams[k].clear();
            entry.exhibits[k].clear();
        }
        entry.clue.clear();
        entry.reference.clear();
        entry.category = 1;
        entry.tutor_video.clear();
        if (bank.clears_sub_exam)
            entry.sub_exam.clear();
    }

    for (int i = 1; i <= kMaxCategories; ++i)
        category_table.names[i].clear();
    for (int i = 0; i < bank.category_count && i < kMaxCategories; ++i)
        category_table.names[i + 1] = literal(bank.categories[i]);
    category_table.has_categories = -1;
    category_table.count = static_cast<int16>(bank.category_count);
    return std::nullopt;
}

step_result fill_link(const bank_definition& bank, int link)
{
    if (link_fault() && link_fault()(bank.module, link))
        return step_error::of(error_code::bank_link_failed,
                              bank.module.toString() + QStringLiteral(".add_questions_")
                                  + QString::number(link));
    const int last = last_of_link(link, bank.question_total);
    for (int number = first_of_link(link); number <= last; ++number) {
        const bank_question& q = bank.questions[number - 1];
        question_record& entry = question_table[number];
        entry.question_text = literal(q.question_text);
        entry.explanation = literal(q.explanation);
        entry.clue = literal(q.clue);
        entry.question_kind = literal(q.question_kind);
        entry.reference = literal(q.reference);
        for (int k = 0; k < kAnswerSlots; ++k) {
            if (q.marks[k])
                entry.correct_marks[k + 1] = 1;
            if (!q.answers[k].isNull())
                entry.answers[k + 1] = literal(q.answers[k]);
        }
        for (int k = 0; k < kPictureSlots; ++k) {
            if (!q.diagrams[k].isNull())
                entry.diagrams[k + 1] = literal(q.diagrams[k]);
            if (!q.exhibits[k].isNull())
                entry.exhibits[k + 1] = literal(q.exhibits[k]);
        }
        entry.category = q.category;
        if (!q.sub_exam.isNull())
            entry.sub_exam = literal(q.sub_exam);
        if (!q.tutor_video.isNull())
            entry.tutor_video = literal(q.tutor_video);
    }
    return std::nullopt;
}

step_result finish_load(const bank_definition& bank)
{
    question_count = static_cast<int16>(bank.question_total);
    return std::nullopt;
}

}  // namespace tamsel::banks
