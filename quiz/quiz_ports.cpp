#include "quiz/quiz_ports.h"

#include <QProcess>

namespace tamsel {

QDateTime system_clock::now() const
{
    return QDateTime::currentDateTime();
}

step_result detached_process_starter::start_detached(const QString& program, const QStringList& arguments,
                                                     const QString& working_folder)
{
    if (!QProcess::startDetached(program, arguments, working_folder))
        return step_error::of(error_code::start_failed, program);
    return std::nullopt;
}

step_result recording_process_starter::start_detached(const QString& program, const QStringList& arguments,
                                                      const QString& working_folder)
{
    starts_.append({program, arguments, working_folder});
    if (fails_)
        return step_error::of(error_code::start_failed, program);
    return std::nullopt;
}

}  // namespace tamsel
