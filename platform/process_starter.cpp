#include "platform/process_starter.h"

#include <QProcess>

namespace tamsel {

step_result qt_process_starter::start_detached(const QString& program, const QStringList& arguments,
                                               const QString& working_directory)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, working_directory, &pid))
        return step_error::of(error_code::start_failed, program);
    started_.append(pid);
    return std::nullopt;
}

step_result recording_process_starter::start_detached(const QString& program,
                                                      const QStringList& arguments,
                                                      const QString& working_directory)
{
    starts_.append(start{program, arguments, working_directory});
    if (fail_all_ || failing_.contains(program))
        return step_error::of(error_code::start_failed, program);
    return std::nullopt;
}

}  // namespace tamsel
