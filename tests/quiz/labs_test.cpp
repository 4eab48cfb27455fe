// Labs: grading keys, hand-over files, result files kept or removed at a
// show, and the lab programs' argument lists.

#include "model/run_state.h"
#include "platform/random_source.h"
#include "quiz/file_output.h"
#include "quiz/labs.h"
#include "quiz/quest_driver.h"
#include "quiz_test_support.h"

#include <QDir>
#include <QFileInfo>

using namespace tamsel;
using namespace tamsel::quest;

namespace {

class Labs : public tamsel::testing::lab_test {
protected:
    QByteArray work_file(const char* name) const { return folder.read(QString::fromUtf8(name)); }
    bool work_file_exists(const char* name) const { return QFileInfo::exists(folder.file(QString::fromUtf8(name))); }

    recording_process_starter processes;
};

TEST_F(Labs, GradingKeysInBothForms)
{
    struct row {
        const char* slot;
        std::optional<grading_key> key;
    } rows[] = {
        {"[hostname]R1", grading_key{"hostname", "R1"}},
        {"ip_address=10.1.1.1", grading_key{"ip_address", "10.1.1.1"}},
        {"  [enable]YES", grading_key{"enable", "YES"}},  // leading blanks: parsed from the trimmed slot
        {"  mask = 255.0.0.0 ", grading_key{"mask", "255.0.0.0"}},
        {"[a=b]c=d", grading_key{"a=b", "c=d"}},  // "]" decides before "="
        {"[empty]", grading_key{"empty", ""}},
        {"no key in this slot", std::nullopt},
        {"", std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(parse_grading_key(QString::fromUtf8(r.slot)), r.key);
    }
}

TEST_F(Labs, RouterLabShowWritesTheQuestionAndItsKeys)
{
    show(5);
    EXPECT_EQ(settings.input_kind, QStringLiteral("Sim"));
    EXPECT_EQ(work_file("sim.txt"),
              "Configure the router: set its host name to R1 and address Fa0/0 as 10.1.1.1.\r\n");
    EXPECT_EQ(work_file("answers.txt"),
              "[hostname]R1\r\nip_address=10.1.1.1\r\n[enable]YES\r\nno key in this slot\r\n");
    EXPECT_TRUE(log.appended().isEmpty());
}

TEST_F(Labs, HandOverFileThatCannotBeWrittenIsLoggedByTheShow)
{
    quiz_files::set_write_fault([](const QString& path) { return path == u"answers.txt"; });
    show(5);
    ASSERT_EQ(log.appended().size(), 1);
    EXPECT_TRUE(log.appended()[0].contains(QStringLiteral("show_quest() - quest375")));
    EXPECT_FALSE(work_file("sim.txt").isEmpty()) << "the other steps still ran";
}

TEST_F(Labs, ResultFileIsKeptOnlyForTheLabPreparedLast)
{
    // A stale result from an earlier lab, in another letter case.
    write_program_file(QStringLiteral("OUT.INI"), "[Answer]\r\nresult=Success\r\n");
    show(6);
    EXPECT_FALSE(program_file_exists(QStringLiteral("OUT.INI")));

    // The drag-and-drop program writes its result; the same question shown
    // again (a font change) keeps it for Next.
    write_program_file(QStringLiteral("out.ini"), "[Answer]\r\nresult=Success\r\n");
    show(6);
    EXPECT_TRUE(program_file_exists(QStringLiteral("out.ini")));

    // A non-lab question between does not count; another lab does.
    show(1);
    show(6);
    EXPECT_TRUE(program_file_exists(QStringLiteral("out.ini")));
    show(7);
    show(6);
    EXPECT_FALSE(program_file_exists(QStringLiteral("out.ini")));

    // The router lab reads the same out.ini: a drag-and-drop result is gone.
    write_program_file(QStringLiteral("out.ini"), "[Answer]\r\nresult=Success\r\n");
    show(5);
    EXPECT_FALSE(program_file_exists(QStringLiteral("out.ini")));

    struct row {
        int entry;
        const char* result_file;
    } rows[] = {{7, "Sims/OUT.ini"}, {8, "OUT.ini"}, {9, "OUT.ini"}, {10, "OUT.ini"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.entry);
        write_program_file(QString::fromUtf8(r.result_file), "[Answer]\r\nresult=Success\r\n");
        show(r.entry);
        EXPECT_FALSE(program_file_exists(QString::fromUtf8(r.result_file)));
    }
}

TEST_F(Labs, RouterLabStartHandsOverItsFiles)
{
    // The bank's name in another letter case than the data folder's file.
    write_program_file(QStringLiteral("kv/R1_Config.txt"), "hostname=Router\r\n");
    show(5);
    EXPECT_EQ(cmd_launch_sim(processes, log), std::nullopt);
    ASSERT_EQ(processes.starts().size(), 1);
    const auto& start = processes.starts()[0];
    EXPECT_EQ(start.program, program_folder() + QStringLiteral("testsim.exe"));
    EXPECT_EQ(start.arguments, QStringList{QStringLiteral("noip")});
    EXPECT_EQ(QDir(start.working_directory), QDir(folder.path()));
    EXPECT_EQ(work_file("picture.txt"), "noip.jpg\r\n");
    EXPECT_EQ(work_file("sim_showme.txt"), "enable\r\nconfigure terminal\r\nhostname R1\r\n");
    EXPECT_EQ(work_file("router_config.txt"), (data_folder() + "R1_Config.txt\r\n").toUtf8())
        << "the full path: the lab program runs in the work folder, not in the program folder";
    EXPECT_TRUE(log.appended().isEmpty());
}

TEST_F(Labs, DataFolderFilesAreHandedOverByTheirFullPath)
{
    const char* missing = nullptr;
    struct row {
        const char* name;      // diagrams(2) or exhibits(2) as the bank writes it
        const char* on_disk;   // the data folder's file
        const char* handed;    // the path after the data folder
    } configs[] = {
        {"r1_config.txt", "r1_config.txt", "r1_config.txt"},
        {"base router.TXT", "Base Router.txt", "Base Router.txt"},    // inner blank, other case
        {"static_router.txt ", "static_router.txt ", "static_router.txt "},  // trailing blank kept
        {"exact.txt", "exact.txt", "exact.txt"},                      // exact name before a case variant
        {"gone.txt", missing, "gone.txt"},
    };
    write_program_file(QStringLiteral("kv/EXACT.txt"), "x");
    for (const row& r : configs) {
        SCOPED_TRACE(r.name);
        if (r.on_disk)
            write_program_file(QStringLiteral("kv/") + QString::fromUtf8(r.on_disk), "hostname=Router\r\n");
        question_table[5].diagrams[2] = QString::fromUtf8(r.name);
        const qsizetype lines_before = log.appended().size();
        show(5);
        cmd_launch_sim(processes, log);
        EXPECT_EQ(work_file("router_config.txt"), (data_folder() + QString::fromUtf8(r.handed) + "\r\n").toUtf8());
        // A file missing from the data folder is logged; the lab program
        // still gets its path and reports it.
        ASSERT_EQ(log.appended().size(), lines_before + (r.on_disk ? 0 : 1));
        if (!r.on_disk) {
            EXPECT_TRUE(log.appended().last().contains(QStringLiteral(" - cmd_launch_sim() - quest3 - 53 - ")));
            EXPECT_TRUE(log.appended().last().contains(data_folder() + "gone.txt"));
        }
    }

    write_program_file(QStringLiteral("kv/Rack Photo.JPG"), "x");
    question_table[5].exhibits[2] = QStringLiteral(" rack photo.jpg ");
    show(5);
    cmd_launch_sim(processes, log);
    EXPECT_EQ(work_file("picture.txt"), (data_folder() + "Rack Photo.JPG\r\n").toUtf8());
    EXPECT_EQ(processes.starts().last().arguments, QStringList{"rack photo.jpg"});
}

TEST_F(Labs, RouterLabStartNeverPassesOnAnotherLabsFiles)
{
    show(5);
    cmd_launch_sim(processes, log);
    struct row {
        const char* exhibit;
        QStringList arguments;
        QString picture;  // empty: no picture.txt
    } rows[] = {
        {"noip", {"noip"}, "noip.jpg\r\n"},
        {" switch2950 ", {"switch2950"}, {}},
        {"topology.TXT", {}, {}},
        {"my topo.GIF", {"my topo.GIF"}, data_folder() + "my topo.GIF\r\n"},
        {"rack.jpg", {"rack.jpg"}, data_folder() + "rack.jpg\r\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.exhibit);
        question_table[5].exhibits[2] = QString::fromUtf8(r.exhibit);
        question_table[5].clue.clear();
        question_table[5].diagrams[2] = QStringLiteral("r1.gif");
        show(5);
        cmd_launch_sim(processes, log);
        EXPECT_EQ(processes.starts().last().arguments, r.arguments);
        EXPECT_EQ(work_file_exists("picture.txt"), !r.picture.isEmpty());
        if (!r.picture.isEmpty()) {
            EXPECT_EQ(work_file("picture.txt"), r.picture.toUtf8());
        }
        EXPECT_FALSE(work_file_exists("sim_showme.txt"));
        EXPECT_FALSE(work_file_exists("router_config.txt"));
    }
}

TEST_F(Labs, LaunchersStartTheirProgramsWithArgumentLists)
{
    write_program_file(QStringLiteral("Sims/DLGSIM.EXE"), "");
    struct row {
        int entry;
        QString program;
        QStringList arguments;
    } rows[] = {
        {6, program_folder() + "DragnDrop.exe", {"90042Q7", program_folder() + "kv/"}},
        {7, program_folder() + "Sims/DLGSIM.EXE", {"90042Q12"}},
        {8, program_folder() + "kv/dnd5.exe", {"90042Q3.dnd"}},
        {9, program_folder() + "labs/tracelab.exe", {"--task", "4"}},
        {10, program_folder() + "fwlab.exe", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.entry);
        show(r.entry);
        cmd_launch_sim(processes, log);
        ASSERT_FALSE(processes.starts().isEmpty());
        EXPECT_EQ(processes.starts().last().program, r.program);
        EXPECT_EQ(processes.starts().last().arguments, r.arguments);
        EXPECT_EQ(QDir(processes.starts().last().working_directory), QDir(folder.path()));
    }
    EXPECT_EQ(processes.starts().size(), 5);
    EXPECT_TRUE(log.appended().isEmpty());
}

TEST_F(Labs, NamedProgramOutsideTheProgramFolderIsRefused)
{
    for (const char* command : {"../tools/evil.sh", "/bin/sh -c \"rm -rf x\"", "labs/../../x", "", "   "}) {
        SCOPED_TRACE(command);
        question_table[9].exhibits[2] = QString::fromUtf8(command);
        show(9);
        launch_WinSim(processes, log);
        EXPECT_TRUE(processes.starts().isEmpty());
        ASSERT_FALSE(log.appended().isEmpty());
        EXPECT_TRUE(log.appended().last().contains(QStringLiteral(" - launch_WinSim() - quest3429 - ")));
    }
}

TEST_F(Labs, ProgramThatCannotStartLeavesOneLogLineAndIsToldToTheCaller)
{
    write_program_file(QStringLiteral("kv/r1_config.txt"), "hostname=Router\r\n");
    recording_process_starter failing(true);
    struct row {
        int entry;
        const char* log_part;
        const char* program;
        QString path;
    } rows[] = {
        {5, " - cmd_launch_sim() - quest3 - 429 - ", "testsim.exe", program_folder() + "testsim.exe"},
        {6, " - launch_dnd() - quest3429 - ", "DragnDrop.exe", program_folder() + "DragnDrop.exe"},
        {7, " - launch_MSsim() - quest3429 - ", "Sims/dlgsim.exe", program_folder() + "Sims/dlgsim.exe"},
        {8, " - launch_MSsim2() - quest3429 - ", "dnd5.exe", data_folder() + "dnd5.exe"},
        {10, " - launch_WinSim() - quest3429 - ", "fwlab.exe", program_folder() + "fwlab.exe"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.entry);
        const qsizetype lines_before = log.appended().size();
        show(r.entry);
        const launch_result failed = cmd_launch_sim(failing, log);
        ASSERT_EQ(log.appended().size(), lines_before + 1);
        EXPECT_TRUE(log.appended().last().contains(QString::fromUtf8(r.log_part))) << log.appended().last().toStdString();
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->program, QString::fromUtf8(r.program));
        EXPECT_EQ(failed->path, r.path);
        const QString text = failed_start_text(*failed);
        EXPECT_TRUE(text.contains(QString::fromUtf8(r.program)) && text.contains(r.path)) << text.toStdString();
    }
}

}  // namespace
