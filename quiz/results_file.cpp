#include "quiz/results_file.h"

#include "platform/file_writes.h"
#include "platform/text_files.h"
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
    // The file as it is now, with only what this run changed: another copy
    // that ended a run since this one read the file keeps its flags.
    std::array<QString, kListSlots> flags = quiz_run.result_flags;
    const text_files::read_result now = text_files::read_own_file(path, user_files::kResultsFileCap);
    if (now.ok() && user_files::results_file_sound(now.bytes)) {
        flags = user_files::parse_results_flags(now.bytes);
        for (int id = 1; id <= kMaxQuestions; ++id)
            if (quiz_run.result_flags_read[id].isNull() || quiz_run.result_flags[id] != quiz_run.result_flags_read[id])
                flags[id] = quiz_run.result_flags[id];
    }
    const file_writes::outcome written = file_writes::write_whole(path, user_files::results_file_text(flags));
    if (const step_result kept = written.aside_error())
        log.append(label, source, *kept);
    if (written.error)
        log.append(label, source, *written.error);
    else
        quiz_run.result_flags_read = quiz_run.result_flags;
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
