#include "model/question_record.h"
#include "model/run_state.h"

namespace tamsel {

question_table_type question_table;
question_record current_question;
int16 question_count = 0;
int16 questions_available = 0;
category_table_record category_table;
test_header_record test_header;

quiz_run_state quiz_run;
settings_record settings;
oem_info_record oem_info;
program_values program;

void reset_question_records()
{
    for (auto& entry : question_table)
        entry = question_record{};
    current_question = {};
    question_count = 0;
    questions_available = 0;
    category_table = {};
    test_header = {};
}

void reset_shared_state()
{
    reset_question_records();
    quiz_run = {};
    settings = {};
    oem_info = {};
    program = {};
}

}  // namespace tamsel
