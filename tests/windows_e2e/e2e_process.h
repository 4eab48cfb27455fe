#pragma once
// The programs that the process tests start: the road driver and the program
// itself, each on folders of its own, one at a time or many at once.

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace tamsel::testing {

// The test's own environment, with the configuration, data and cache folders
// of the started program inside `home`.
inline QProcessEnvironment program_environment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    return environment;
}

// Starts the road driver on quiz B of the test 70123 in the work folder
// `work`, answering with `replies` (see road_driver.cpp).
inline void start_driver(QProcess& driver, const QString& work, const QString& program_folder,
                         const QString& settings_folder, const QString& replies,
                         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    driver.setProcessEnvironment(environment);
    driver.setWorkingDirectory(work);
    driver.setProcessChannelMode(QProcess::SeparateChannels);
    driver.start(QStringLiteral(TAMSEL_ROAD_DRIVER),
                 {program_folder, settings_folder, QStringLiteral("70123"), QStringLiteral("2"), replies});
}

// How a started program ended.
struct ended_process {
    bool started = false;
    bool finished = false;  // false: still running at the time limit (then killed)
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString output;
    QString errors;

    bool cleanly() const { return started && finished && status == QProcess::NormalExit && code == 0; }
    QString told() const
    {
        const QString how = !started                         ? QStringLiteral("did not start")
                            : !finished                      ? QStringLiteral("still running")
                            : status == QProcess::CrashExit ? QStringLiteral("crashed")
                                                             : QStringLiteral("ended");
        return QStringLiteral("%1, exit code %2\n%3%4").arg(how).arg(code).arg(output.right(400), errors.right(1200));
    }
};

// Runs `count` programs, `at_once` of them at a time: a new one starts as
// soon as one ends. `start(i, process)` starts the i-th. A program still
// running `limit_ms` after its start is killed.
inline std::vector<ended_process> run_at_once(int count, int at_once,
                                              const std::function<void(int, QProcess&)>& start, int limit_ms = 90000)
{
    struct running {
        int index;
        std::unique_ptr<QProcess> process;
        QElapsedTimer clock;
    };
    std::vector<ended_process> ended(count);
    std::vector<running> now;
    int next = 0;
    while (next < count || !now.empty()) {
        while (next < count && static_cast<int>(now.size()) < at_once) {
            running r{next++, std::make_unique<QProcess>(), {}};
            start(r.index, *r.process);
            r.clock.start();
            now.push_back(std::move(r));
        }
        for (auto it = now.begin(); it != now.end();) {
            QProcess& process = *it->process;
            const bool late = it->clock.elapsed() > limit_ms;
            if (!process.waitForFinished(20) && process.state() != QProcess::NotRunning && !late) {
                ++it;
                continue;
            }
            ended_process& e = ended[it->index];
            e.started = process.error() != QProcess::FailedToStart;
            e.finished = process.state() == QProcess::NotRunning;
            if (!e.finished) {
                process.kill();
                process.waitForFinished(10000);
            }
            e.status = process.exitStatus();
            e.code = process.exitCode();
            e.output = QString::fromLocal8Bit(process.readAllStandardOutput());
            e.errors = QString::fromLocal8Bit(process.readAllStandardError());
            it = now.erase(it);
        }
    }
    return ended;
}

}  // namespace tamsel::testing
