#pragma once
// Facts of the loaded question table that the bank tests ask about.

#include "model/run_state.h"

#include <QString>
#include <set>
#include <vector>

namespace tamsel::testing {

// The highest answer slot that holds a text (0: none).
inline int filled_answers(const question_record& r)
{
    int n = 0;
    for (int k = 1; k <= kAnswerSlots; ++k)
        if (!r.answers[k].isEmpty())
            n = k;
    return n;
}

// The slots marked correct, in order.
inline std::vector<int> marked_slots(const question_record& r)
{
    std::vector<int> out;
    for (int k = 1; k <= kAnswerSlots; ++k)
        if (r.correct_marks[k] == 1)
            out.push_back(k);
    return out;
}

inline bool is_fill_in(const question_record& r)
{
    return r.question_kind.left(4).toUpper() == u"FILL";
}

inline const QString& text_of(const question_record& r) { return r.question_text; }
inline const QString& explanation_of(const question_record& r) { return r.explanation; }
inline const QString& reference_of(const question_record& r) { return r.reference; }
inline const QString& clue_of(const question_record& r) { return r.clue; }

// Which of the loaded questions 1..question_count have a field for which
// `test` holds.
template <typename Field, typename Test>
std::set<int> questions_where(Field field, Test test)
{
    std::set<int> out;
    for (int i = 1; i <= question_count; ++i)
        if (test(field(question_table[i])))
            out.insert(i);
    return out;
}

}  // namespace tamsel::testing
