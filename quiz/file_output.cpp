#include "quiz/file_output.h"

#include <QSaveFile>

namespace tamsel::quiz_files {

namespace {
std::function<bool(const QString&)>& write_fault()
{
    static std::function<bool(const QString&)> fault;
    return fault;
}
}  // namespace

void set_write_fault(std::function<bool(const QString& path)> fault)
{
    write_fault() = std::move(fault);
}

step_result write_whole(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return step_error::of(error_code::file_not_written, path + QStringLiteral(" (") + file.errorString() + u')');
    if (write_fault() && write_fault()(path)) {
        file.write(contents.left(contents.size() / 2));
        file.cancelWriting();
        file.commit();
        return step_error::of(error_code::file_not_written, path + QStringLiteral(" (write broke off)"));
    }
    if (file.write(contents) != contents.size() || !file.commit())
        return step_error::of(error_code::file_not_written, path + QStringLiteral(" (") + file.errorString() + u')');
    return std::nullopt;
}

}  // namespace tamsel::quiz_files
