#include "platform/file_writes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tamsel::file_writes {

namespace {

constexpr qsizetype kBufferSize = 64 * 1024;
std::atomic<int> lock_timeout_ms{5000};

std::function<bool(const QString&)>& write_fault()
{
    static std::function<bool(const QString&)> fault;
    return fault;
}

std::function<void(const QString&)>& folder_synced()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

constexpr auto kNewFileInfix = QLatin1StringView(".new-");
constexpr int kNewFileTag = 6;  // hex digits after kNewFileInfix

QString new_file_name(const QString& path)
{
    return path + kNewFileInfix
           + QString::number(QRandomGenerator::global()->bounded(0x1000000), 16).rightJustified(kNewFileTag, u'0');
}

// Syncs the folder after a rename in it: the new name is on the disk
// before the save counts as done, so a power cut brings back neither the
// old file nor no file at all.
void sync_folder(const QString& folder)
{
    text_files::step(u"folder sync", folder);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
    if (folder_synced())
        folder_synced()(folder);
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString system_error(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

step_error not_written(const QString& path, const QString& reason)
{
    return step_error::of(error_code::file_not_written, shown(path) + QStringLiteral(": ") + reason);
}

// Writes all of bytes, going on after a short write or a signal.
bool write_all(int fd, const char* data, qsizetype size, int& error, const QString& path)
{
    text_files::step(u"write", path);
    while (size > 0) {
        const ssize_t done = ::write(fd, data, static_cast<size_t>(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (done == 0) {
            error = ENOSPC;
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

// The folders whose lock this thread holds, once for each file_lock that
// holds one. flock belongs to an open of the folder, not to the process: a
// second lock of a held folder in the same thread would wait for the first
// for ever, so it goes on under the held one instead.
struct held_folder {
    quint64 device;
    quint64 inode;
    friend bool operator==(const held_folder&, const held_folder&) = default;
};
thread_local std::vector<held_folder> held_here;

bool held_in_this_thread(const held_folder& folder)
{
    return std::find(held_here.begin(), held_here.end(), folder) != held_here.end();
}

mode_t mode_for_new_file(const QByteArray& native)
{
    struct stat st;
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    return 0;  // a new file: what open's mode and the umask give
}

// Opens a new file "<path>.new-XXXXXX" beside path under a name no file
// has; false when none could be made (name is then empty, or the last name
// tried when every one was taken).
bool make_new_file(const QString& path, QString& name, int& fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = new_file_name(path);
        text_files::step(u"create", name);
        fd = ::open(QFile::encodeName(name).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0)
            return true;
        if (errno != EEXIST) {
            name.clear();
            return false;
        }
    }
    return false;
}

}  // namespace

name_holds what_is_at(const QString& path, QString* what)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return name_holds::nothing;
    if (S_ISREG(st.st_mode))
        return name_holds::own_file;
    if (S_ISDIR(st.st_mode)) {
        if (what)
            *what = QStringLiteral("is a folder");
        return name_holds::folder;
    }
    if (what)
        *what = S_ISLNK(st.st_mode)    ? QStringLiteral("is a symbolic link")
                : S_ISFIFO(st.st_mode) ? QStringLiteral("is a named pipe")
                                       : QStringLiteral("is not a regular file");
    return name_holds::not_ours;
}

std::optional<text_files::set_aside> clear_name(const QString& path)
{
    QString what;
    if (what_is_at(path, &what) != name_holds::not_ours)
        return std::nullopt;
    return text_files::keep_damaged_file(path, what);
}

std::optional<text_files::set_aside> clear_name(const QString& path, qint64 cap)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > cap)
        return text_files::keep_damaged_file(path, QStringLiteral("is larger than %1 bytes").arg(cap));
    return clear_name(path);
}

// ---------------------------------------------------------------- whole_file

whole_file::whole_file(QString path) : path_(std::move(path)) {}

whole_file::~whole_file()
{
    cancel();
}

bool whole_file::fail(const QString& reason)
{
    if (!failed_) {
        failed_ = true;
        reason_ = reason;
    }
    cancel();
    return false;
}

bool whole_file::open()
{
    cancel();
    failed_ = false;
    reason_.clear();
    buffer_.clear();
    aside_.reset();
    // Under the folder's lock: what killed saves of this file left goes now
    // (no save of it is under way anywhere), and no other copy's lock takes
    // this save's new file for such a leftover.
    lock_ = std::make_unique<file_lock>(path_);
    if (!lock_->locked())
        return fail(lock_->failure_reason());
    aside_ = clear_name(path_);
    QString what;
    switch (what_is_at(path_, &what)) {
    case name_holds::folder: return fail(what + QStringLiteral(", which is left as it is"));
    case name_holds::not_ours: return fail(what + QStringLiteral(" that could not be moved aside"));
    default: break;
    }
    const mode_t mode = mode_for_new_file(QFile::encodeName(path_));
    // An unnamed file in the target's folder: a program that dies before the
    // commit leaves nothing behind. Where the file system has none, a named
    // one beside the target.
    const QString folder = QFileInfo(path_).path();
    // A file system without hard links has no unnamed files either.
    if (text_files::hard_links_refused()) {
        fd_ = -1;
        errno = EOPNOTSUPP;
    } else {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    }
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return fail(system_error(errno));
    unnamed_ = fd_ >= 0;
    if (!unnamed_ && !make_named_file(temp_, fd_))
        return fail(temp_.isEmpty() ? system_error(errno) : QStringLiteral("no free name for the new file"));
    if (mode != 0)
        ::fchmod(fd_, mode);
    faulty_ = write_fault() && write_fault()(path_);
    return true;
}

bool whole_file::drain()
{
    if (buffer_.isEmpty())
        return true;
    qsizetype size = buffer_.size();
    if (faulty_)
        size /= 2;  // the whole file is held back until commit: half of it
    int error = 0;
    if (!write_all(fd_, buffer_.constData(), size, error, unnamed_ ? path_ : temp_))
        return fail(system_error(error));
    buffer_.clear();
    if (faulty_)
        return fail(QStringLiteral("the write broke off"));
    return true;
}

bool whole_file::make_named_file(QString& name, int& fd) const
{
    return make_new_file(path_, name, fd);
}

// Gives the unnamed file a name beside the target, for the rename.
bool whole_file::name_unnamed_file()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = new_file_name(path_);
        const QByteArray name = QFile::encodeName(temp_);
        text_files::step(u"link", temp_);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0
            || ::linkat(fd_, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
            return true;
        const int error = errno;
        temp_.clear();
        if (error != EEXIST)
            return fail(system_error(error));
    }
    return fail(QStringLiteral("no free name for the new file"));
}

bool whole_file::write(QByteArrayView bytes)
{
    if (failed_ || fd_ < 0)
        return fail(QStringLiteral("the file is not open"));
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferSize && !faulty_)
        return drain();
    return true;
}

bool whole_file::commit()
{
    if (failed_ || fd_ < 0)
        return fail(reason_.isEmpty() ? QStringLiteral("the file is not open") : reason_);
    if (!drain())
        return false;
    text_files::step(u"sync", unnamed_ ? path_ : temp_);
    if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        return fail(system_error(errno));
    if (unnamed_ && !name_unnamed_file())
        return false;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        return fail(system_error(errno));
    }
    text_files::step(u"rename", path_);
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0)
        return fail(system_error(errno));
    temp_.clear();
    sync_folder(QFileInfo(path_).path());
    lock_.reset();
    return true;
}

void whole_file::cancel()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        text_files::step(u"unlink", temp_);
        ::unlink(QFile::encodeName(temp_).constData());
        temp_.clear();
    }
    buffer_.clear();
    lock_.reset();
}

QString whole_file::problem() const
{
    return failed_ ? shown(path_) + QStringLiteral(": ") + reason_ : QString();
}

outcome whole_file::result() const
{
    outcome o;
    if (failed_)
        o.error = not_written(path_, reason_);
    o.aside = aside_;
    return o;
}

outcome write_whole(const QString& path, QByteArrayView contents)
{
    whole_file file(path);
    if (file.open() && file.write(contents))
        file.commit();
    return file.result();
}

// ---------------------------------------------------------------- append

namespace {

// Whether the file open at fd has bytes and its last byte is not a line end
// (a killed append left half a line). The file is opened again for reading
// through fd itself (the same file, whatever is at its name now); a file
// that cannot be read (a log the user may write but not read) counts as
// ended: the bytes then go on as they are.
bool ends_inside_a_line(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size <= 0)
        return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int reader = ::open(self.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (reader < 0)
        return false;
    char last = '\n';
    const bool inside = ::pread(reader, &last, 1, st.st_size - 1) == 1 && last != '\n';
    ::close(reader);
    return inside;
}

}  // namespace

outcome append(const QString& path, QByteArrayView bytes, line_start start)
{
    outcome o;
    const QByteArray native = QFile::encodeName(path);
    const int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        if (auto moved = clear_name(path))
            o.aside = moved;
        QString what;
        const name_holds holds = what_is_at(path, &what);
        if (holds == name_holds::folder || holds == name_holds::not_ours) {
            o.error = not_written(path, what);
            return o;
        }
        fd = ::open(native.constData(), holds == name_holds::nothing ? kFlags | O_CREAT | O_EXCL : kFlags, 0666);
        if (fd < 0 && errno != EEXIST && errno != ENOENT && errno != ELOOP && errno != ENXIO) {
            o.error = not_written(path, system_error(errno));
            return o;
        }
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                fd = -1;
            }
        }
    }
    if (fd < 0) {
        o.error = not_written(path, QStringLiteral("the name keeps changing"));
        return o;
    }
    // The line end and the bytes in one write: an append of another copy
    // cannot come between them.
    QByteArray ended;
    if (start == line_start::own_line && ends_inside_a_line(fd)) {
        ended.reserve(bytes.size() + 1);
        ended.append('\n').append(bytes);
        bytes = ended;
    }
    qsizetype size = bytes.size();
    const bool faulty = write_fault() && write_fault()(path);
    if (faulty)
        size /= 2;
    int error = 0;
    const bool whole = write_all(fd, bytes.data(), size, error, path);
    ::close(fd);
    if (!whole)
        o.error = not_written(path, system_error(error));
    else if (faulty)
        o.error = not_written(path, QStringLiteral("the write broke off"));
    return o;
}

std::optional<kept_copy> keep_copy(const QString& path, const QByteArray& bytes, const QString& suffix,
                                   QString* problem)
{
    const auto failed = [problem](const QString& why) -> std::optional<kept_copy> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // An earlier copy with the same bytes, among the names up to the first
    // free one.
    constexpr int kMostCopies = 10000;
    for (int n = 1; n <= kMostCopies; ++n) {
        const QString name = path + suffix + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        struct stat st;
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
            break;
        if (S_ISREG(st.st_mode) && st.st_size == bytes.size()) {
            const text_files::read_result earlier = text_files::read_own_file(name, bytes.size());
            if (earlier.ok() && earlier.bytes == bytes)
                return kept_copy{name, false};
        }
    }
    if (const std::optional<QString> linked = text_files::keep_copy(path, suffix))
        return kept_copy{*linked, true};

    // No second name on this file system: the bytes are written into a new
    // file beside the file (a name the next lock's clean-up knows), synced,
    // and only then given the copy's name.
    QString temp;
    int fd = -1;
    if (!make_new_file(path, temp, fd))
        return failed(temp.isEmpty() ? system_error(errno) : QStringLiteral("no free name for a copy"));
    if (const mode_t mode = mode_for_new_file(QFile::encodeName(path)))
        ::fchmod(fd, mode);
    const bool faulty = write_fault() && write_fault()(path);
    int error = 0;
    bool whole = write_all(fd, bytes.constData(), faulty ? bytes.size() / 2 : bytes.size(), error, temp);
    if (whole && faulty) {
        whole = false;
        error = ENOSPC;
    }
    if (whole) {
        text_files::step(u"sync", temp);
        if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
            whole = false;
            error = errno;
        }
    }
    if (::close(fd) != 0 && whole && errno != EINTR) {
        whole = false;
        error = errno;
    }
    std::optional<QString> kept;
    if (whole)
        kept = text_files::move_to_free_name(temp, path, suffix);
    if (!kept) {
        text_files::step(u"unlink", temp);
        ::unlink(QFile::encodeName(temp).constData());
        return failed(whole ? QStringLiteral("no free name for a copy") : system_error(error));
    }
    sync_folder(QFileInfo(path).path());
    return kept_copy{*kept, true};
}

// ---------------------------------------------------------------- remove_file

outcome remove_file(const QString& path)
{
    return remove_file(path, std::numeric_limits<qint64>::max());
}

outcome remove_file(const QString& path, qint64 cap)
{
    outcome o;
    const file_lock lock(path);
    if (!lock.locked()) {
        o.error = lock.problem();
        return o;
    }
    QString what;
    switch (what_is_at(path, &what)) {
    case name_holds::nothing:
        return o;
    case name_holds::folder:
        // It may hold the user's own files.
        o.error = not_written(path, what + QStringLiteral(", which is left as it is"));
        return o;
    case name_holds::not_ours:
    case name_holds::own_file:
        // Not ours, or far too large to be: kept aside, never deleted.
        if ((o.aside = clear_name(path, cap))) {
            if (!o.aside->kept)
                o.error = step_error::of(error_code::file_not_written, o.aside->log_detail);
            return o;
        }
        break;
    }
    // A regular file a moment ago. Should something else take the name in
    // between, unlink removes that name only, never what a link points to.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        o.error = not_written(path, system_error(errno));
    return o;
}

void set_write_fault(std::function<bool(const QString& path)> fault)
{
    write_fault() = std::move(fault);
}

void set_folder_sync_observer(std::function<void(const QString& folder)> observer)
{
    folder_synced() = std::move(observer);
}

int remove_leftovers(const QString& path)
{
    const QFileInfo target(path);
    const QString prefix = target.fileName() + kNewFileInfix;
    const QByteArray folder = QFile::encodeName(target.path());
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + kNewFileTag)
            continue;
        bool hex = false;
        name.sliced(prefix.size()).toUInt(&hex, 16);
        struct stat st;
        // Only a regular file of this form: what a save left when it was
        // killed between naming its new file and the rename.
        if (!hex || ::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        text_files::step(u"unlink", target.path() + QLatin1Char('/') + name);
        if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

// ---------------------------------------------------------------- file_lock

// The lock is taken on the file's folder (flock), not on a lock file: it
// leaves nothing behind when a copy of the program dies holding it, and no
// stale lock has to be guessed at. Only the read-change-write of one file
// is done under it, so one lock for the folder costs nothing.
namespace {

// A blocking wait for the folder's lock on a thread of its own, so that the
// wait can end at a time-out. A copy that waits in the kernel is woken when
// the lock is let go and takes it before the holder can take it back for
// its next save; a copy that only tried again every few milliseconds could
// wait through every save of a busy copy. When the waiter is given up, the
// thread owns the descriptor and closes it (and so lets the lock go) once the
// lock comes.
struct lock_wait {
    std::mutex mutex;
    std::condition_variable done_or_given_up;
    bool done = false;
    bool given_up = false;
    int error = 0;
};

// Waits up to `timeout` for an exclusive lock on fd. On success returns 0
// and fd holds the lock; on a time-out returns EWOULDBLOCK and fd now belongs
// to the waiting thread (the caller must not close it); otherwise the errno.
int wait_for_lock(int fd, std::chrono::milliseconds timeout)
{
    auto wait = std::make_shared<lock_wait>();
    std::thread([wait, fd] {
        int result = 0;
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                result = errno;
                break;
            }
        }
        const std::lock_guard hold(wait->mutex);
        if (wait->given_up) {
            ::close(fd);
            return;
        }
        wait->error = result;
        wait->done = true;
        wait->done_or_given_up.notify_one();
    }).detach();
    std::unique_lock hold(wait->mutex);
    if (!wait->done_or_given_up.wait_for(hold, timeout, [&] { return wait->done; })) {
        wait->given_up = true;
        return EWOULDBLOCK;
    }
    return wait->error;
}

}  // namespace

file_lock::file_lock(const QString& path) : path_(path)
{
    const QString folder = QFileInfo(path).path();
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        // No folder to share: the write says what is wrong with it.
        locked_ = true;
        return;
    }
    struct stat st;
    const bool known = ::fstat(fd_, &st) == 0;
    if (known) {
        folder_device_ = st.st_dev;
        folder_inode_ = st.st_ino;
    }
    const held_folder self{folder_device_, folder_inode_};
    if (known && held_in_this_thread(self)) {
        // Held by this thread already: this lock lives under that one.
        ::close(fd_);
        fd_ = -1;
        locked_ = true;
        counted_ = true;
        held_here.push_back(self);
        remove_leftovers(path_);
        return;
    }
    error_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (error_ == EWOULDBLOCK || error_ == EINTR) {
        error_ = wait_for_lock(fd_, std::chrono::milliseconds(lock_timeout_ms.load()));
        if (error_ == EWOULDBLOCK) {
            fd_ = -1;  // the waiting thread closes it
            return;
        }
    }
    if (error_ != 0) {
        // A file system without locks: nothing to wait for.
        locked_ = error_ == ENOLCK || error_ == EOPNOTSUPP || error_ == EINVAL;
        return;
    }
    locked_ = true;
    if (known) {
        counted_ = true;
        held_here.push_back(self);
    }
    // No save of the file is under way in another copy now.
    remove_leftovers(path_);
}

file_lock::~file_lock()
{
    if (counted_) {
        const auto it =
            std::find(held_here.begin(), held_here.end(), held_folder{folder_device_, folder_inode_});
        if (it != held_here.end())
            held_here.erase(it);
    }
    if (fd_ >= 0)
        ::close(fd_);  // ends the lock
}

QString file_lock::failure_reason() const
{
    return error_ == EWOULDBLOCK || error_ == EINTR
               ? QStringLiteral("another copy of the program kept it locked for too long")
               : QStringLiteral("it could not be locked (%1)").arg(system_error(error_));
}

step_error file_lock::problem() const
{
    return not_written(path_, failure_reason());
}

void file_lock::set_timeout(int milliseconds)
{
    lock_timeout_ms.store(milliseconds);
}

QString failure_reason(const step_error& error, const QString& path)
{
    const QString lead = not_written(path, {}).description;
    return error.description.startsWith(lead) ? error.description.sliced(lead.size()) : error.description;
}

}  // namespace tamsel::file_writes
