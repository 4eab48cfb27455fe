#pragma once
// Reading the small files the program keeps or is handed (results flags,
// category-quiz file, history report, lab result files, the page prefix,
// "oem.oem", tips), and keeping a damaged file of ours out of harm's way.
//
// Every reader goes through read_file: only a regular file is read (a named
// pipe, a device or a socket at the name would block the program or never
// end), and only up to the size its kind can sensibly have. What lies beyond
// is damaged, not a file to load into memory.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

namespace tamsel::text_files {

enum class read_status {
    ok,
    absent,      // nothing at the name (or a folder on its path is missing)
    folder,      // a folder at the name
    not_a_file,  // a named pipe, device or socket at the name
    too_large,   // over the cap of its kind
    unreadable,  // there, but opening or reading failed
};

struct read_result {
    read_status status = read_status::absent;
    QByteArray bytes;  // the whole file when ok
    QString problem;   // for the error log: the path and what is wrong; empty when ok or absent

    bool ok() const { return status == read_status::ok; }
    // A thing at the name that a reader cannot use as its file: not a
    // regular file, or over the cap. A folder is not counted: it may hold
    // the user's own files and is never moved.
    bool damaged() const { return status == read_status::not_a_file || status == read_status::too_large; }
};

// Reads the regular file at path whole when it holds at most cap bytes. The
// file is opened without waiting, so a named pipe at the name never blocks;
// a file that grows past cap while it is read counts as too large.
read_result read_file(const QString& path, qint64 cap);

// read_file for a file the program keeps itself (results flags, category-quiz
// file, history report, settings, key store): a symbolic link at the name is
// not the program's file, wherever it points, and is never read through. It
// reads as not_a_file ("is a symbolic link"), as the writers see it, so the
// caller keeps it aside and goes on as with a missing file.
read_result read_own_file(const QString& path, qint64 cap);

// The lines of a text. CR LF, LF and CR alone each end a line (files from
// other systems and old editors use any of them); a line end at the very end
// adds no empty line. An empty text has no lines.
QList<QByteArray> split_lines(const QByteArray& text);
QStringList split_lines(const QString& text);

// Asks the system to back a large buffer (a long report being read or built)
// with large pages where it offers them: one page fault per 2 MB instead of
// one per 4 KB, which on some machines decides most of the time of a long
// read. Only advice: the contents are not touched, and small buffers are
// left alone.
void prefer_large_pages(void* data, qsizetype size);

// UTF-8 when the bytes are valid UTF-8, else Latin-1 (files written by old
// tools in the ANSI code page).
QString decode_text(const QByteArray& bytes);

// Moves a damaged file of ours out of the way before a new one is written
// at its name: to "<path>.damaged", or "<path>.damaged-2", "-3", ... the
// first name not taken, so an earlier damaged copy is never replaced (suffix
// names another ending than ".damaged"). Returns the new name; nullopt when
// nothing could be moved.
std::optional<QString> keep_aside(const QString& path, const QString& suffix = QStringLiteral(".damaged"));

// Renames from to `to` without ever replacing what is at `to`. False when
// nothing moved.
bool rename_no_replace(const QString& from, const QString& to);

// Keeps a copy of the file under the first free name as keep_aside picks
// it, without moving the file: a second name for the same bytes (a hard
// link), so it takes no room on a full disk. nullopt when the file system
// makes no such name (no hard links there) or nothing is at path.
std::optional<QString> keep_copy(const QString& path, const QString& suffix);

// Moves the file at from to the first free name of path + suffix, "-2",
// ... (as keep_aside names the copies of path), never replacing anything.
std::optional<QString> move_to_free_name(const QString& from, const QString& path, const QString& suffix);

// What the user is told, once, when a damaged file was kept aside.
QString kept_aside_message(const QString& path, const QString& kept);

struct set_aside {
    std::optional<QString> kept;  // the new name; nullopt when the file could not be moved
    QString log_detail;           // problem, and where the file went (or that it stayed)
    QString notice;               // kept_aside_message, or empty when nothing was moved
};
// keep_aside with the texts for the log and the user. problem says what is
// wrong with the file (the path is added when it does not name it).
set_aside keep_damaged_file(const QString& path, const QString& problem);

// Test seams for the ways a file system can differ and a program can end.
//
// A file system without hard links (FAT and exFAT sticks, some network
// shares): while set, every hard link fails with EPERM and no unnamed new
// file can be opened (O_TMPFILE), as there.
void set_hard_links_refused(bool refused);
bool hard_links_refused();
// Hears of each step that changes a file or a folder, before it is taken:
// "create", "write", "sync", "link", "rename", "unlink", "folder sync", with
// the path it concerns; and "keep aside" where a file that was read as
// damaged is about to be kept aside, before the lock of its folder is taken
// (another copy may write the file until then). A test ends the process
// there to see what a kill at that moment leaves behind, or acts as another
// copy would. An empty function clears it.
void set_step_observer(std::function<void(QStringView step, const QString& path)> observer);
// Tells the observer of a step (for the writers of this layer).
void step(QStringView what, const QString& path);

}  // namespace tamsel::text_files
