// The program itself (build/tamsel-kv, its data folder beside it) started
// as the README starts it: on a test id, in a fresh work folder. It gets
// through its start-up to the welcome window, whose Load ends with the write
// probe, and keeps running.

#include "e2e_process.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(ProgramBinary, StartsOnATestIdToItsWelcomeWindowAndKeepsRunning)
{
    tamsel::testing::work_folder work;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcess program;
    program.setProcessEnvironment(tamsel::testing::program_environment(home.path()));
    program.setWorkingDirectory(work.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(TAMSEL_PROGRAM), {QStringLiteral("70123")});
    ASSERT_TRUE(program.waitForStarted(10000));

    QElapsedTimer clock;
    clock.start();
    const QString probe = work.file(QStringLiteral("file.wrt"));
    while (!QFile::exists(probe) && program.state() == QProcess::Running && clock.elapsed() < 30000)
        program.waitForFinished(50);
    EXPECT_TRUE(QFile::exists(probe)) << "the welcome window's Load did not end";
    // Still running a while later: the program waits for the user.
    program.waitForFinished(500);
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();
    if (program.state() == QProcess::Running) {
        program.kill();
        program.waitForFinished(10000);
    }
    EXPECT_EQ(work.read(QStringLiteral("file.wrt")), QByteArray("TEST\n"));
    // A fresh install logs only the missing optional OEM picture.
    const QList<QByteArray> log = work.read(QStringLiteral("error.log")).split('\n');
    for (const QByteArray& line : log)
        EXPECT_TRUE(line.isEmpty() || line.contains("oemsplash.jpg")) << line.toStdString();
}

}  // namespace
