#include "quiz/quiz_ports.h"

#include <QProcess>

namespace tamsel {

QDateTime system_clock::now() const
{
    return QDateTime::currentDateTime();
}

bool detached_process_starter::start(const QString& program, const QStringList& arguments,
                                     const QString& working_folder)
{
    return QProcess::startDetached(program, arguments, working_folder);
}

bool recording_process_starter::start(const QString& program, const QStringList& arguments,
                                      const QString& working_folder)
{
    starts_.append({program, arguments, working_folder});
    return result_;
}

}  // namespace tamsel
