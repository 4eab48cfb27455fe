#pragma once
// The grading keys of a router lab question, for tests that play the lab
// program: what a run that solves the lab reports.

#include "model/question_record.h"
#include "quiz/labs.h"

#include <QList>

namespace tamsel::testing {

// The keys of the record's answer slots, in slot order; slots without a key
// are left out.
inline QList<quest::grading_key> grading_keys_of(const question_record& r)
{
    QList<quest::grading_key> keys;
    for (int slot = 1; slot <= kAnswerSlots; ++slot)
        if (auto key = quest::parse_grading_key(r.answers[slot]))
            keys << *key;
    return keys;
}

}  // namespace tamsel::testing
