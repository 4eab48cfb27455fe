#include "platform/text_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamsel::text_files {

namespace {

constexpr qint64 kChunk = 64 * 1024;

bool& links_refused()
{
    static bool refused = false;
    return refused;
}

std::function<void(QStringView, const QString&)>& step_observer()
{
    static std::function<void(QStringView, const QString&)> observer;
    return observer;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

read_result failed(read_status status, const QString& path, const QString& why)
{
    read_result result;
    result.status = status;
    result.problem = shown(path) + QStringLiteral(": ") + why;
    return result;
}

QString system_error(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Closes the descriptor on every way out.
class descriptor {
public:
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool taken(const QByteArray& native)
{
    struct stat st;
    return ::lstat(native.constData(), &st) == 0;
}

// Renames without ever replacing what is at `to`.
bool rename_no_replace(const QByteArray& from, const QByteArray& to, int& error)
{
    step(u"rename", QFile::decodeName(to));
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS)
        return false;
    // A file system without the no-replace rename: look first.
    if (taken(to)) {
        error = EEXIST;
        return false;
    }
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    error = errno;
    return false;
}

// The one line splitter behind both split_lines.
template <typename Lines, typename Text>
Lines lines_of(const Text& text)
{
    Lines lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

read_result read_with(const QString& path, qint64 cap, bool follow_links)
{
    if (path.isEmpty())
        return {};
    const QByteArray native = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a named pipe waits for a writer for ever.
    const descriptor fd(::open(native.constData(),
                               O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW)));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {};
        struct stat link;
        if (!follow_links && ::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return failed(read_status::not_a_file, path, QStringLiteral("is a symbolic link"));
        struct stat st;
        if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return S_ISDIR(st.st_mode) ? failed(read_status::folder, path, QStringLiteral("is a folder"))
                                       : failed(read_status::not_a_file, path, QStringLiteral("is not a regular file"));
        return failed(read_status::unreadable, path, system_error(error));
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return failed(read_status::unreadable, path, system_error(errno));
    if (S_ISDIR(st.st_mode))
        return failed(read_status::folder, path, QStringLiteral("is a folder"));
    if (!S_ISREG(st.st_mode))
        return failed(read_status::not_a_file, path, QStringLiteral("is not a regular file"));
    const QString over = QStringLiteral("is larger than %1 bytes").arg(cap);
    if (st.st_size > cap)
        return failed(read_status::too_large, path, over);

    read_result result;
    result.status = read_status::ok;
    // Room for the whole file and the read that finds its end, so the
    // bytes are never moved.
    result.bytes.reserve(static_cast<qsizetype>(st.st_size) + kChunk);
    prefer_large_pages(result.bytes.data(), result.bytes.capacity());
    for (;;) {
        const qint64 room = qMin(kChunk, cap + 1 - result.bytes.size());
        const qsizetype before = result.bytes.size();
        result.bytes.resize(before + static_cast<qsizetype>(room));
        const ssize_t got = ::read(fd.get(), result.bytes.data() + before, static_cast<size_t>(room));
        if (got < 0 && errno == EINTR) {
            result.bytes.resize(before);
            continue;
        }
        if (got < 0) {
            const int error = errno;
            return failed(read_status::unreadable, path, system_error(error));
        }
        result.bytes.resize(before + got);
        if (got == 0)
            break;
        if (result.bytes.size() > cap)
            return failed(read_status::too_large, path, over);
    }
    return result;
}

}  // namespace

read_result read_file(const QString& path, qint64 cap)
{
    return read_with(path, cap, true);
}

read_result read_own_file(const QString& path, qint64 cap)
{
    return read_with(path, cap, false);
}

QList<QByteArray> split_lines(const QByteArray& text)
{
    return lines_of<QList<QByteArray>>(text);
}

QStringList split_lines(const QString& text)
{
    return lines_of<QStringList>(text);
}

void prefer_large_pages(void* data, qsizetype size)
{
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    if (size < static_cast<qsizetype>(2 * kLargePage))
        return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + static_cast<std::uintptr_t>(size)) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

QString decode_text(const QByteArray& bytes)
{
    // Stateless: a lead byte at the very end is an error, not a wait for more.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

namespace {

// Puts the file at `file` under the first free name of path + suffix, "-2",
// "-3", ... through place (which must never replace what is at a name).
template <typename Place>
std::optional<QString> first_free_name(const QString& file, const QString& path, const QString& suffix, Place place)
{
    const QByteArray from = QFile::encodeName(file);
    if (!taken(from))
        return std::nullopt;
    constexpr int kMostCopies = 10000;
    for (int n = 1; n <= kMostCopies; ++n) {
        const QString name = path + suffix + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        int error = 0;
        if (place(from, QFile::encodeName(name), error))
            return name;
        if (error != EEXIST && error != ENOTEMPTY)
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> keep_aside(const QString& path, const QString& suffix)
{
    return move_to_free_name(path, path, suffix);
}

std::optional<QString> move_to_free_name(const QString& from, const QString& path, const QString& suffix)
{
    return first_free_name(from, path, suffix, [](const QByteArray& file, const QByteArray& to, int& error) {
        return rename_no_replace(file, to, error);
    });
}

bool rename_no_replace(const QString& from, const QString& to)
{
    int error = 0;
    return rename_no_replace(QFile::encodeName(from), QFile::encodeName(to), error);
}

std::optional<QString> keep_copy(const QString& path, const QString& suffix)
{
    return first_free_name(path, path, suffix, [](const QByteArray& from, const QByteArray& to, int& error) {
        step(u"link", QFile::decodeName(to));
        if (links_refused()) {
            error = EPERM;
            return false;
        }
        if (::link(from.constData(), to.constData()) == 0)
            return true;
        error = errno;
        return false;
    });
}

QString kept_aside_message(const QString& path, const QString& kept)
{
    return QStringLiteral("The file \"%1\" was damaged and could not be read. It was kept as \"%2\", and a new "
                          "file is started in its place.")
        .arg(shown(path), shown(kept));
}

set_aside keep_damaged_file(const QString& path, const QString& problem)
{
    set_aside result;
    const QString what = problem.contains(shown(path)) ? problem : shown(path) + QStringLiteral(": ") + problem;
    result.kept = keep_aside(path);
    if (result.kept) {
        result.log_detail = what + QStringLiteral("; kept as ") + shown(*result.kept);
        result.notice = kept_aside_message(path, *result.kept);
    } else {
        result.log_detail = what + QStringLiteral("; it could not be moved aside");
    }
    return result;
}

void set_hard_links_refused(bool refused)
{
    links_refused() = refused;
}

bool hard_links_refused()
{
    return links_refused();
}

void set_step_observer(std::function<void(QStringView step, const QString& path)> observer)
{
    step_observer() = std::move(observer);
}

void step(QStringView what, const QString& path)
{
    if (step_observer())
        step_observer()(what, path);
}

}  // namespace tamsel::text_files
