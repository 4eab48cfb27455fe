#pragma once
// Files the question window writes (the results flags file, the lab
// hand-over files) are written whole: into a temporary file beside the
// target, renamed over it only when every byte reached the disk. A failed
// write leaves the previous file as it was; a link, pipe or device at the
// name is kept aside, never written through (file_writes).

#include "platform/error_log.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace tamsel::quiz_files {

// nullopt when the file now holds exactly `contents`; otherwise the error
// (file_not_written, naming the path) and the old file untouched. A link,
// pipe or device that was kept aside from the name before a successful
// write is returned as its error-log entry (bad_file_format), for the log.
step_result write_whole(const QString& path, const QByteArray& contents);

// Test seam: when the hook returns true for a path, the write of that path
// breaks off half-way, as a full disk would; it holds for every writer of
// file_writes. Pass an empty function to clear.
void set_write_fault(std::function<bool(const QString& path)> fault);

}  // namespace tamsel::quiz_files
