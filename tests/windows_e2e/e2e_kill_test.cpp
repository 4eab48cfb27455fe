// A run that the system ends from outside: the driver program runs the road
// in a process of its own and is killed (SIGKILL) in the middle of the quiz,
// or in the middle of writing the results flags file or the history report,
// or just before the written report is put in place. The user's earlier
// results and history stay whole, and the next start of the program goes on
// from them and leaves nothing of the killed run behind.

#include "e2e_fixture.h"
#include "e2e_process.h"

#include <QDir>
#include <QLabel>
#include <QProcess>

using namespace tamsel;
using tamsel::e2e::reply;
using tamsel::testing::kTest, tamsel::testing::kResults, tamsel::testing::kHistory;

namespace {

class KilledRun : public tamsel::testing::e2e_test {
protected:
    // A completed run of quiz A, the user's earlier results and history.
    void earlier_run()
    {
        ASSERT_NO_FATAL_FAILURE(start_quiz(kTest, {QStringLiteral("Pat"), 1, 2, false}));
        ASSERT_TRUE(road->answer_run({reply::wrong, reply::right}, false)) << road->failure().toStdString();
        road.reset();
        earlier_results = work.read(kResults);
        earlier_history = work.read(kHistory);
        ASSERT_EQ(lines_of(kResults).size(), 2000);
        ASSERT_EQ(lines_of(kHistory).size(), 2);
    }

    // Runs quiz B of two questions in the driver program. `kill_writing`:
    // the driver kills itself in the write whose bytes hold this text;
    // `kill_at_position`: this test kills it once that position is shown;
    // `kill_renaming`: the driver kills itself before the rename onto a
    // name holding this text. Returns the driver's output.
    QString run_driver(const QByteArray& kill_writing, int kill_at_position = 0, const QString& kill_renaming = {})
    {
        QProcess driver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!kill_writing.isEmpty() || !kill_renaming.isEmpty()) {
            environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TAMSEL_KILL_IN_WRITE));
            environment.insert(QStringLiteral("E2E_KILL_WRITING"), QString::fromLatin1(kill_writing));
            environment.insert(QStringLiteral("E2E_KILL_RENAMING"), kill_renaming);
        }
        tamsel::testing::start_driver(driver, work.path(), program_folder.path(), settings_folder.path(), QStringLiteral("rw"),
                              environment);
        if (!driver.waitForStarted(10000)) {
            ADD_FAILURE() << "the driver did not start";
            return {};
        }
        QString output;
        const QString wanted = QStringLiteral("position %1\n").arg(kill_at_position);
        while (driver.state() != QProcess::NotRunning) {
            driver.waitForReadyRead(100);
            output += QString::fromLocal8Bit(driver.readAllStandardOutput());
            if (kill_at_position > 0 && output.contains(wanted)) {
                driver.kill();
                break;
            }
        }
        if (driver.state() != QProcess::NotRunning && !driver.waitForFinished(60000))
            ADD_FAILURE() << "the driver did not end";
        output += QString::fromLocal8Bit(driver.readAllStandardOutput());
        driver_errors = QString::fromLocal8Bit(driver.readAllStandardError());
        EXPECT_EQ(driver.exitStatus(), QProcess::CrashExit)
            << "the driver was not killed: " << output.toStdString() << driver_errors.toStdString();
        return output;
    }

    // The next start of the program: a run of quiz C adds its entry to the
    // earlier ones and writes a sound results flags file.
    void next_start_goes_on(int entries_before)
    {
        ASSERT_NO_FATAL_FAILURE(start_quiz(kTest, {QStringLiteral("Pat"), 3, 2, false}));
        ASSERT_TRUE(road->answer_run({reply::right, reply::right}, false)) << road->failure().toStdString();
        const QStringList history = lines_of(kHistory);
        ASSERT_EQ(history.size(), entries_before + 2);
        EXPECT_TRUE(history[1].startsWith(QStringLiteral("<p><b> Quiz C - Results:</b><br> 100%")));
        EXPECT_TRUE(work.read(kHistory).endsWith(earlier_history.mid(earlier_history.indexOf("\r\n") + 2)));
        EXPECT_EQ(lines_of(kResults).size(), 2000);
        EXPECT_TRUE(unexpected_log_lines().isEmpty()) << unexpected_log_lines().join(u'\n').toStdString();
    }

    // Only the work files of a run lie in the work folder (no half-written
    // copy under another name that a later run could take for the file).
    QStringList work_files() const
    {
        return QDir(work.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    QByteArray earlier_results;
    QByteArray earlier_history;
    QString driver_errors;
};

TEST_F(KilledRun, InTheMiddleOfTheQuizChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(earlier_run());
    const QString output = run_driver({}, 2);
    ASSERT_TRUE(output.contains(QStringLiteral("position 2"))) << output.toStdString();
    EXPECT_EQ(work.read(kResults), earlier_results);
    EXPECT_EQ(work.read(kHistory), earlier_history);
    ASSERT_NO_FATAL_FAILURE(next_start_goes_on(1));
    EXPECT_EQ(road->runs_counted(), 2);
}

// Killed with a new file written whole but not yet in place (the history
// report; testing.log, which no lock guards for the program's own sake): the
// copy it leaves beside the file is removed by the next save of that file.
struct rename_kill {
    const char* name;
    const char* file;
};

class KilledBeforeTheRename : public KilledRun, public ::testing::WithParamInterface<rename_kill> {};

TEST_P(KilledBeforeTheRename, LeavesACopyThatTheNextSaveRemoves)
{
    const QString file = QString::fromLatin1(GetParam().file);
    ASSERT_NO_FATAL_FAILURE(earlier_run());
    const QString output = run_driver({}, 0, file);
    ASSERT_TRUE(output.contains(QStringLiteral("position 2"))) << output.toStdString();
    EXPECT_TRUE(driver_errors.contains(QStringLiteral("killed before renaming"))) << driver_errors.toStdString();
    EXPECT_EQ(work.read(kHistory), earlier_history);
    const QStringList left = work_files().filter(file + QStringLiteral(".new-"));
    ASSERT_EQ(left.size(), 1) << work_files().join(u' ').toStdString();

    ASSERT_NO_FATAL_FAILURE(next_start_goes_on(1));
    EXPECT_TRUE(work_files().filter(QStringLiteral(".new-")).isEmpty()) << work_files().join(u' ').toStdString();
}

const rename_kill kRenameKills[] = {
    {"HistoryReport", "history.70123.PAT.htm"},
    {"TestingLog", "testing.log"},
};
INSTANTIATE_TEST_SUITE_P(KilledRun, KilledBeforeTheRename, ::testing::ValuesIn(kRenameKills),
                         [](const ::testing::TestParamInfo<rename_kill>& info) {
                             return std::string(info.param.name);
                         });

struct kill_point {
    const char* name;
    const char* writing;  // a text only that write holds
    bool results_file_new;
};

class KilledWhileWriting : public KilledRun, public ::testing::WithParamInterface<kill_point> {};

TEST_P(KilledWhileWriting, LeavesTheEarlierFilesWhole)
{
    ASSERT_NO_FATAL_FAILURE(earlier_run());
    const QStringList files_before = work_files();
    const QString output = run_driver(GetParam().writing);
    ASSERT_TRUE(output.contains(QStringLiteral("position 2"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("results"))) << output.toStdString();
    EXPECT_TRUE(driver_errors.contains(QStringLiteral("killed while writing"))) << driver_errors.toStdString();

    EXPECT_EQ(work.read(kHistory), earlier_history);
    if (GetParam().results_file_new) {
        EXPECT_NE(work.read(kResults), earlier_results);
        EXPECT_EQ(lines_of(kResults).size(), 2000);
    } else {
        EXPECT_EQ(work.read(kResults), earlier_results);
    }
    EXPECT_EQ(work_files(), files_before);
    ASSERT_NO_FATAL_FAILURE(next_start_goes_on(1));
}

const kill_point kKillPoints[] = {
    // Line 1000 is in every results flags file and in no other work file.
    {"ResultsFlagsFile", ", 1000\r\n", false},
    // The new entry of quiz B; the earlier entries are quiz A's.
    {"HistoryReport", "Quiz B - Results", true},
};
INSTANTIATE_TEST_SUITE_P(KilledRun, KilledWhileWriting, ::testing::ValuesIn(kKillPoints),
                         [](const ::testing::TestParamInfo<kill_point>& info) { return std::string(info.param.name); });

}  // namespace
