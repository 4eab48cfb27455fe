#pragma once
// Test helpers: a fresh shared state per test, a temporary work folder, and
// the compiled banks by module name.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tamsel::banks {
struct bank_module;
}

namespace tamsel::testing {

// Resets every shared record before and after each test.
class shared_state_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A temporary folder: a program folder or a data folder of a test, kept
// apart from the current directory.
class temporary_folder {
public:
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes a file whole, making its sub-folders.
    void write(const QString& name, const QByteArray& contents) const;
    // The same at any path.
    static void write_file(const QString& path, const QByteArray& contents);
    // The file's bytes; empty when it cannot be read.
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// A temporary folder that is also the current directory while it lives:
// the work folder, where the program writes its work files.
class work_folder : public temporary_folder {
public:
    work_folder();
    ~work_folder();

private:
    QString previous_;
};

// A named pipe at a file's name (what a damaged disk or another program may
// leave). A reader that would wait on it for ever is let go after a few
// seconds (the pipe is opened for writing and closed at once, which ends the
// wait), and blocked_a_reader() says so: the test fails instead of hanging.
// A writer is let go the same way (the pipe is opened for reading and
// drained); what it wrote into the pipe also counts as blocked.
class named_pipe {
public:
    explicit named_pipe(const QString& path);
    ~named_pipe();
    named_pipe(const named_pipe&) = delete;
    named_pipe& operator=(const named_pipe&) = delete;
    bool made() const { return made_; }
    bool blocked_a_reader() const { return blocked_; }

private:
    QByteArray path_;
    bool made_ = false;
    std::atomic<bool> blocked_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watcher_;
};

// Another copy of the program, holding the lock on name's folder (a
// file_writes::file_lock) for 1.5 seconds from its start: a process of its
// own, forked. Make it before the program's threads start.
class lock_held_elsewhere {
public:
    explicit lock_held_elsewhere(const QString& name);
    ~lock_held_elsewhere();
    lock_held_elsewhere(const lock_held_elsewhere&) = delete;
    lock_held_elsewhere& operator=(const lock_held_elsewhere&) = delete;

    bool holds() const { return holds_; }
    // Until the other copy has ended and let go of the lock.
    void wait();

private:
    int ready_[2] = {-1, -1};
    pid_t other_ = -1;
    bool holds_ = false;
};

// A thing that is not a regular file, planted at a name the program uses,
// to see that the program never takes it for a file of its own.
enum class planted { link_to_file, dangling_link, link_to_folder, pipe, folder };
// What a test's trace calls it: "link to a file outside", "named pipe", ...
const char* planted_name(planted what);

// Where the links that plant() makes point: file, a file the test made;
// missing, a name where nothing is; folder, a folder that is not the
// program's.
struct plant_targets {
    QString file;
    QString missing;
    QString folder;
};

// Plants what at name: a link to targets.file, targets.missing or
// targets.folder; a named pipe, handed to pipe so that it lives as long as
// the test keeps it; or a folder holding the user's "mine.txt" ("mine").
// False when it could not be planted.
[[nodiscard]] bool plant(planted what, const QString& name, const plant_targets& targets,
                         std::unique_ptr<named_pipe>& pipe);

// A small file system of its own (tmpfs of `kib` KiB) at a temporary
// folder, to fill up as a full disk. Mounting needs root, as CI runs the
// tests; where it fails, mounted() is false and the test skips.
class small_disk {
public:
    explicit small_disk(int kib);
    ~small_disk();
    small_disk(const small_disk&) = delete;
    small_disk& operator=(const small_disk&) = delete;
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Fills every block left with one file ("filler").
    void fill() const;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// Skips the test when the small disk could not be mounted.
#define TAMSEL_NEED_SMALL_DISK(disk)                                                                          \
    if (!(disk).mounted())                                                                                     \
    GTEST_SKIP() << "a tmpfs cannot be mounted here (the test needs root): no full disk to write to"

// The module names of the compiled banks for which `keep` holds (every one
// when it is empty), as parameters of a test over the compiled banks.
std::vector<std::string> compiled_bank_names(const std::function<bool(const banks::bank_module&)>& keep = {});

// Loads the compiled bank `module` into the shared records; fails the test
// when it is not compiled in or does not load (callers wrap the call in
// ASSERT_NO_FATAL_FAILURE).
void load_compiled_bank(const std::string& module);

// Copies the program at `source` to `path` (making its folder, replacing a
// file there) and lets its owner run it; fails the test when the copy fails.
void install_program(const QString& source, const QString& path);

}  // namespace tamsel::testing

// Lets GoogleTest print QStrings in failure messages.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* os);
QT_END_NAMESPACE
