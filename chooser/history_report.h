#pragma once
// The history report: one HTML file per user and test, a header line and one
// line per completed run, newest first; and the plain-text summary that the
// history mail sends.

#include "platform/error_log.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace tamsel::finalscore {

QString history_header(const QString& student_name, const QString& test_name);

struct history_run {
    int quiz_choice = 0;
    QString question_set_mode;
    int right = 0;
    int total = 0;
    QDateTime when;
    QLocale locale = QLocale::system();  // the language and forms of the date
    QStringList category_texts;  // the results window's category result texts
    QStringList category_names;
};

// The run's date as the report writes it, in the language and forms of the
// locale (the platform's, for a run): the weekday's full name, a blank, the
// short date, a blank and the long time without its time zone ("Sunday
// 12/13/26 2:05:09 PM" in American English, "Sonntag 13.12.26 14:05:09" in
// German).
QString history_date(const QDateTime& when, const QLocale& locale);
// The locale's long time form without the time zone ("h:mm:ss AP").
QString long_time_format(const QLocale& locale);
QString history_entry(const history_run& run);

// A report holds a line of about 1.5 KB per run: this is some 80,000 runs. A
// larger file at the report's name is not a report.
inline constexpr qint64 kHistoryReportCap = 128 * 1024 * 1024;

// What lies at a report's name before a save: a report of this program
// (its first line is a header of history_header, after a UTF-8 byte-order
// mark where an editor put one; any line end), an empty file, something
// else (another program's file, one damaged at its start, a named pipe, a
// file over kHistoryReportCap: adding an entry to it would change a file
// that is not ours), or a folder or file that cannot be read.
enum class history_file_state { absent, empty, ours, not_ours, unreadable };
history_file_state history_report_state(const QString& report_path);

// Puts entry after the report's header line, before the older entries. CR
// LF, LF and CR alone all end a line of the old report; a UTF-8 byte-order
// mark before it is dropped, and the report written as the program writes
// it (CR LF, no mark).
// The report is replaced whole: a failed write leaves the old report as it
// was and comes back as the error. work_path ("temp.hist") receives the
// previous report, or a fresh header when there was none. A report without
// any line gets a fresh header. The old lines are copied as bytes, whatever
// their encoding. The read and the write are made under the report's lock
// (file_writes::file_lock); a lock that does not come is the error.
// Whatever lies at report_path is extended: add_history_entry first decides
// whether it may be.
step_result save_history(const QString& report_path, const QString& work_path, const QString& header,
                         const QString& entry);

struct history_saved {
    step_result error;            // the report could not be written; the old one is as it was
    std::optional<QString> kept;  // what lay at the report's name was kept aside under this name
    step_result damaged;          // for the log: what lay at the name, and where it went
    QString notice;               // for the user, once: the file that was kept aside
    step_result work_logged;      // for the log: what lay at the work copy's name (not a file of
                                  // ours, or over kHistoryReportCap), and where it went; or a
                                  // folder there, left as it is, and the copy not saved
};

// Adds entry to the report at report_path. A report of ours (or none, or an
// empty file) gets it after its header. Anything else at the name (another
// program's file, a report damaged at its start, a file over
// kHistoryReportCap, a named pipe, a symbolic link wherever it points) is
// kept aside under a name of its own first, and a new report is started;
// when it cannot be moved, nothing is written. A folder at the name, or a
// file that cannot be read, stays as it is and comes back as the error. The
// whole read-change-write holds the report's lock, so two copies of the
// program ending runs together both keep their entries; a lock that does
// not come within its time-out is the error, as a failed write is.
history_saved add_history_entry(const QString& report_path, const QString& work_path, const QString& header,
                                const QString& entry);

// The one message a failed save of the report shows.
QString history_not_saved_message(const QString& report_name);

}  // namespace tamsel::finalscore

namespace tamsel::Module1 {

inline constexpr auto kNoHistoryTitle = u"No History File";
inline constexpr auto kNoHistoryMessage =
    u"  You currently do not have a history file.  This can happen if you\r\n"
    u" have not yet taken a practice test, or you do not have the correct name below.";
inline constexpr auto kTooLongMessage =
    u"Your message is longer than 1000 characters and cannot be launched in Outlook. Please use your web "
    u"based email account or open Outlook and paste the message text into a new mail message by selecting "
    u"Paste from the Edit menu.";
inline constexpr auto kWebMailTitle = u"Web Based Email";
inline constexpr auto kWebMailLaunchMessage =
    u"We will now launch a web browser.  Please go to your email service provider and log into your email "
    u"account.";
inline constexpr auto kWebMailPasteMessage =
    u"You will now have to create an email to your instructor. Click in the text area of your message and "
    u"select the Paste option under the edit menu. This will paste your score into your email.  Make sure "
    u"you have entered your instructors email address in the to field.  Click Send and you are finished!";

struct history_mail {
    QString subject;
    QString summary;
    bool web_way = false;       // clipboard and web mail instead of a mailto: link
    bool too_long = false;      // warn first: over 1000 characters
    QString mailto_url;         // the link for the mail client (mailto way only)
};

// The summary of a report's text (all its lines joined without separators)
// and the way it is sent. A report that lacks the expected parts gives a
// shorter summary, never an error. *searched (when given) gets the number of
// characters the searches passed over.
history_mail history_mail_summary(const QString& joined_report, const QString& mail_type,
                                  qsizetype* searched = nullptr);

// The mail of the report at report_path: its lines (any line end) joined
// without separators, summarised. nullopt when there is no report to read:
// none at the name, a folder, a file that cannot be read, a named pipe, or
// a file over kHistoryReportCap.
std::optional<history_mail> history_mail_of(const QString& report_path, const QString& mail_type);

// "instructions.htm", one line.
QString web_mail_instructions_html();

}  // namespace tamsel::Module1
