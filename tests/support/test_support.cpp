#include "support/test_support.h"

#include "banks/bank_loader.h"
#include "banks/bank_registry.h"
#include "model/run_state.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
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
    const QString path = file(name);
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
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, 100ms, [this] { return stop_; })) {
            if (std::chrono::steady_clock::now() < patience)
                continue;
            // Succeeds only while a reader has the pipe open (or waits to).
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                blocked_ = true;
                ::close(fd);
            }
        }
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
