#pragma once
// The user's name and the names of the files kept per user and test in the
// current directory. Every reader, writer and delete of these files builds
// the name here, so that they always agree.
//
// The name part is made safe before it goes into a file name: the name box
// can hold any text (the history reset uses it as typed), and "../x" or "/"
// must never reach a path. A name cleaned by clean_student_name passes
// through unchanged.

#include "model/run_state.h"
#include "platform/error_log.h"
#include "platform/text_files.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace tamsel::user_files {

// The user name as a quiz start keeps it: upper case; "STUDENT" when empty
// or all blanks; then every character but blank, "0".."9" and the letters
// of every script replaced by a blank, in place (leading and trailing blanks
// stay, so "a.b c!" becomes "A B C ", "***" three blanks and "Иван"
// "ИВАН"). Letters beyond A-Z are kept so that different names give
// different files; a name of A-Z, digits and blanks gives the same name as
// it always did. No path separator, dot or control character survives.
QString clean_student_name(const QString& typed);

// Upper case, and every character but blank, digit and letter a blank. The
// identity on cleaned names.
QString file_safe_name(const QString& student_name);

// Results flags file: test id, ".", name, ".results" ("70123.STUDENT.results").
// The name keeps its blanks.
QString results_file_name(const QString& test_id, const QString& student_name);

// Category-quiz file: test id, ".", name, ".categ.results"
// ("70123.BOB.categ.results"). The name keeps its blanks.
QString categ_results_file_name(const QString& test_id, const QString& student_name);

// History report: "history.", test id, ".", the name trimmed, ".htm"
// ("history.70123.BOB.htm").
QString history_file_name(const QString& test_id, const QString& student_name);

// What View History does with the history report at path. Only a regular
// file is handed to the desktop. A link (wherever it points, also a dangling
// one), named pipe, device or socket at the name is not the program's
// report: it is kept aside as "<name>.damaged" under the report's lock
// (file_writes::clear_name) before anything opens it, and its target is
// never opened. A folder at the name may hold the user's own files and is
// left as it is. Either way there is no report to open, and logged says
// what was found and done, for the error log; the caller then tells the
// user as for a missing report.
struct report_to_view {
    bool open = false;  // a report of the program's own is at the name
    step_result logged; // nullopt: nothing to log
};
report_to_view history_report_to_view(const QString& path);

// The results flags file: 2000 lines ended by CR LF, line i for question id
// i: " <flag>, <i>" (flag 1 = asked and not answered right, 0 = right or not
// flagged). A flag that is not a number is written as 0, as the reader counts
// it, so the file is always complete.
QByteArray results_file_text(const std::array<QString, kListSlots>& flags);

// A results flags file is some 20 KB; a file over this size at its name is
// damaged, never loaded.
inline constexpr qint64 kResultsFileCap = 1024 * 1024;

// Every flag "0", then the first field of line n becomes flag n: its
// leading number when that is a whole 16-bit number, else 0 (text that is no
// number, "1.5" or a huge number all read as 0). CR LF, LF and CR alone end
// a line. Lines past 2000 are ignored, missing lines stay "0", an overlong
// line is read in part. Slot 0 stays empty.
std::array<QString, kListSlots> parse_results_flags(const QByteArray& contents);
// The same over a file; a missing or unreadable file, or one that is no
// regular file or over kResultsFileCap, gives all "0".
std::array<QString, kListSlots> read_results_flags(const QString& path);

// A results flags file as the question window writes it: 2000 lines, line n
// "<flag>, <n>" (blanks around the numbers, any line end). Anything else was
// damaged (cut short, edited, another file at its name).
bool results_file_sound(const QByteArray& contents);

// Whether what a read of the results flags file found is damaged: no
// regular file, over kResultsFileCap, or a file that is not sound.
bool results_file_damaged(const text_files::read_result& read);

// The results flags file at path as it is now, read while the caller holds
// the lock of its folder (file_writes::file_lock), so that what another copy
// wrote since an earlier read is read as it is. A file that is not sound
// (cut short, edited, a link, pipe or device, over kResultsFileCap) is read
// as far as it goes and then kept aside as "<name>.damaged"
// (text_files::keep_damaged_file): under the lock it is still the file that
// was read. A folder or a file that cannot be read stays where it is.
struct results_file_now {
    text_files::read_result read;            // what lay at the name
    std::array<QString, kListSlots> flags;   // parse_results_flags of what could be read
    bool sound = false;                      // a flags file as the question window writes it
    std::optional<text_files::set_aside> aside;  // the damaged file, where it went (kept is
                                                 // nullopt when it could not be moved)
};
results_file_now read_results_file_now(const QString& path);

// Whether this run changed the flag of question id since it read the file
// (result_flags against result_flags_read; an empty slot counts as changed).
bool run_changed_flag(int id);

// The flags of a damaged results flags file, kept aside, become this run's
// own: each flag it had set (not "0") that this run has not changed is set
// in result_flags, and the slot in result_flags_read is emptied, so that
// the run's save sets it in whatever file is at the name then. The other
// flags, the lines after a cut included, stay as the file then has them.
void take_flags_of_damaged_file(const std::array<QString, kListSlots>& damaged);

}  // namespace tamsel::user_files
