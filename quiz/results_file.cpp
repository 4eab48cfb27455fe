#include "quiz/results_file.h"

#include "platform/file_writes.h"
#include "platform/text_files.h"
#include "startup/user_files.h"

#include <QDir>

namespace tamsel::quest {

step_result write_results_file(error_log& log, QString* notice)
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
    // that ended a run since this one read the file keeps its flags. A file
    // damaged since (or one the start could not keep aside) is kept aside
    // first, and the flags it had set are the run's own, as at the start.
    const user_files::results_file_now now = user_files::read_results_file_now(path);
    if (now.aside) {
        if (!now.aside->kept) {
            const step_error failed = step_error::of(error_code::file_not_written, now.aside->log_detail);
            log.append(label, source, failed);
            return failed;
        }
        user_files::take_flags_of_damaged_file(now.flags);
    }
    std::array<QString, kListSlots> flags = quiz_run.result_flags;
    if (now.sound) {
        flags = now.flags;
        for (int id = 1; id <= kMaxQuestions; ++id)
            if (user_files::run_changed_flag(id))
                flags[id] = quiz_run.result_flags[id];
    }
    const file_writes::outcome written = file_writes::write_whole(path, user_files::results_file_text(flags));
    // A save that fails leaves the old file as it was: the damaged file goes
    // back to its name (still free under the lock).
    if (now.aside && !(written.error && text_files::rename_no_replace(*now.aside->kept, path))) {
        log.append(label, source, step_error::of(error_code::bad_file_format, now.aside->log_detail));
        if (notice)
            *notice = now.aside->notice;
    }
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
