// Faults on the road of a quiz: a work folder where nothing can be written,
// work files that are folders, a damaged results flags file, a damaged
// history report, a missing data folder. Each time the run goes on to its
// results, the user's earlier results and history stay as they were, and
// the program says what went wrong (a message or an error-log line).

#include "e2e_fixture.h"

#include "chooser/history_report.h"
#include "platform/text_files.h"
#include "quiz/results_file.h"
#include "startup/startup_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using namespace tamsel;
using tamsel::e2e::reply;
using tamsel::testing::kTest, tamsel::testing::kResults, tamsel::testing::kHistory;

namespace {

class Faults : public tamsel::testing::e2e_test {
protected:
    // A completed run of quiz A, two questions, the first missed: the user's
    // earlier results and history.
    void earlier_run()
    {
        ASSERT_NO_FATAL_FAILURE(start_quiz(kTest, {QStringLiteral("Pat"), 1, 2, false}));
        earlier_entries = road->asked_entries();
        ASSERT_TRUE(road->answer_run({reply::wrong, reply::right}, false)) << road->failure().toStdString();
        ASSERT_EQ(lines_of(kResults).size(), 2000);
        ASSERT_EQ(lines_of(kHistory).size(), 2);
        road.reset();
    }
    // A fresh start of the program and a run of two questions (one right, one
    // wrong with the answer window) to its results window.
    void later_run(e2e::quiz_setup setup, const std::function<void(e2e::program_road&)>& script_prompts = {})
    {
        e2e::program_road& r = start_program(kTest);
        if (script_prompts)
            script_prompts(r);
        ASSERT_TRUE(r.start()) << r.failure().toStdString();
        ASSERT_TRUE(r.open_chooser()) << r.failure().toStdString();
        ASSERT_TRUE(r.start_quiz(setup)) << r.failure().toStdString();
        QList<reply> replies;
        for (int p = 1; p <= quiz_run.questions_to_ask; ++p)
            replies << (p % 2 ? reply::right : reply::wrong);
        ASSERT_TRUE(r.answer_run(replies, true)) << r.failure().toStdString();
        EXPECT_EQ(r.results()->tot->text(), QStringLiteral(" %1").arg(replies.size()));
        EXPECT_EQ(r.prompts.pending(), 0);
    }
    static e2e::quiz_setup quiz_b() { return {QStringLiteral("Pat"), 2, 2}; }

    std::vector<int16> earlier_entries;
};

// Nothing can be created in the work folder (it was removed while it is the
// current directory): the start says so, the run goes on to its results, and
// the flags and the history that cannot be saved are reported.
TEST_F(Faults, AWorkFolderThatTakesNoFileIsReportedAndTheRunGoesOn)
{
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("gone")));
    ASSERT_TRUE(QDir::setCurrent(work.file(QStringLiteral("gone"))));
    ASSERT_TRUE(QDir(work.path()).rmdir(QStringLiteral("gone")));

    ASSERT_NO_FATAL_FAILURE(later_run(quiz_b(), [](e2e::program_road& r) {
        r.prompts.then_answer(ui::answer::ok, QString::fromUtf16(startup::kPermissionMessage))
            .then_answer(ui::answer::ok, quest::results_not_saved_message(kResults))
            .then_answer(ui::answer::ok, finalscore::history_not_saved_message(kHistory));
    }));
    EXPECT_EQ(road->prompts.prompts()[0].title, QString::fromUtf16(startup::kPermissionTitle));
    EXPECT_EQ(road->runs_counted(), 1);
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The work files are folders (holding the user's own files): they stay as
// they are; the results flags file and the history report that cannot be
// written are logged and told, each once.
TEST_F(Faults, WorkFilesThatAreFoldersStayAndTheFailuresAreSaid)
{
    for (const QString& name : {kResults, kHistory, QStringLiteral("temp.hist")}) {
        ASSERT_TRUE(QDir(work.path()).mkpath(name));
        work.write(name + QStringLiteral("/keep.txt"), "the user's own file");
    }
    ASSERT_NO_FATAL_FAILURE(later_run(quiz_b(), [](e2e::program_road& r) {
        r.prompts.then_answer(ui::answer::ok, quest::results_not_saved_message(kResults))
            .then_answer(ui::answer::ok, finalscore::history_not_saved_message(kHistory));
    }));
    for (const QString& name : {kResults, kHistory, QStringLiteral("temp.hist")}) {
        EXPECT_TRUE(QFileInfo(work.file(name)).isDir()) << name.toStdString();
        EXPECT_EQ(work.read(name + QStringLiteral("/keep.txt")), QByteArray("the user's own file"));
    }
    const QStringList log = unexpected_log_lines();
    EXPECT_EQ(log.filter(QStringLiteral("write_results_file()")).filter(kResults).size(), 1)
        << log.join(u'\n').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("save_history()")).filter(kHistory).size(), 1)
        << log.join(u'\n').toStdString();
}

// Named pipes at the logs' names (error.log written from the welcome
// window's load, testing.log at the end of a quiz) would block the program
// for ever: they are kept aside, never opened to wait, the logs start anew
// and the run ends with its history entry written.
TEST_F(Faults, NamedPipesAtTheLogsNamesBlockNothing)
{
    const tamsel::testing::named_pipe error_pipe(work.file(QStringLiteral("error.log")));
    const tamsel::testing::named_pipe testing_pipe(work.file(QStringLiteral("testing.log")));
    ASSERT_NO_FATAL_FAILURE(later_run(quiz_b()));
    EXPECT_FALSE(error_pipe.blocked_a_reader());
    EXPECT_FALSE(testing_pipe.blocked_a_reader());
    EXPECT_EQ(lines_of(kHistory).size(), 2);
    EXPECT_EQ(lines_of(kResults).size(), 2000);
    for (const char* name : {"error.log", "testing.log"}) {
        SCOPED_TRACE(name);
        const QString log_name = QString::fromUtf8(name);
        EXPECT_TRUE(QFileInfo(work.file(log_name)).isFile());
        EXPECT_TRUE(QFileInfo::exists(work.file(log_name + QStringLiteral(".damaged"))));
        EXPECT_EQ(unexpected_log_lines().filter(log_name + QStringLiteral(".damaged")).size(), 1)
            << unexpected_log_lines().join(u'\n').toStdString();
    }
    EXPECT_TRUE(lines_of(QStringLiteral("testing.log")).contains(QStringLiteral("Category Information")));
}

// testing.log and the history report made links to files outside the work
// folder: neither linked file changes; the links are kept aside (the report
// told once) and the run ends with files of its own.
TEST_F(Faults, LinkedLogAndHistoryAreNotWrittenThrough)
{
    tamsel::testing::temporary_folder outside;
    const QByteArray passwd = "root:x:0:0:root:/root:/bin/bash\n";
    const QByteArray report = finalscore::history_header(QStringLiteral("PAT"), QStringLiteral("someone's test")).toUtf8()
                              + "\r\n<p>someone else's entry\r\n";
    outside.write(QStringLiteral("passwd"), passwd);
    outside.write(QStringLiteral("report.htm"), report);
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("passwd")), work.file(QStringLiteral("testing.log"))));
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("report.htm")), work.file(kHistory)));
    const QString kept = kHistory + QStringLiteral(".damaged");
    ASSERT_NO_FATAL_FAILURE(later_run(quiz_b(), [&kept](e2e::program_road& r) {
        r.prompts.then_answer(ui::answer::ok, text_files::kept_aside_message(kHistory, kept));
    }));
    EXPECT_EQ(outside.read(QStringLiteral("passwd")), passwd);
    EXPECT_EQ(outside.read(QStringLiteral("report.htm")), report);
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("passwd"), QStringLiteral("report.htm")}));
    for (const QString& name : {QStringLiteral("testing.log"), kHistory}) {
        EXPECT_FALSE(QFileInfo(work.file(name)).isSymLink()) << name.toStdString();
        EXPECT_TRUE(QFileInfo(work.file(name + QStringLiteral(".damaged"))).isSymLink()) << name.toStdString();
    }
    EXPECT_EQ(lines_of(kHistory).size(), 2);
    EXPECT_FALSE(work.read(kHistory).contains("someone else"));
    EXPECT_TRUE(lines_of(QStringLiteral("testing.log")).contains(QStringLiteral("Category Information")));
    EXPECT_EQ(lines_of(kResults).size(), 2000);
}

// A damaged results flags file is read as far as it goes, kept aside under
// a name of its own, logged and told once; the run's end writes a sound one
// at its name, and the history is kept.
struct damaged_file {
    const char* name;
    std::function<QByteArray(const QByteArray& sound)> damage;
};

class DamagedResultsFile : public Faults, public ::testing::WithParamInterface<damaged_file> {};

TEST_P(DamagedResultsFile, IsReadAsFarAsItGoesKeptAsideAndReplacedWhole)
{
    ASSERT_NO_FATAL_FAILURE(earlier_run());
    const QByteArray history = work.read(kHistory);
    const QByteArray damaged = GetParam().damage(work.read(kResults));
    work.write(kResults, damaged);
    const QString kept = kResults + QStringLiteral(".damaged");

    // "Ask the questions missed last time" on quiz A still finds the miss.
    e2e::quiz_setup missed{QStringLiteral("Pat"), 1, 4};
    missed.ask_wrong = true;
    ASSERT_NO_FATAL_FAILURE(later_run(missed, [&kept](e2e::program_road& r) {
        r.prompts.then_answer(ui::answer::ok, text_files::kept_aside_message(kResults, kept));
    }));
    EXPECT_EQ(road->asked_entries(), (std::vector<int16>{earlier_entries[0]}));
    EXPECT_EQ(work.read(kept), damaged);

    const QStringList log = unexpected_log_lines();
    ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("start_the_quiz_from_command1() - pick_a_quiz62 - ")));
    EXPECT_TRUE(log[0].contains(kept));
    const QStringList flags = lines_of(kResults);
    ASSERT_EQ(flags.size(), 2000);
    EXPECT_EQ(flags[1999], QStringLiteral(" 0, 2000"));
    const QByteArray now = work.read(kHistory);
    EXPECT_TRUE(now.endsWith(history.mid(history.indexOf("\r\n") + 2))) << "the earlier entry went";
    EXPECT_EQ(lines_of(kHistory).size(), 3);
}

const damaged_file kDamagedResults[] = {
    {"CutShort", [](const QByteArray& sound) { return sound.left(sound.size() / 2 + 3); }},
    {"GarbageAfterTheFirstLines",
     [](const QByteArray& sound) { return sound.left(40) + QByteArray("\x01\xff\x00zz", 5) + QByteArray(9000, 'x'); }},
    {"LinesOutOfOrder",
     [](const QByteArray& sound) {
         QList<QByteArray> lines = sound.split('\n');
         std::swap(lines[5], lines[6]);
         return lines.join('\n');
     }},
};
INSTANTIATE_TEST_SUITE_P(Faults, DamagedResultsFile, ::testing::ValuesIn(kDamagedResults),
                         [](const ::testing::TestParamInfo<damaged_file>& info) { return std::string(info.param.name); });

// A history report damaged at its start is not ours to extend: it is kept
// aside byte for byte under a name of its own, a new report is started, the
// user is told once and the log says where it went.
class DamagedHistory : public Faults, public ::testing::WithParamInterface<damaged_file> {};

TEST_P(DamagedHistory, IsKeptAsideByteForByteAndANewReportStarted)
{
    ASSERT_NO_FATAL_FAILURE(earlier_run());
    const QByteArray damaged = GetParam().damage(work.read(kHistory));
    work.write(kHistory, damaged);
    const QString kept = kHistory + QStringLiteral(".damaged");
    ASSERT_NO_FATAL_FAILURE(later_run(quiz_b(), [&kept](e2e::program_road& r) {
        r.prompts.then_answer(ui::answer::ok, text_files::kept_aside_message(kHistory, kept));
    }));
    EXPECT_EQ(work.read(kept), damaged);
    EXPECT_EQ(lines_of(kHistory).size(), 2);
    const QStringList log = unexpected_log_lines();
    ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("save_history()"))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(kept));
    EXPECT_EQ(lines_of(kResults).size(), 2000);
}

const damaged_file kDamagedHistory[] = {
    {"HeaderCutShort", [](const QByteArray& sound) { return sound.left(25); }},
    {"BinaryAtItsStart", [](const QByteArray& sound) { return QByteArray("\x00\x9f\x13PK", 5) + sound; }},
};
INSTANTIATE_TEST_SUITE_P(Faults, DamagedHistory, ::testing::ValuesIn(kDamagedHistory),
                         [](const ::testing::TestParamInfo<damaged_file>& info) { return std::string(info.param.name); });

// A report that an editor saved with a UTF-8 byte-order mark (and its own
// line ends) is still the user's report: the next run adds its entry to it,
// keeps nothing aside and tells nothing.
class EditedHistory : public Faults, public ::testing::WithParamInterface<damaged_file> {};

TEST_P(EditedHistory, IsReadAsTheProgramsOwnAndKeepsItsEntries)
{
    ASSERT_NO_FATAL_FAILURE(earlier_run());
    const QByteArray sound = work.read(kHistory);
    work.write(kHistory, GetParam().damage(sound));
    ASSERT_NO_FATAL_FAILURE(later_run(quiz_b()));
    EXPECT_TRUE(road->prompts.prompts().isEmpty()) << road->prompts.transcript().join(u'\n').toStdString();
    const QStringList history = lines_of(kHistory);
    ASSERT_EQ(history.size(), 3) << "the header and the entries of both runs";
    EXPECT_TRUE(history[1].startsWith(QStringLiteral("<p><b> Quiz B - Results:</b>"))) << history[1].toStdString();
    EXPECT_TRUE(work.read(kHistory).endsWith(sound.mid(sound.indexOf("\r\n") + 2))) << "the earlier entry went";
    EXPECT_TRUE(work.read(kHistory).startsWith("<html>"));
    EXPECT_FALSE(exists(kHistory + QStringLiteral(".damaged")));
    EXPECT_TRUE(unexpected_log_lines().isEmpty()) << unexpected_log_lines().join(u'\n').toStdString();
}

const damaged_file kEditedHistory[] = {
    {"ByteOrderMark", [](const QByteArray& sound) { return "\xEF\xBB\xBF" + sound; }},
    {"ByteOrderMarkAndLineFeeds",
     [](const QByteArray& sound) { return "\xEF\xBB\xBF" + QByteArray(sound).replace("\r\n", "\n"); }},
};
INSTANTIATE_TEST_SUITE_P(Faults, EditedHistory, ::testing::ValuesIn(kEditedHistory),
                         [](const ::testing::TestParamInfo<damaged_file>& info) { return std::string(info.param.name); });

// A file stands where the settings folder should be: nothing can be saved.
// The user's name and the run count are kept for the session, and the user
// is told once where the settings could not be saved.
class BlockedSettingsFolder : public Faults {
protected:
    QString settings_path() const override { return settings_folder.filePath(QStringLiteral("blocked/tamsel")); }
};

TEST_F(BlockedSettingsFolder, SettingsAreKeptForTheSessionAndToldOnce)
{
    QFile blocker(settings_folder.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_NO_FATAL_FAILURE(later_run(quiz_b(), [](e2e::program_road& r) { r.prompts.then_answer(ui::answer::ok); }));
    const QStringList told = road->prompts.transcript().filter(QStringLiteral("could not be saved"));
    ASSERT_EQ(told.size(), 1) << road->prompts.transcript().join(u'\n').toStdString();
    EXPECT_TRUE(told[0].contains(settings_path())) << told[0].toStdString();
    EXPECT_EQ(road->runs_counted(), 1);
    EXPECT_EQ(read_setting(road->store, setting_key::studentname), QStringLiteral("PAT"));
    const QStringList log = unexpected_log_lines();
    ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("settings_store - Module175 - ")));
    EXPECT_EQ(lines_of(kResults).size(), 2000);
}

// A link at the options file's name, in a session that saves nothing (the
// program started, the chooser opened, the program ended): the options are
// read as their defaults, and at that first read the link is kept aside, the
// user is told once and the log says so. The linked file is neither read
// nor changed, and no options file is written.
TEST_F(Faults, ALinkedSettingsFileIsToldWhenReadInASessionThatSavesNothing)
{
    tamsel::testing::temporary_folder outside;
    const QByteArray theirs = "[stuff]\r\nstudentname=EVE\r\n";
    outside.write(QStringLiteral("other.ini"), theirs);
    const QString ini = settings_folder.filePath(QStringLiteral("vozerovude.ini"));
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("other.ini")), ini));
    const QString kept = ini + QStringLiteral(".damaged");

    e2e::program_road& r = start_program(kTest);
    r.prompts.then_answer(ui::answer::ok, text_files::kept_aside_message(ini, kept));
    ASSERT_TRUE(r.start()) << r.failure().toStdString();
    ASSERT_TRUE(r.open_chooser()) << r.failure().toStdString();
    EXPECT_EQ(r.chooser()->txtstudentname->text(), QStringLiteral("STUDENT"));
    EXPECT_EQ(r.prompts.pending(), 0) << "the user was not told";
    EXPECT_EQ(r.prompts.transcript().filter(QStringLiteral("vozerovude")).size(), 1)
        << r.prompts.transcript().join(u'\n').toStdString();
    road.reset();

    EXPECT_EQ(outside.read(QStringLiteral("other.ini")), theirs);
    EXPECT_TRUE(QFileInfo(kept).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(ini)) << "the session saved no options";
    const QStringList log = unexpected_log_lines();
    ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("settings_store - Module162 - "))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("symbolic link"))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(kept)) << log[0].toStdString();
}

// An options file with a quote left open in one line: a run of a quiz reads
// every other value (the e-mail address after it too) and saves the name
// typed; the file as it was is kept whole beside it, told once and logged,
// and the next run says nothing more.
TEST_F(Faults, AnOptionsFileWithALineThatCannotBeReadLosesNoValue)
{
    const QString ini = settings_folder.filePath(QStringLiteral("vozerovude.ini"));
    const QByteArray damaged =
        "[stuff]\r\nsavedfont=16\r\nstudentname=\"ZOE\r\n[order]\r\nemail=pat@example.com\r\n";
    tamsel::testing::temporary_folder::write_file(ini, damaged);
    ASSERT_NO_FATAL_FAILURE(later_run(quiz_b(), [](e2e::program_road& r) { r.prompts.then_answer(ui::answer::ok); }));
    const QStringList told = road->prompts.transcript().filter(QStringLiteral("could not be read"));
    ASSERT_EQ(told.size(), 1) << road->prompts.transcript().join(u'\n').toStdString();
    EXPECT_TRUE(told[0].contains(ini + QStringLiteral(".damaged"))) << told[0].toStdString();
    EXPECT_EQ(read_setting(road->store, setting_key::email), QStringLiteral("pat@example.com"));
    const QStringList log = unexpected_log_lines();
    ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("settings_store - Module162 - "))) << log[0].toStdString();

    ASSERT_NO_FATAL_FAILURE(later_run(quiz_b()));
    EXPECT_EQ(road->prompts.transcript().filter(QStringLiteral("settings")).size(), 0)
        << road->prompts.transcript().join(u'\n').toStdString();
    const ini_settings_store after(settings_folder.path());
    EXPECT_EQ(read_setting(after, setting_key::savedfont), QStringLiteral("16"));
    EXPECT_EQ(read_setting(after, setting_key::studentname), QStringLiteral("PAT"));
    EXPECT_EQ(read_setting(after, setting_key::email), QStringLiteral("pat@example.com"));
    QFile kept(ini + QStringLiteral(".damaged"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_EQ(QDir(settings_folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("tamsel.ini"), QStringLiteral("vozerovude.ini"),
                           QStringLiteral("vozerovude.ini.damaged")}));
}

// A program folder without its data folder: the road still runs to the
// results window, and what is missing is logged.
class NoDataFolder : public Faults {
protected:
    bool with_data_folder() const override { return false; }
};

TEST_F(NoDataFolder, TheRoadRunsAndTheMissingFilesAreLogged)
{
    ASSERT_FALSE(QFileInfo::exists(program_folder.filePath(QStringLiteral("kv"))));
    ASSERT_NO_FATAL_FAILURE(later_run(quiz_b()));
    EXPECT_EQ(road->answer_pages().size(), 1);
    EXPECT_EQ(lines_of(kResults).size(), 2000);
    EXPECT_EQ(lines_of(kHistory).size(), 2);
    // The welcome window's Load names the missing folder, and the chooser's
    // tip of the day at every Load the missing file.
    const QStringList log = unexpected_log_lines();
    ASSERT_EQ(log.size(), 2) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("Welcome form load() - Welcome76 - Folder not found: ")));
    EXPECT_TRUE(log[1].contains(QStringLiteral("TipOfTheDay() - pick_a_quiz53 - ")));
    EXPECT_TRUE(log[1].contains(program_folder.filePath(QStringLiteral("kv/TipOfDay.txt"))));
}

}  // namespace
