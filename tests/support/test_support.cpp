#include "support/test_support.h"

#include "banks/bank_loader.h"
#include "banks/bank_registry.h"
#include "model/run_state.h"
#include "platform/file_writes.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamsel::testing {

void shared_state_test::SetUp()
{
    reset_shared_state();
    banks::set_link_fault({});
}

void shared_state_test::TearDown()
{
    banks::set_link_fault({});
    reset_shared_state();
}

work_folder::work_folder() : previous_(QDir::currentPath())
{
    QDir::setCurrent(path());
}

work_folder::~work_folder()
{
    QDir::setCurrent(previous_);
}

void temporary_folder::write(const QString& name, const QByteArray& contents) const
{
    write_file(file(name), contents);
}

void temporary_folder::write_file(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(contents);
}

QByteArray temporary_folder::read(const QString& name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

lock_held_elsewhere::lock_held_elsewhere(const QString& name)
{
    if (::pipe(ready_) != 0)
        return;
    other_ = ::fork();
    if (other_ == 0) {
        const file_writes::file_lock held(name);
        const char c = held.locked() ? 'y' : 'n';
        (void)::write(ready_[1], &c, 1);
        ::usleep(1'500'000);
        ::_exit(0);
    }
    char c = 0;
    holds_ = other_ > 0 && ::read(ready_[0], &c, 1) == 1 && c == 'y';
}

lock_held_elsewhere::~lock_held_elsewhere()
{
    wait();
    ::close(ready_[0]);
    ::close(ready_[1]);
}

void lock_held_elsewhere::wait()
{
    if (other_ > 0) {
        int status = 0;
        ::waitpid(other_, &status, 0);
        other_ = -1;
    }
}

named_pipe::named_pipe(const QString& path) : path_(QFile::encodeName(path))
{
    made_ = ::mkfifo(path_.constData(), 0600) == 0;
    if (!made_) {
        ADD_FAILURE() << "cannot make the named pipe " << path.toStdString();
        return;
    }
    watcher_ = std::thread([this] {
        using namespace std::chrono_literals;
        const auto patience = std::chrono::steady_clock::now() + 3s;
        int reader = -1;
        auto still_a_pipe = [](int fd) {
            struct stat st;
            return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
        };
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, 100ms, [this] { return stop_; })) {
            if (std::chrono::steady_clock::now() < patience)
                continue;
            if (reader < 0) {
                // Succeeds only while a reader has the pipe open (or waits to).
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    if (still_a_pipe(fd))
                        blocked_ = true;
                    ::close(fd);
                }
                // Lets a writer that waits go on, and keeps the pipe open so
                // that its writes do not end the process.
                reader = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (reader >= 0 && !still_a_pipe(reader)) {
                    ::close(reader);
                    reader = -1;
                }
            }
            char drained[4096];
            while (reader >= 0 && ::read(reader, drained, sizeof drained) > 0)
                blocked_ = true;
        }
        if (reader >= 0)
            ::close(reader);
    });
}

named_pipe::~named_pipe()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
}

const char* planted_name(planted what)
{
    switch (what) {
    case planted::link_to_file: return "link to a file outside";
    case planted::dangling_link: return "dangling link";
    case planted::link_to_folder: return "link to a folder outside";
    case planted::pipe: return "named pipe";
    case planted::folder: return "folder";
    }
    return "";
}

bool plant(planted what, const QString& name, const plant_targets& targets, std::unique_ptr<named_pipe>& pipe)
{
    switch (what) {
    case planted::link_to_file: return QFile::link(targets.file, name);
    case planted::dangling_link: return QFile::link(targets.missing, name);
    case planted::link_to_folder: return QFile::link(targets.folder, name);
    case planted::pipe:
        pipe = std::make_unique<named_pipe>(name);
        return pipe->made();
    case planted::folder: {
        QFile mine(name + QStringLiteral("/mine.txt"));
        return QDir().mkpath(name) && mine.open(QIODevice::WriteOnly) && mine.write("mine") == 4;
    }
    }
    return false;
}

small_disk::small_disk(int kib)
{
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
    mounted_ = dir_.isValid()
               && ::mount("tamsel-test", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData())
                      == 0;
}

small_disk::~small_disk()
{
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void small_disk::fill() const
{
    const int fd = ::open(QFile::encodeName(file(QStringLiteral("filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        ADD_FAILURE() << "cannot make the filler file";
        return;
    }
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
    // The last partial block too.
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

std::vector<std::string> compiled_bank_names(const std::function<bool(const banks::bank_module&)>& keep)
{
    std::vector<std::string> names;
    for (const auto& bank : banks::compiled_banks())
        if (!keep || keep(bank))
            names.push_back(bank.module.toString().toStdString());
    return names;
}

void load_compiled_bank(const std::string& module)
{
    const auto* bank = banks::find_bank(QString::fromStdString(module));
    ASSERT_NE(bank, nullptr) << module << " is not compiled in";
    const step_result error = bank->load_test_bank();
    ASSERT_FALSE(error) << module << " does not load: " << error->description.toStdString();
}

void install_program(const QString& source, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(source, path))
        << "cannot copy " << source.toStdString() << " to " << path.toStdString();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

}  // namespace tamsel::testing

QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
