#include "quiz/results_file.h"

#include "quiz/file_output.h"
#include "startup/user_files.h"

namespace tamsel::quest {

void write_results_file(error_log& log)
{
    const QString path = user_files::results_file_name(test_header.test_id, program.student_name);
    if (auto failed = quiz_files::write_whole(path, user_files::results_file_text(quiz_run.result_flags)))
        log.append(QStringLiteral("write_results_file()"), QStringLiteral("quest3"), *failed);
}

}  // namespace tamsel::quest
