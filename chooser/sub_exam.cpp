#include "chooser/sub_exam.h"

#include "model/run_state.h"
#include "startup/module1_core.h"

namespace tamsel::pick_a_quiz {

namespace {

int last_entry()
{
    return qBound(0, static_cast<int>(question_count), kMaxQuestions);
}

}  // namespace

bank_finder compiled_bank_finder()
{
    return [](QStringView module) { return banks::find_bank(module); };
}

QString two_part_module_for(const QString& test_id)
{
    const QString id = test_id.trimmed();
    if (id.left(4) == u"5001") {
        const QString last = id.right(1);
        if (last == u"1")
            return QStringLiteral("CCNA_801_1");
        if (last == u"2")
            return QStringLiteral("CCNA_801_2");
        if (last == u"3")
            return QStringLiteral("CCNA_801_3");
        return {};
    }
    if (test_id == u"56911")
        return QStringLiteral("RGT_MPLS_1");
    return {};
}

bool load_two_part_bank(const QString& test_id, const bank_finder& finder, error_log& log)
{
    const QString procedure = QStringLiteral("CCNA_Select_Click()");
    const QString source = QStringLiteral("pick_a_quiz");
    const QString module = two_part_module_for(test_id);
    if (module.isEmpty())
        return false;
    const banks::bank_module* bank = finder ? finder(module) : nullptr;
    if (!bank || !bank->load_test_bank) {
        log.append(procedure, source,
                   step_error::of(error_code::bank_link_failed,
                                  module + QStringLiteral(" is not part of this program")));
        return false;
    }
    if (step_result failed = bank->load_test_bank()) {
        log.append(procedure, source, *failed);
        return false;
    }
    return true;
}

std::optional<std::array<QString, 3>> exam_option_captions(const QString& test_id)
{
    if (test_id == u"50011" || test_id == u"50012" || test_id == u"50013")
        return std::array<QString, 3>{QStringLiteral("INTRO (640-821)"), QStringLiteral("ICND (640-811)"),
                                      QStringLiteral("CCNA (640-801)")};
    if (test_id == u"56911")
        return std::array<QString, 3>{QStringLiteral("BGP (642-661)"), QStringLiteral("MPLS (640-910)"),
                                      QStringLiteral("BGP+MPLS (642-691)")};
    return std::nullopt;
}

QString sub_exam_of_option(int index)
{
    if (index == 2)
        return QStringLiteral("icnd");
    if (index == 3)
        return QStringLiteral("combo");
    return QStringLiteral("intro");
}

bool in_sub_exam(const question_record& entry, const QString& chosen_sub_exam)
{
    if (chosen_sub_exam == u"intro")
        return entry.sub_exam == u"intro" || entry.sub_exam.toLower() == u"q1";
    if (chosen_sub_exam == u"icnd")
        return entry.sub_exam == u"icnd" || entry.sub_exam.toLower() == u"q2";
    return true;
}

int16 count_sub_exam(const QString& chosen_sub_exam)
{
    if (chosen_sub_exam != u"intro" && chosen_sub_exam != u"icnd")
        return question_count;
    int16 n = 0;
    for (int i = 1; i <= last_entry(); ++i)
        if (in_sub_exam(question_table[i], chosen_sub_exam))
            ++n;
    return n;
}

std::optional<QStringList> fill_subexam_categories()
{
    if (quiz_run.retake_request > 0)
        return std::nullopt;
    for (int c = 1; c <= kMaxCategories; ++c)
        category_table.listed[c] = 0;
    for (int i = 1; i <= last_entry(); ++i) {
        const question_record& entry = question_table[i];
        if (in_sub_exam(entry, settings.chosen_sub_exam) && entry.category >= 0
            && entry.category <= kMaxCategories)
            category_table.listed[entry.category] = -1;
    }
    QStringList names;
    const int categories = qBound(0, static_cast<int>(category_table.count), kMaxCategories);
    for (int c = 1; c <= categories; ++c)
        if (category_table.listed[c] == -1)
            names.append(category_table.names[c]);
    return names;
}

std::optional<sub_exam_view> CCNA_Select_click(int16 index, const bank_finder& finder, error_log& log)
{
    if (!Module1::is_two_part_exam())
        return std::nullopt;
    settings.chosen_sub_exam = sub_exam_of_option(index);
    settings.chosen_sub_exam_index = index;
    // A bank that is missing or fails part way leaves records that belong
    // to no test: the choice ends here, as a failing statement ends the
    // handler, and nothing is counted or listed from them.
    if (!load_two_part_bank(test_header.test_id, finder, log)) {
        log.append(QStringLiteral("CCNA_Select_Click()"), QStringLiteral("pick_a_quiz"),
                   step_error::of(error_code::bank_link_failed,
                                  QStringLiteral("the exam part was not chosen: its questions could not be loaded")));
        return std::nullopt;
    }

    sub_exam_view view;
    questions_available = count_sub_exam(settings.chosen_sub_exam);
    view.total = questions_available;
    view.categories_to_ask = fill_subexam_categories();
    view.show_tabs = category_table.has_categories != 0;
    quiz_run.questions_to_ask = static_cast<int16>(questions_available / 4);
    view.count_text = QString::number(quiz_run.questions_to_ask);
    view.spinner_maximum = quiz_run.questions_to_ask;
    view.spinner_position = 1;
    return view;
}

}  // namespace tamsel::pick_a_quiz
