#include "quiz/results_file.h"

#include "platform/file_writes.h"
#include "startup/user_files.h"

#include <QDir>

namespace tamsel::quest {

step_result write_results_file(error_log& log)
{
    const QString label = QStringLiteral("write_results_file()");
    const QString source = QStringLiteral("quest3");
    const QString path = user_files::results_file_name(test_header.test_id, program.student_name);
    const file_writes::file_lock lock(path);
    if (!lock.locked()) {
        log.append(label, source, lock.problem());
        return lock.problem();
    }
    const file_writes::outcome written =
        file_writes::write_whole(path, user_files::results_file_text(quiz_run.result_flags));
    if (const step_result kept = written.aside_error())
        log.append(label, source, *kept);
    if (written.error)
        log.append(label, source, *written.error);
    return written.error;
}

QString results_not_saved_message(const QString& path)
{
    return QStringLiteral("The questions you answered incorrectly in this run could not be saved to \"")
           + QDir::toNativeSeparators(path)
           + QStringLiteral("\". The file was left as it was, and \"Ask only the questions I missed last time\" "
                            "will ask the questions of an earlier run.");
}

}  // namespace tamsel::quest
