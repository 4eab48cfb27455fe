#pragma once
// The loaded practice test: question records, the question table, the
// category table and the test header. These are program-wide records by
// design: the bank modules fill them and every window reads them. There is
// one user-interface thread, so nothing here is locked.

#include <QString>
#include <array>
#include <cstdint>

namespace tamsel {

using int16 = std::int16_t;

inline constexpr int kMaxQuestions = 2000;
inline constexpr int kMaxCategories = 150;
inline constexpr int kAnswerSlots = 6;
inline constexpr int kPictureSlots = 3;

// One question. Fields in their declared order; arrays keep slot 0, which is
// never used, so slot k is the letter A + k - 1.
struct question_record {
    QString question_text;
    std::array<QString, kAnswerSlots + 1> answers;
    std::array<int16, kAnswerSlots + 1> correct_marks{};
    QString explanation;
    QString question_kind;
    std::array<QString, kPictureSlots + 1> diagrams;
    std::array<QString, kPictureSlots + 1> exhibits;
    int16 question_id = 0;
    QString clue;
    QString reference;
    int16 answer_state = 0;  // 0 reset, 3 not yet answered, 1 right, 2 wrong
    std::array<int16, kAnswerSlots + 1> selections{};
    QString typed_answer;
    int16 answer_order_fixed = 0;
    int16 category = 0;
    QString tutor_video;
    int16 quiz_number = 0;
    QString sub_exam;

    bool operator==(const question_record&) const = default;
};

// Values of answer_state.
inline constexpr int16 kStateReset = 0;
inline constexpr int16 kStateRight = 1;
inline constexpr int16 kStateWrong = 2;
inline constexpr int16 kStateNotAnswered = 3;

struct category_table_record {
    std::array<QString, kMaxCategories + 1> names;
    int16 has_categories = 0;
    std::array<int16, kMaxCategories + 1> asked_counts{};
    std::array<int16, kMaxCategories + 1> right_counts{};
    int16 count = 0;
    int16 category_mode = 0;
    std::array<int16, kMaxCategories + 1> chosen{};
    std::array<int16, kMaxCategories + 1> listed{};

    bool operator==(const category_table_record&) const = default;
};

// The six texts that describe the loaded test. Banks of the two-part tests
// keep a second copy of the id and the name, as their entries write both.
struct test_header_record {
    QString test_id;
    QString test_name;
    QString test_description;
    QString test_release;
    QString author_email;
    QString author_bio;
    QString test_id_copy;
    QString test_name_copy;

    bool operator==(const test_header_record&) const = default;
};

using question_table_type = std::array<question_record, kMaxQuestions + 1>;

extern question_table_type question_table;  // entries 1..2000, entry 0 unused
extern question_record current_question;    // copy of the entry being shown
extern int16 question_count;
extern int16 questions_available;
extern category_table_record category_table;
extern test_header_record test_header;

// Puts the records above back to their process-start state (everything zero
// or empty). The program never needs this; tests do.
void reset_question_records();

}  // namespace tamsel
