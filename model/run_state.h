#pragma once
// The quiz-run state, the settings record, the partner record and the
// program-wide values. Program-wide by design, like the question records.

#include "model/question_record.h"

#include <QDateTime>
#include <QString>
#include <array>

namespace tamsel {

inline constexpr int kListSlots = kMaxQuestions + 1;

struct quiz_run_state {
    int16 current_entry = 0;
    int16 current_position = 0;
    int16 questions_to_ask = 0;
    std::array<int16, kListSlots> ask_order{};
    int16 quiz_start = 0;
    int16 quiz_stride = 0;
    std::array<int16, kListSlots> intro_list{};
    std::array<int16, kListSlots> icnd_list{};
    int16 quiz_choice = 0;       // 1..4 quiz A..D, 5 all questions, 6 final exam
    int16 retake_request = 0;
    int16 retake_missed = 0;
    int16 ask_saved_wrong = 0;   // 1 = only saved wrong ones, 99 = not
    int16 right_count = 0;
    int16 last_grade = 0;        // 1 right, 99 wrong
    std::array<QString, kListSlots> given_answers;  // by entry
    std::array<QString, kListSlots> result_flags;   // by question_id
    // result_flags as the results flags file held them when this run read
    // (or last wrote) it; empty where never read, and where a damaged file
    // had the flag set. A save changes only the flags that differ from these
    // and the empty ones, so another copy's run is not undone.
    std::array<QString, kListSlots> result_flags_read;
    int16 missed_count = 0;
    std::array<int16, kListSlots> missed_list{};
    int16 answer_count = 0;
    int16 timed_quiz = 0;        // 1 timed, 99 time is up or results shown
    int16 time_limit_minutes = 0;
    QDateTime quiz_start_time;
    int16 show_answer_when_right = 0;
    int16 show_answer_when_wrong = 0;
    int16 random_answer_order = 0;
    int16 random_question_order = 0;
    int16 show_answer_count = 0;
    int16 radio_for_single = 0;
    int16 back_button_enabled = 0;
    int16 live_scoring = 0;
};

struct settings_record {
    int16 question_page_ready = 0;
    QString page_guard_html;
    std::array<QString, kAnswerSlots + 1> option_labels;
    QString data_folder;     // ends with "/"
    QString program_folder;  // ends with "/"
    QString input_kind;
    int16 correct_count = 0;
    int16 font_size = 0;
    QString edition_name;
    QString feedback_address;
    QString font_name;
    int16 embed_media_player = 0;
    int16 answer_from_next = 0;
    int16 chosen_sub_exam_index = 0;
    std::array<QString, 36> pie_colors;
    QString chosen_sub_exam;
    int16 retake_sub_exam_index = 0;
    QString question_set_mode;
    int16 show_category_names = 0;
    int16 has_tutor_videos = 0;
    int16 modal_wait = 0;
    int16 exit_requested = 0;
    int16 first_start = 0;
    QString return_form;
};

struct oem_info_record {
    int16 is_oem = 0;
    QString oem_code;
    QString oem_contact;
    int16 partner_found = 0;
    int16 partner_count = 0;
    std::array<QString, 31> partner_codes;
};

struct program_values {
    QString data_file_name;
    QString student_name;
    int16 study_saver_mode = 0;
    QString mail_type;
    QString verdict_position;
    int16 page_loaded = 0;
    int16 quest_width = 0;
    int16 quest_height = 0;
    int16 print_mode = 0;
    int16 card_count = 0;
};

extern quiz_run_state quiz_run;
extern settings_record settings;
extern oem_info_record oem_info;
extern program_values program;

// Process-start state of every record of this header and of
// question_record.h. For tests.
void reset_shared_state();

}  // namespace tamsel
