// Runs let go to their end, many at once as on a loaded machine: the road
// driver once it has shown the results, and the program itself ended through
// its own Exit. Every one of them ends with status 0: none crashes while it
// takes its windows, the browser engine and the application down.
//
// A crash from a fault in that order shows only now and then (the engine's
// threads racing the process's exit handlers), so each case ends the program
// many times, with freed memory filled with junk so that a use after the
// free shows; and every run says whether its application object, and with
// it the engine, still stood when the exit handlers ran (press_exit.cpp).

#include "e2e_fixture.h"
#include "e2e_process.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tamsel;

namespace {

// One run's own folders.
struct run_folders {
    QTemporaryDir work;
    QTemporaryDir settings;  // the driver's settings folder, or the program's home
};

std::vector<std::unique_ptr<run_folders>> folders_for(int runs)
{
    std::vector<std::unique_ptr<run_folders>> folders;
    for (int i = 0; i < runs; ++i)
        folders.push_back(std::make_unique<run_folders>());
    return folders;
}

const QString kStillStands = QStringLiteral("the application object still stands at the exit");

// `way`: how the program is ended (see press_exit.cpp); empty: it ends by
// itself.
QProcessEnvironment watched_to_its_end(QProcessEnvironment environment, const char* way = "")
{
    environment.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TAMSEL_PRESS_EXIT));
    environment.insert(QStringLiteral("E2E_PRESS_EXIT"), QString::fromLatin1(way));
    return environment;
}

bool ended_cleanly(const tamsel::testing::ended_process& ended)
{
    return ended.cleanly() && !ended.errors.contains(kStillStands);
}

class EndOfRun : public tamsel::testing::e2e_test {};

TEST_F(EndOfRun, RoadDriverEndsCleanlyAfterTheResultsManyAtOnce)
{
    constexpr int kRuns = 30;
    constexpr int kAtOnce = 6;
    const auto folders = folders_for(kRuns);
    const QProcessEnvironment environment = watched_to_its_end(QProcessEnvironment::systemEnvironment());
    const auto ended = tamsel::testing::run_at_once(kRuns, kAtOnce, [&](int i, QProcess& driver) {
        tamsel::testing::start_driver(driver, folders[i]->work.path(), program_folder.path(),
                                      folders[i]->settings.path(), QStringLiteral("rw"), environment);
    });
    for (int i = 0; i < kRuns; ++i) {
        EXPECT_TRUE(ended_cleanly(ended[i]) && ended[i].output.endsWith(QStringLiteral("results\n")))
            << "run " << i << ": " << ended[i].told().toStdString();
    }
}

// The program's ways to its end: the welcome window's Exit, and the
// chooser's File > Exit Program answered Yes once the browser engine has
// started behind the chooser (see press_exit.cpp).
struct exit_way {
    const char* name;
    const char* way;
    const char* last_press;
};

class ProgramExit : public ::testing::TestWithParam<exit_way> {};

TEST_P(ProgramExit, EndsCleanlyEveryTimeManyAtOnce)
{
    constexpr int kRuns = 12;
    constexpr int kAtOnce = 4;
    const auto folders = folders_for(kRuns);
    const auto ended = tamsel::testing::run_at_once(kRuns, kAtOnce, [&](int i, QProcess& program) {
        program.setProcessEnvironment(
            watched_to_its_end(tamsel::testing::program_environment(folders[i]->settings.path()), GetParam().way));
        program.setWorkingDirectory(folders[i]->work.path());
        program.start(QStringLiteral(TAMSEL_PROGRAM), {QStringLiteral("70123")});
    });
    const QString pressed = QStringLiteral("e2e_press_exit: %1\n").arg(QString::fromLatin1(GetParam().last_press));
    for (int i = 0; i < kRuns; ++i) {
        EXPECT_TRUE(ended_cleanly(ended[i]) && ended[i].errors.contains(pressed))
            << "run " << i << ": " << ended[i].told().toStdString();
        // The welcome window's Load ran to its end (its write probe).
        EXPECT_TRUE(QFile::exists(folders[i]->work.filePath(QStringLiteral("file.wrt")))) << "run " << i;
    }
}

const exit_way kExitWays[] = {
    {"WelcomeExitButton", "welcome", "welcome Exit"},
    {"ChooserFileExitAnsweredYes", "chooser", "Yes"},
};
INSTANTIATE_TEST_SUITE_P(ProgramBinary, ProgramExit, ::testing::ValuesIn(kExitWays),
                         [](const ::testing::TestParamInfo<exit_way>& info) { return std::string(info.param.name); });

}  // namespace
