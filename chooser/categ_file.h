#pragma once
// The category-quiz file: after a category run the results window stores
// the chosen categories and the missed question ids; a later start with
// "Only ask questions answered incorrectly last time." asks exactly those
// questions again. Named by user_files::categ_results_file_name, in the
// current directory. Lines end with CR LF:
//   True
//    1, 3, 12;          chosen categories, standard form, closed by ";"
//    2                  missed count
//    17                 one missed question id a line
//    230

#include "platform/error_log.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tamsel::finalscore {

// The file's bytes for the chosen categories (1..count), missed_count and
// missed_list(1..missed_count) of the shared records. A count outside
// 0..2000 is taken as its nearest bound.
QByteArray categ_results_text();

// Writes the file of the loaded test and student_name, replacing an older
// one whole under the file's lock (another copy of the program may write it
// too): on any failure, a lock that does not come included, the older file
// stays as it was and the error comes back for the caller to log and tell.
// What lay at the name and was not the program's file (a link, a pipe, a
// device, a file over kCategFileCap) is kept aside as "<name>.damaged"
// first; kept, when given, receives the log entry that tells of it. When it
// cannot be moved, nothing is written.
step_result save_categ_results(step_result* kept = nullptr);

// Removes the file of the loaded test and student_name after a run that is
// no category run (file_writes::remove_file, under the file's lock): only
// the program's own regular file is deleted. A link (dangling or not; its
// target is never touched), pipe or device at the name, and a file over
// kCategFileCap (far too large to be the program's), is kept aside as
// "<name>.damaged".
// Returns the error-log entries: what was kept aside, and that the name
// could not be cleared (a folder there stays, and is reported so).
QList<step_error> remove_categ_results();

// What the user is told when the category-quiz file could not be saved.
QString categ_not_saved_message(const QString& name);

}  // namespace tamsel::finalscore

namespace tamsel::pick_a_quiz {

// A category-quiz file holds at most 2000 ids, some 20 KB; a file over this
// size at its name is damaged, never loaded.
inline constexpr qint64 kCategFileCap = 1024 * 1024;

enum class categ_file_status {
    absent,        // no file
    unreadable,    // a folder at the name, or a file that cannot be read
    unusable,      // damaged: first item not "True", a category outside
                   // 0..150, no missed count, no regular file, or over
                   // kCategFileCap
    no_positions,  // a missed count of 0, or no id of a question of the bank
    loaded,        // the run state was set from the file
};

struct categ_read_result {
    categ_file_status status = categ_file_status::absent;
    QString problem;  // for the error log when unreadable or unusable
};

// Reads the file of the loaded test and student_name. Only a file that gives
// at least one position changes the shared records (all or nothing):
// category_mode = -1, the named categories chosen and listed (others keep
// their marks), quiz_start = quiz_stride = 1, ask_order(1..n) = the ids in
// file order and questions_to_ask = missed_count = n, where the ids are
// those in 1..question_count, at most the stated missed count and 2000.
// Ids that are no number or lie outside the bank are skipped. The saved
// result flags are left as they are.
categ_read_result read_categ_results();

}  // namespace tamsel::pick_a_quiz
