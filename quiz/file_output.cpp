#include "quiz/file_output.h"

#include "platform/file_writes.h"

namespace tamsel::quiz_files {

void set_write_fault(std::function<bool(const QString& path)> fault)
{
    file_writes::set_write_fault(std::move(fault));
}

step_result write_whole(const QString& path, const QByteArray& contents)
{
    const file_writes::outcome written = file_writes::write_whole(path, contents);
    return written.error ? written.error : written.aside_error();
}

}  // namespace tamsel::quiz_files
