#pragma once
// The one loader behind every bank module. A bank is a compiled table of
// literals (generated from the bank's YAML source); its entry and links call
// the steps below in the fixed order of a bank load:
//   begin_load (header, clear loop, category names), fill_link for link 1
//   (questions 1..6) and each further link k (questions 7k-7..7k-1), and
//   finish_load (question_count = N) after the last question.
// Texts are not copied: the records share the static literals.

#include "model/question_record.h"
#include "platform/error_log.h"

#include <QStringView>
#include <array>
#include <functional>

namespace tamsel::banks {

struct bank_question {
    QStringView question_text;
    QStringView explanation;
    QStringView clue;
    QStringView question_kind;
    QStringView reference;
    std::array<QStringView, kAnswerSlots> answers;  // a null view: slot not written
    std::array<bool, kAnswerSlots> marks;
    std::array<QStringView, kPictureSlots> diagrams;
    std::array<QStringView, kPictureSlots> exhibits;
    int16 category;
    QStringView sub_exam;     // null: not written
    QStringView tutor_video;  // null: not written
};

struct bank_definition {
    QStringView module;
    // Header policy. Most banks set every header text and clear all 2000
    // entries, sub_exam included; some set no author, no test id, or clear
    // entries 1..1000 only and keep sub_exam.
    bool sets_test_id;
    bool sets_author;
    bool writes_header_copies;
    int16 clear_range;
    bool clears_sub_exam;
    QStringView test_id;
    QStringView test_name;
    QStringView test_description;
    QStringView test_release;
    QStringView author_email;
    QStringView author_bio;
    const QStringView* categories;
    int category_count;
    const bank_question* questions;
    int question_total;
};

// Number of links of a bank of n questions: the entry counts as link 1.
constexpr int link_count(int n) { return (n + 7) / 7; }
constexpr int first_of_link(int link) { return link == 1 ? 1 : 7 * link - 7; }
constexpr int last_of_link(int link, int n)
{
    const int last = link == 1 ? 6 : 7 * link - 1;
    return last < n ? last : n;
}

step_result begin_load(const bank_definition& bank);
step_result fill_link(const bank_definition& bank, int link);
step_result finish_load(const bank_definition& bank);

// Test seam: a hook that makes link `link` of `module` fail before it fills
// anything, as a failing statement would. Pass an empty function to clear.
void set_link_fault(std::function<bool(QStringView module, int link)> fault);

// A view on a static literal, shared and not copied.
inline QString literal(QStringView text)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), text.size());
}

}  // namespace tamsel::banks
