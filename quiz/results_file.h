#pragma once
// The results flags file: per user and test, which questions were last
// graded wrong. 2000 lines ended by CR LF, line i for question id i:
// " <flag>, <i>" (flag 1 = wrong, 0 = right or not flagged).

#include "model/run_state.h"
#include "platform/error_log.h"

#include <QByteArray>
#include <QString>

namespace tamsel::quest {

// Writes the results flags file of the loaded test and user whole, under
// the file's lock (another copy of the program may write it too). The file
// is read again under the lock, and only the flags this run changed since
// it read the file (result_flags against result_flags_read), and those
// whose slot in result_flags_read is empty (the flags a damaged file had set
// at the start), are set in it: another copy's run that ended in between
// keeps its flags. A missing file is written from this run's flags alone.
// A file that is not sound then (damaged since the run's start, a link, a
// pipe, a file over kResultsFileCap) is kept aside as "<name>.damaged"
// first (logged; notice, when given, receives what the user is told once),
// and the flags it had set as far as it can be read are written with the
// run's, as after a damaged file at the start; when it cannot be moved,
// nothing is written. A failed write, or a lock that did not come, becomes
// a "write_results_file()" log line, leaves the previous file intact at its
// name (a damaged one put back) and comes back, for the user to be told.
step_result write_results_file(error_log& log, QString* notice = nullptr);

// What the user is told when the flags could not be saved.
QString results_not_saved_message(const QString& path);

}  // namespace tamsel::quest
