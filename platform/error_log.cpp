#include "platform/error_log.h"

#include "platform/file_writes.h"

#include <QFile>

namespace tamsel {

QString error_description(error_code code)
{
    switch (code) {
    case error_code::file_not_found: return QStringLiteral("File not found");
    case error_code::file_not_written: return QStringLiteral("File could not be written");
    case error_code::file_not_opened: return QStringLiteral("File could not be opened");
    case error_code::bad_file_format: return QStringLiteral("File is damaged or of the wrong format");
    case error_code::folder_missing: return QStringLiteral("Folder not found");
    case error_code::not_a_test: return QStringLiteral("No such test");
    case error_code::start_failed: return QStringLiteral("Program could not be started");
    case error_code::bank_link_failed: return QStringLiteral("Question bank could not be loaded");
    case error_code::bad_value: return QStringLiteral("Value of the wrong type");
    case error_code::window_missing: return QStringLiteral("Window is not loaded");
    case error_code::not_opened: return QStringLiteral("No program of the desktop opened the file");
    case error_code::no_mail_program: return QStringLiteral("No mail program of the desktop took the message");
    }
    return QStringLiteral("Unknown error");
}

step_error step_error::of(error_code code, const QString& detail)
{
    QString text = error_description(code);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return {static_cast<int>(code), text};
}

QString log_timestamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

QString error_log_line(const QDateTime& when, const QString& procedure, const QString& source,
                       int number, const QString& description, bool dash_before_number)
{
    const QString separator = QStringLiteral(" - ");
    return log_timestamp(when) + separator + procedure + separator + source
           + (dash_before_number ? separator : QString()) + QString::number(number) + separator
           + description + separator;
}

error_log::error_log(QString path)
    : path_(std::move(path)), clock_([] { return QDateTime::currentDateTime(); })
{
}

void error_log::append(const QString& procedure, const QString& source, const step_error& error,
                       bool dash_before_number)
{
    const QString line = error_log_line(clock_(), procedure, source, error.number,
                                        error.description, dash_before_number);
    appended_.append(line);
    // A link, pipe or device at the log's name is not our log: it is kept
    // aside (and said so in the new log) rather than written through or
    // waited on. Each entry starts on a line of its own, also after half a
    // line that a killed copy left.
    const file_writes::outcome written =
        file_writes::append(path_, line.toUtf8() + '\n', file_writes::line_start::own_line);
    if (const step_result kept = written.aside_error(); kept && written.ok()) {
        const QString note = error_log_line(clock_(), QStringLiteral("error_log::append()"),
                                            QStringLiteral("error_log"), kept->number, kept->description);
        appended_.append(note);
        file_writes::append(path_, note.toUtf8() + '\n', file_writes::line_start::own_line);
    }
}

step_result error_log::run(const QString& procedure, const QString& source,
                           const std::function<step_result()>& step)
{
    step_result result = step();
    if (result)
        append(procedure, source, *result);
    return result;
}

}  // namespace tamsel
