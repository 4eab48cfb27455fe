#pragma once
// Writing the files the program keeps (results flags, category-quiz file,
// history report, settings, key store, logs, hand-over files) so that no
// data is lost and nothing that is not the program's own is touched.
//
// - A file is replaced whole: its bytes go to a new file beside it, every
//   write is checked, the new file is synced and closed (a full disk or a
//   failing device shows there at the latest), and only then is it renamed
//   over the old one. On any failure the new file is removed and the old
//   one stays as it was. After the rename the folder is synced, so the new
//   name survives a power cut.
// - Nothing is opened through a symbolic link, and nothing waits on a named
//   pipe: what lies at the name and is not a regular file (a link, even one
//   to a file; a pipe, a device, a socket) is not the program's file. It is
//   kept aside as "<name>.damaged" (as text_files::keep_aside names it) and a
//   file of the program's own is written in its place. A folder at the name
//   is left alone and the write fails.
// - Files that two copies of the program may change at once are changed
//   under a file_lock; a lock that does not come within its time-out fails
//   the save like any other write failure, and never freezes the program.
//   Every whole write and every removal holds the lock of its file's folder
//   too, so that the new files that killed saves left ("<name>.new-XXXXXX")
//   are removed by the next save of that file, whichever file it is, and no
//   save under way in another copy loses its new file to that.
// - A name the program removes is treated as a name it writes: only its
//   own regular file is deleted; a link (the link, never its target), pipe,
//   device or socket there is kept aside, never deleted without a word.

#include "platform/error_log.h"
#include "platform/text_files.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tamsel::file_writes {

class file_lock;

enum class name_holds {
    nothing,
    own_file,  // a regular file (not a link)
    folder,
    not_ours,  // a symbolic link (dangling or not), a named pipe, a device, a socket
};

// What lies at the name itself (links are not followed). what, when given,
// receives a short text for the log ("is a symbolic link", ...).
name_holds what_is_at(const QString& path, QString* what = nullptr);

// Moves what is not ours at path aside (text_files::keep_damaged_file).
// nullopt when nothing had to move (nothing there, a file of ours, a folder).
std::optional<text_files::set_aside> clear_name(const QString& path);
// The same, and a regular file over cap bytes too: far too large to be the
// program's own, it is kept aside rather than replaced.
std::optional<text_files::set_aside> clear_name(const QString& path, qint64 cap);

// What was kept aside, as the error-log entry that tells of it; nullopt when
// nothing was.
inline step_result aside_entry(const std::optional<text_files::set_aside>& aside)
{
    return aside ? step_result(step_error::of(error_code::bad_file_format, aside->log_detail)) : std::nullopt;
}

// The result of a write. error is nullopt when the file holds every byte;
// otherwise it is a file_not_written error naming the path and the reason,
// and the old file is as it was. aside tells of a thing not ours that was
// moved away from the name first (also when the write failed afterwards).
struct outcome {
    step_result error;
    std::optional<text_files::set_aside> aside;
    bool ok() const { return !error; }
    // The thing kept aside, as the error-log entry that tells of it.
    step_result aside_error() const { return aside_entry(aside); }
    // What the error log is to get: the thing kept aside, then the error.
    QList<step_error> log_entries() const
    {
        QList<step_error> entries;
        if (const step_result kept = aside_error())
            entries.append(*kept);
        if (error)
            entries.append(*error);
        return entries;
    }
};

// A file written whole and put in place at commit, in the way of QSaveFile,
// with what QSaveFile leaves out: writes are checked as they happen, and the
// data is flushed and synced before the old file is replaced. From open to
// commit it holds the lock of the file's folder (a file_lock, which goes on
// under a lock this thread holds already), so the leftovers of killed saves
// of the file go before its new file is made; a lock that does not come
// fails the write with the lock's reason.
class whole_file {
public:
    explicit whole_file(QString path);
    ~whole_file();  // cancels what was not committed
    whole_file(const whole_file&) = delete;
    whole_file& operator=(const whole_file&) = delete;

    // Clears the name (see clear_name) and opens the new file beside it.
    bool open();
    // Buffers the bytes; a failure of the file shows here or at commit.
    bool write(QByteArrayView bytes);
    // Puts every byte into the file, syncs and closes it, and renames it
    // over the old one. false: nothing was replaced.
    bool commit();
    void cancel();

    const QString& path() const { return path_; }
    // The reason of the first failure, for the log ("<path>: <reason>").
    QString problem() const;
    outcome result() const;
    const std::optional<text_files::set_aside>& aside() const { return aside_; }

private:
    bool fail(const QString& reason);
    bool drain();
    bool make_named_file(QString& name, int& fd) const;
    bool name_unnamed_file();

    QString path_;
    QString temp_;
    QByteArray buffer_;
    QString reason_;
    std::optional<text_files::set_aside> aside_;
    std::unique_ptr<file_lock> lock_;
    int fd_ = -1;
    bool failed_ = false;
    bool faulty_ = false;
    bool unnamed_ = false;  // opened with O_TMPFILE: named only at commit
};

// whole_file in one call.
outcome write_whole(const QString& path, QByteArrayView contents);

// Why a write of path failed, from its error: the reason alone, without the
// error's words and the file's name, for a message that names them itself.
QString failure_reason(const step_error& error, const QString& path);

enum class line_start {
    as_is,    // the bytes go right after the last byte of the file
    own_line, // after a line end: one is put first when the file does not end with "\n"
};

// Adds bytes at the end of a log-like file (created when absent). Each write
// is checked; a thing not ours at the name is kept aside first. own_line:
// a line that a killed append left half-written (no line end at the end of
// the file) is ended first, so the new bytes never run on from it.
outcome append(const QString& path, QByteArrayView bytes, line_start start = line_start::as_is);

// Removes the program's own file at path, under the lock of its folder (as
// whole_file takes it), with the leftovers of its killed saves. Only a
// regular file is deleted. What else lies at the name is the same as for a
// write: a link (dangling or not; the link is moved, its target is never
// touched), pipe, device or socket is kept aside as "<name>.damaged" and
// reported in aside, for the log; a folder is never moved and is an error.
// Nothing at the name is a success. error: the name still holds something
// (a folder, a thing that could not be moved, a failed delete, a lock that
// did not come), naming the path and the reason.
outcome remove_file(const QString& path);
// The same, and a regular file over cap bytes, far too large to be the
// program's own, is kept aside as a thing not ours is, never deleted.
outcome remove_file(const QString& path, qint64 cap);

// A copy of a file kept beside it.
struct kept_copy {
    QString name;
    bool made = false;  // false: an earlier copy with the same bytes was there already
};

// Keeps the file at path, which holds `bytes` (read under the caller's
// lock), under the first free name of path + suffix, "-2", ... as
// text_files::keep_aside names it, and leaves the file at its name. A copy
// with the same bytes already under one of those names is taken as it is,
// so a conversion begun again after a kill keeps one copy. Where the file
// system has hard links the copy is a second name for the file (it takes no
// room on a full disk); elsewhere the bytes go into a new file beside it,
// written, checked and synced before it takes its name, so a kill at any
// step leaves the file whole at its name and at most a "<name>.new-XXXXXX"
// that the next lock removes. nullopt when no copy could be made (a full
// disk, a write that breaks off); *problem then says why.
std::optional<kept_copy> keep_copy(const QString& path, const QByteArray& bytes, const QString& suffix,
                                   QString* problem = nullptr);

// Test seam: when the hook returns true for a path, its write breaks off
// half-way, as a full disk would. An empty function clears it.
void set_write_fault(std::function<bool(const QString& path)> fault);

// Test seam: hears of each folder synced after a file was renamed into it
// (the file is then at its name). An empty function clears it.
void set_folder_sync_observer(std::function<void(const QString& folder)> observer);

// Removes the new files that saves of path killed before their rename left
// beside it ("<name>.new-" and six hex digits; regular files only). Call it
// only where no save of path can be under way: under the file's lock
// (file_lock does so once it holds the lock). Returns how many went.
int remove_leftovers(const QString& path);

// A lock for a file that other copies of the program honour, held while
// the object lives. It is an advisory lock (flock) on the file's folder:
// nothing is left behind by a copy that dies holding it. Waits at most the
// time-out, never for ever; problem() then says why, as a failed save.
// Copies take turns: a copy that waits gets the lock when it is let go, even
// when the holder saves again at once. Once locked, the leftovers of killed
// saves of the file are removed (remove_leftovers). A lock of a folder whose
// lock this thread already holds is taken at once under the held one (a
// second flock of the folder would wait for the first for ever); other
// threads wait for it as other copies do.
class file_lock {
public:
    explicit file_lock(const QString& path);
    ~file_lock();
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;

    bool locked() const { return locked_; }
    // Why the lock did not come, as a save failure's error.
    step_error problem() const;
    // The same reason without the error's words, for a write's own error.
    QString failure_reason() const;

    // The wait for a lock, for all locks from now on (5 s unless set).
    static void set_timeout(int milliseconds);

private:
    QString path_;
    int fd_ = -1;
    int error_ = 0;
    bool locked_ = false;
    bool counted_ = false; // in this thread's list of held folders
    quint64 folder_device_ = 0;
    quint64 folder_inode_ = 0;
};

}  // namespace tamsel::file_writes
