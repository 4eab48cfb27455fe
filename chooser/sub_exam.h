#pragma once
// The sub-exam choice of the two-part tests ("50011", "50012", "50013":
// INTRO and ICND; "56911": BGP and MPLS): which part is taken, the bank
// reload by test id, the part's question count and its category list.

#include "banks/bank_registry.h"
#include "model/question_record.h"
#include "platform/error_log.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace tamsel::pick_a_quiz {

// Finds a compiled bank module by name. The program uses
// banks::find_bank; tests put a fixture bank in place of a two-part bank.
using bank_finder = std::function<const banks::bank_module*(QStringView module)>;
bank_finder compiled_bank_finder();

// The bank module of a two-part test id: "5001" + "1", "2", "3" (trimmed id)
// give CCNA_801_1, CCNA_801_2, CCNA_801_3; "56911" gives RGT_MPLS_1. Empty
// for every other id.
QString two_part_module_for(const QString& test_id);

// Loads the two-part bank of the test id through the finder. A bank that is
// not compiled into the program loads nothing; that, and a bank that fails
// part way, is written to the error log ("CCNA_Select_Click()",
// "pick_a_quiz") and false comes back. The records keep what was loaded.
bool load_two_part_bank(const QString& test_id, const bank_finder& finder, error_log& log);

// The option captions for the four two-part ids; nullopt for any other id
// (the captions stay as they are).
std::optional<std::array<QString, 3>> exam_option_captions(const QString& test_id);

// The sub-exam value of an option index: 2 "icnd", 3 "combo", any other
// "intro".
QString sub_exam_of_option(int index);

// Whether an entry belongs to the part: "intro" takes tags "intro" (exact)
// and "q1" (any case), "icnd" takes "icnd" (exact) and "q2" (any case),
// anything else takes every entry.
bool in_sub_exam(const question_record& entry, const QString& chosen_sub_exam);

// Number of questions of the part among entries 1..question_count
// ("combo": question_count itself).
int16 count_sub_exam(const QString& chosen_sub_exam);

// fill_subexam_categories: while a retake is requested (retake_request > 0)
// nullopt: the lists stay as they are. Otherwise listed(1..150) is rebuilt
// from the part's entries and the names of the listed categories 1..count
// come back, in category order, for "Categories to Ask:" ("Categories NOT
// to Ask:" is emptied). Categories outside 1..150 list nothing.
std::optional<QStringList> fill_subexam_categories();

// What the chooser shows after a sub-exam choice.
struct sub_exam_view {
    int16 total = 0;              // "Total Questions:" label and howmany
    QString count_text;           // howmanyq
    int16 spinner_maximum = 0;
    int16 spinner_position = 1;
    bool show_tabs = false;       // the whole tab control
    std::optional<QStringList> categories_to_ask;  // nullopt: lists left alone
};

// CCNA_Select.Click: nullopt (nothing done) when the loaded test is not a
// two-part test. Otherwise sets settings.chosen_sub_exam and
// chosen_sub_exam_index, reloads the bank by the test id, sets
// questions_available to the part's count and questions_to_ask to a
// quarter of it. A bank that cannot be loaded (not compiled in, or failing
// part way) ends the choice there: both log lines are written, nullopt
// comes back and nothing is counted from the records.
std::optional<sub_exam_view> CCNA_Select_click(int16 index, const bank_finder& finder, error_log& log);

}  // namespace tamsel::pick_a_quiz
