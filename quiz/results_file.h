#pragma once
// The results flags file: per user and test, which questions were last
// graded wrong. 2000 lines ended by CR LF, line i for question id i:
// " <flag>, <i>" (flag 1 = wrong, 0 = right or not flagged).

#include "model/run_state.h"
#include "platform/error_log.h"

#include <QByteArray>
#include <QString>

namespace tamsel::quest {

// test_id "." student_name ".results", in the current directory.
QString results_file_name(const QString& test_id, const QString& student_name);

// The file's text for result_flags(1..2000). A flag that is not a number
// (empty or damaged) is written as 0, as the reader counts it; the file is
// always complete.
QByteArray results_file_text(const std::array<QString, kListSlots>& flags);

// Writes the results flags file of the loaded test and user whole. A failed
// write becomes a "write_results_file()" log line and leaves the previous
// file intact.
void write_results_file(error_log& log);

// Reads a results flags file as the quiz start does: every flag "0", then
// the first field of record n (line n) becomes flag n, its numeric value as
// plain digits (text that is no number: 0). A missing file leaves all "0";
// lines past 2000 are ignored; missing lines stay "0". Slot 0 stays empty.
std::array<QString, kListSlots> read_results_flags(const QString& path);
std::array<QString, kListSlots> parse_results_flags(const QByteArray& contents);

}  // namespace tamsel::quest
