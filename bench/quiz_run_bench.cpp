// One scripted quiz run through the program's real windows on the offscreen
// platform, as a user runs it: start-up, welcome, chooser, a quiz of the
// edition's first test with every fourth answer wrong (the answer window
// opens and is closed), the results window and its history report. Reports
// the time from Next to the next page on this road and the peak memory of
// the run: the program's own (getrusage ru_maxrss) and the browser engine's
// processes (the sum of their peak resident sizes, VmHWM).
//
//   tamsel_quiz_run_bench [questions] [test id]     default: 60 70123
//
// Prints one "name value unit" line a figure, for tools/bench.sh.

#include "model/run_state.h"
#include "tests/windows_e2e/road.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace tamsel;

[[noreturn]] void give_up(const QString& why)
{
    std::fprintf(stderr, "quiz run benchmark: %s\n", qPrintable(why));
    std::exit(1);
}

// Peak resident size in kB of every process below `pid` (the browser
// engine's zygotes, renderers and utility processes), summed.
long descendants_peak_kb(pid_t pid)
{
    long total = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent)
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t p = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.emplace_back(p, fields[1].toInt());
    }
    std::vector<pid_t> below{pid};
    for (size_t i = 0; i < below.size(); ++i)
        for (const auto& [child, parent] : parents)
            if (parent == below[i])
                below.push_back(child);
    for (size_t i = 1; i < below.size(); ++i) {
        QFile status(QStringLiteral("/proc/%1/status").arg(below[i]));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                total += line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return total;
}

void figure(const char* name, double value, const char* unit)
{
    std::printf("%-40s %10.2f %s\n", name, value, unit);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // The browser engine's sandbox cannot run as root (a build container).
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const int questions = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;
    const QString test_id = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("70123");
    e2e::road_application("tamsel_quiz_run_bench");

    QTemporaryDir work;
    QTemporaryDir settings_folder;
    QTemporaryDir program_folder;
    if (!work.isValid() || !settings_folder.isValid() || !program_folder.isValid()
        || !e2e::install_program_folder(program_folder.path()))
        give_up(QStringLiteral("no temporary folders"));
    QDir::setCurrent(work.path());

    std::vector<double> next_ms;
    double first_page_ms = 0;
    // Sampled while the pages are up: the engine's processes go with the
    // question window.
    long browser_kb = 0;
    const auto sample_browser = [&browser_kb] { browser_kb = std::max(browser_kb, descendants_peak_kb(getpid())); };
    {
        e2e::program_road road(test_id, program_folder.path(), settings_folder.path(),
                               [](const QString& what) { give_up(QStringLiteral("unexpected message: ") + what); });
        if (!road.start() || !road.open_chooser())
            give_up(road.failure());
        e2e::quiz_setup setup;
        setup.quiz = 6;  // the whole bank in order
        setup.count = questions;
        QElapsedTimer first;
        first.start();
        if (!road.start_quiz(setup))
            give_up(road.failure());
        first_page_ms = first.nsecsElapsed() / 1e6;
        for (int p = 1; p <= quiz_run.questions_to_ask; ++p) {
            const e2e::reply how = p % 4 == 0 ? e2e::reply::wrong : e2e::reply::right;
            QElapsedTimer next;
            next.start();
            if (!road.answer_position(p, how, how == e2e::reply::wrong))
                give_up(road.failure());
            if (p == quiz_run.questions_to_ask)
                break;
            if (!road.wait_until([&] { return road.page_shown(p + 1); }))
                give_up(QStringLiteral("position %1 did not show").arg(p + 1));
            // A wrong answer's time includes the answer window the user reads.
            if (how == e2e::reply::right)
                next_ms.push_back(next.nsecsElapsed() / 1e6);
            if (p % 10 == 0 || p + 1 == quiz_run.questions_to_ask)
                sample_browser();
        }
        if (!road.wait_for_results())
            give_up(road.failure());
        sample_browser();
        if (road.runs_counted() != 1)
            give_up(QStringLiteral("the run was not counted"));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::sort(next_ms.begin(), next_ms.end());
    std::printf("quiz run: test %s, %d questions, the answer window after every fourth\n", qPrintable(test_id),
                questions);
    figure("quiz_run_first_page", first_page_ms, "ms");
    if (!next_ms.empty()) {
        figure("quiz_run_next_to_next_page_median", next_ms[next_ms.size() / 2], "ms");
        figure("quiz_run_next_to_next_page_p90", next_ms[next_ms.size() * 9 / 10], "ms");
        figure("quiz_run_next_to_next_page_max", next_ms.back(), "ms");
    }
    figure("quiz_run_peak_memory_program", usage.ru_maxrss / 1024.0, "MB");
    figure("quiz_run_peak_memory_browser_processes", browser_kb / 1024.0, "MB");
    return 0;
}
