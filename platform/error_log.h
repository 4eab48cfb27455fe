#pragma once
// The error log: the main procedures trap a failing step, append one line to
// "error.log" in the current directory and go on with the next step.
//
// Line: date and time, " - ", procedure label, " - ", source label followed
// by the error number, " - ", description, " - ". The lab launcher puts
// " - " between source label and number as well.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tamsel {

// The project's error numbers, one table.
enum class error_code : int {
    file_not_found = 53,
    file_not_written = 75,
    file_not_opened = 70,  // not opened: another copy of the program held the file's lock
    bad_file_format = 62,
    folder_missing = 76,
    not_a_test = 5,
    start_failed = 429,
    bank_link_failed = 9,
    bad_value = 13,
    window_missing = 364,
    not_opened = 432,
    no_mail_program = 433,
};

QString error_description(error_code code);

struct step_error {
    int number = 0;
    QString description;

    static step_error of(error_code code, const QString& detail = {});
    friend bool operator==(const step_error&, const step_error&) = default;
};

// nullopt = the step succeeded.
using step_result = std::optional<step_error>;

// "M/D/YYYY h:mm:ss AM" as the log writes it.
QString log_timestamp(const QDateTime& when);

QString error_log_line(const QDateTime& when, const QString& procedure, const QString& source,
                       int number, const QString& description, bool dash_before_number = false);

class error_log {
public:
    // path: the log file; "error.log" names it in the current directory.
    explicit error_log(QString path = QStringLiteral("error.log"));

    // Appends one line, on a line of its own: half a line that a killed
    // copy left at the end of the log is ended first. A log that cannot be
    // written loses the line: the program must go on whatever the log does.
    void append(const QString& procedure, const QString& source, const step_error& error,
                bool dash_before_number = false);

    // Runs one step; a failure becomes a log line and the caller goes on.
    // Returns the step's own result so that a caller may react to it.
    step_result run(const QString& procedure, const QString& source,
                    const std::function<step_result()>& step);

    void set_clock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    const QString& path() const { return path_; }
    // Lines appended by this object, in order (the file may hold older ones).
    const QStringList& appended() const { return appended_; }

private:
    QString path_;
    std::function<QDateTime()> clock_;
    QStringList appended_;
};

}  // namespace tamsel
