#pragma once
// The results flags file: per user and test, which questions were last
// graded wrong. 2000 lines ended by CR LF, line i for question id i:
// " <flag>, <i>" (flag 1 = wrong, 0 = right or not flagged).

#include "model/run_state.h"
#include "platform/error_log.h"

#include <QByteArray>
#include <QString>

namespace tamsel::quest {

// Writes the results flags file of the loaded test and user whole. A failed
// write becomes a "write_results_file()" log line and leaves the previous
// file intact.
void write_results_file(error_log& log);

}  // namespace tamsel::quest
