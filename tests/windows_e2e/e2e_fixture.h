#pragma once
// One user's machine for the end-to-end tests: a work folder that is the
// current directory, a settings folder, and a program folder filled as the
// build fills build/. The program can be started on it again and again
// (each start a fresh road over the same folders, as the user starts the
// program again).

#include "model/run_state.h"
#include "support/test_support.h"
#include "tests/windows_e2e/road.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tamsel::testing {

// The test the end-to-end runs take as the user PAT, and the results flags
// file and history report those runs write in the work folder.
inline const QString kTest = QStringLiteral("70123");
inline const QString kResults = QStringLiteral("70123.PAT.results");
inline const QString kHistory = QStringLiteral("history.70123.PAT.htm");

// Ends the road's application object once every test has run, before the
// test program's main returns.
class e2e_application_end : public ::testing::Environment {
public:
    void TearDown() override { e2e::end_road_application(); }
};
inline ::testing::Environment* const e2e_application_ending =
    ::testing::AddGlobalTestEnvironment(new e2e_application_end);

class e2e_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        e2e::road_application("windows_e2e_tests");
        ASSERT_TRUE(program_folder.isValid() && settings_folder.isValid());
        ASSERT_TRUE(e2e::install_program_folder(program_folder.path(), with_data_folder()));
    }

    void TearDown() override { road.reset(); }

    // Whether the program folder gets its data folder "kv/".
    virtual bool with_data_folder() const { return true; }
    // The folder of the program's settings files.
    virtual QString settings_path() const { return settings_folder.path(); }

    // Starts the program on the test id (ending a program still running).
    e2e::program_road& start_program(const QString& test_id)
    {
        road.reset();
        road = std::make_unique<e2e::program_road>(test_id, program_folder.path(), settings_path(),
                                                    [](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        return *road;
    }

    // Start, the chooser, and a quiz on screen.
    void start_quiz(const QString& test_id, const e2e::quiz_setup& setup)
    {
        e2e::program_road& r = start_program(test_id);
        ASSERT_TRUE(r.start()) << r.failure().toStdString();
        ASSERT_TRUE(r.open_chooser()) << r.failure().toStdString();
        ASSERT_TRUE(r.start_quiz(setup)) << r.failure().toStdString();
    }

    // The lines of a work file (CR LF ended), empty when it is missing.
    QStringList lines_of(const QString& name) const
    {
        QFile file(work.file(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    bool exists(const QString& name) const { return QFile::exists(work.file(name)); }
    QStringList error_log_lines() const
    {
        QFile file(work.file(QStringLiteral("error.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The log lines of anything but the optional OEM background picture,
    // whose absence the welcome window logs at every Load.
    QStringList unexpected_log_lines() const
    {
        QStringList lines = error_log_lines();
        lines.removeIf([](const QString& line) { return line.contains(QStringLiteral("oemsplash.jpg")); });
        return lines;
    }

    // The results flags file's line of one entry's question ("1, 17").
    static QString flag_line(int16 entry, int flag)
    {
        return QStringLiteral(" %1, %2").arg(flag).arg(question_table[entry].question_id);
    }

    work_folder work;
    QTemporaryDir program_folder;
    QTemporaryDir settings_folder;
    std::unique_ptr<e2e::program_road> road;
};

}  // namespace tamsel::testing
