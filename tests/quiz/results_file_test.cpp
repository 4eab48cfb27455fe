// The results flags file: written whole in the format the quiz start reads,
// read back with a defined outcome for damaged files.

#include "model/run_state.h"
#include "quiz/file_output.h"
#include "quiz/grading.h"
#include "quiz/results_file.h"
#include "startup/user_files.h"
#include "quiz_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace tamsel;
using namespace tamsel::quest;

namespace {

class ResultsFile : public tamsel::testing::quiz_test {
protected:
    void SetUp() override
    {
        quiz_test::SetUp();
        test_header.test_id = QStringLiteral("90042");
        for (int id = 1; id <= kMaxQuestions; ++id)
            quiz_run.result_flags[id] = QStringLiteral("0");
    }
    const QString name = QStringLiteral("90042.STUDENT.results");
};

std::array<QString, kListSlots> all_zero()
{
    std::array<QString, kListSlots> flags;
    for (int id = 1; id <= kMaxQuestions; ++id)
        flags[id] = QStringLiteral("0");
    return flags;
}

TEST_F(ResultsFile, NameIsTestUserAndResults)
{
    EXPECT_EQ(user_files::results_file_name(QStringLiteral("70123"), QStringLiteral("STUDENT")),
              QStringLiteral("70123.STUDENT.results"));
}

TEST_F(ResultsFile, TwoThousandCrLfLinesThatReadBackExactly)
{
    for (int id : {1, 17, 999, 1000, 2000})
        quiz_run.result_flags[id] = QStringLiteral("1");
    write_results_file(log);
    EXPECT_TRUE(log.appended().isEmpty());

    const QByteArray text = folder.read(name);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 2001);
    EXPECT_TRUE(lines.last().isEmpty()) << "nothing follows line 2000";
    EXPECT_EQ(lines[0], " 1, 1\r");
    EXPECT_EQ(lines[16], " 1, 17\r");
    EXPECT_EQ(lines[17], " 0, 18\r");
    EXPECT_EQ(lines[1999], " 1, 2000\r");
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(lines[i].endsWith('\r')) << i;

    EXPECT_EQ(user_files::read_results_flags(folder.file(name)), quiz_run.result_flags);
}

TEST_F(ResultsFile, FlagsOfQuestionsNotAskedSurviveTheNextRun)
{
    // Run 1 left question 17 wrong and 18 right; run 2 asks only 18 and 19.
    quiz_run.result_flags[17] = QStringLiteral("1");
    quiz_run.result_flags[19] = QStringLiteral("1");
    write_results_file(log);
    quiz_run.result_flags = user_files::read_results_flags(folder.file(name));

    start_run({1, 2});
    quiz_run.result_flags = user_files::read_results_flags(folder.file(name));
    question_table[1].question_id = 18;
    question_table[2].question_id = 19;
    show_entry(1);
    question_table[1].selections = {0, 1};  // wrong
    check_answer(100);
    show_entry(2);
    question_table[2].selections = {0, 1, 0, 1};  // right
    check_answer(100);
    write_results_file(log);

    const auto flags = user_files::read_results_flags(folder.file(name));
    EXPECT_EQ(flags[17], QStringLiteral("1"));
    EXPECT_EQ(flags[18], QStringLiteral("1"));
    EXPECT_EQ(flags[19], QStringLiteral("0"));
}

TEST_F(ResultsFile, AFlagThatIsNoNumberIsWrittenAsZeroAndTheFileStaysWhole)
{
    quiz_run.result_flags[5] = QString();
    quiz_run.result_flags[6] = QStringLiteral("x");
    quiz_run.result_flags[7] = QStringLiteral("1");
    const QByteArray text = user_files::results_file_text(quiz_run.result_flags);
    EXPECT_EQ(text.count('\n'), 2000);
    EXPECT_TRUE(text.contains("\r\n 0, 5\r\n 0, 6\r\n 1, 7\r\n"));
}

TEST_F(ResultsFile, DamagedFilesReadToADefinedOutcome)
{
    struct row {
        const char* name;
        QByteArray contents;
        std::vector<std::pair<int, const char*>> expected;  // flags that are not "0"
    } rows[] = {
        {"empty", "", {}},
        {"short", " 1, 1\r\n 0, 2\r\n 1, 3\r\n", {{1, "1"}, {3, "1"}}},
        {"no final line break", " 1, 1\r\n 1, 2", {{1, "1"}, {2, "1"}}},
        {"line feeds only", "1,1\n0,2\n1,3\n", {{1, "1"}, {3, "1"}}},
        {"garbage", "abc\r\nx, y\r\n\r\n  1 , 4\r\n-1, 5\r\n1\r\n\x01\xff\xfe\r\n 7x, 8\r\n",
         {{4, "1"}, {5, "-1"}, {6, "1"}, {8, "7"}}},
        {"number field ignored", " 1, 900\r\n", {{1, "1"}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto expected = all_zero();
        for (const auto& [id, flag] : r.expected)
            expected[id] = QString::fromUtf8(flag);
        EXPECT_EQ(user_files::parse_results_flags(r.contents), expected);
    }

    // Longer than 2000 records: the rest is ignored.
    QByteArray long_file;
    for (int i = 1; i <= 2500; ++i)
        long_file += (i > 1990 ? " 1, " : " 0, ") + QByteArray::number(i) + "\r\n";
    const auto flags = user_files::parse_results_flags(long_file);
    EXPECT_EQ(flags[1990], QStringLiteral("0"));
    EXPECT_EQ(flags[1991], QStringLiteral("1"));
    EXPECT_EQ(flags[2000], QStringLiteral("1"));
    EXPECT_TRUE(flags[0].isEmpty());

    EXPECT_EQ(user_files::read_results_flags(folder.file(QStringLiteral("missing.results"))), all_zero());
}

// A file whose lines end in CR alone (an old editor, a copy from another
// system) holds the same flags as one with CR LF or LF: read as one long
// line it would lose every flag, and the next save would write them as 0.
TEST_F(ResultsFile, EveryLineEndReadsTheSameFlags)
{
    const QByteArray sound = user_files::results_file_text([] {
        auto flags = all_zero();
        for (int id : {1, 17, 230, 2000})
            flags[id] = QStringLiteral("1");
        return flags;
    }());
    const auto expected = user_files::parse_results_flags(sound);
    ASSERT_EQ(expected[17], QStringLiteral("1"));
    const QList<QByteArray> lines = sound.split('\n');
    const struct {
        const char* name;
        QList<QByteArray> ends;  // used in turn, line by line
    } rows[] = {{"LF", {"\n"}}, {"CR alone", {"\r"}}, {"all three mixed", {"\r", "\n", "\r\n"}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QByteArray text;
        for (int i = 0; i < kMaxQuestions; ++i)
            text += lines[i].chopped(1) + r.ends[i % r.ends.size()];
        EXPECT_EQ(user_files::parse_results_flags(text), expected);
    }
}

TEST_F(ResultsFile, AFailedWriteIsLoggedAndKeepsTheOldFile)
{
    folder.write(name, "old history\r\n");
    quiz_files::set_write_fault([](const QString& path) { return path.endsWith(u".results"); });
    quiz_run.result_flags[3] = QStringLiteral("1");
    write_results_file(log);
    EXPECT_EQ(folder.read(name), "old history\r\n");
    ASSERT_EQ(log.appended().size(), 1);
    EXPECT_TRUE(log.appended()[0].contains(QStringLiteral(" - write_results_file() - quest375 - ")));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter(u".results").size() == 1)
        << "no temporary file left behind";

    // A target that cannot be a file at all (a folder of that name).
    quiz_files::set_write_fault({});
    QFile::remove(folder.file(name));
    ASSERT_TRUE(QDir(folder.path()).mkdir(name));
    write_results_file(log);
    EXPECT_EQ(log.appended().size(), 2);
}

// On a full disk the old flags file stays whole, the log has a line, and
// the failure comes back for the window to tell the user.
TEST_F(ResultsFile, AFullDiskKeepsTheOldFileAndTheFailureComesBack)
{
    tamsel::testing::small_disk disk(64);
    TAMSEL_NEED_SMALL_DISK(disk);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(disk.path()));
    quiz_run.result_flags[3] = QStringLiteral("1");
    const step_result first = write_results_file(log);
    QFile file(disk.file(name));
    const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    disk.fill();
    quiz_run.result_flags[4] = QStringLiteral("1");
    const step_result failed = write_results_file(log);
    QDir::setCurrent(previous);

    EXPECT_FALSE(first.has_value());
    ASSERT_EQ(before.count("\r\n"), 2000);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->number, static_cast<int>(error_code::file_not_written));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    ASSERT_EQ(log.appended().size(), 1);
    EXPECT_TRUE(log.appended()[0].contains(QStringLiteral("write_results_file()")));
    EXPECT_TRUE(results_not_saved_message(name).contains(name));
}

// A link or a named pipe at the flags file's name is not ours: the linked
// file stays as it is, nothing waits on the pipe, the thing is kept aside
// (logged) and a flags file of our own is written.
TEST_F(ResultsFile, ALinkOrPipeAtItsNameIsKeptAsideAndAFileOfOurOwnWritten)
{
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "named pipe" : "link");
        tamsel::testing::temporary_folder outside;
        outside.write(QStringLiteral("theirs"), "not a flags file\n");
        QFile::remove(folder.file(name));
        QFile::remove(folder.file(name + QStringLiteral(".damaged")));
        std::optional<tamsel::testing::named_pipe> fifo;
        if (pipe)
            fifo.emplace(folder.file(name));
        else
            ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("theirs")), folder.file(name)));
        const qsizetype lines_before = log.appended().size();
        EXPECT_FALSE(write_results_file(log).has_value());
        if (fifo) {
            EXPECT_FALSE(fifo->blocked_a_reader());
        }
        EXPECT_EQ(outside.read(QStringLiteral("theirs")), "not a flags file\n");
        EXPECT_FALSE(QFileInfo(folder.file(name)).isSymLink());
        EXPECT_EQ(folder.read(name).count("\r\n"), 2000);
        ASSERT_EQ(log.appended().size(), lines_before + 1);
        EXPECT_TRUE(log.appended().last().contains(name + QStringLiteral(".damaged")));
    }
}

}  // namespace

namespace {

// Two copies of the program with overlapping runs on one flags file: A
// reads the file at its start, B runs a whole quiz and saves, then A saves.
// Each save writes only what its own run changed, so B's misses survive A's
// save and A's survive too.
TEST_F(ResultsFile, TwoCopiesWithOverlappingRunsKeepBothRunsFlags)
{
    for (int id : {7, 8})
        quiz_run.result_flags[id] = QStringLiteral("1");  // from a run before both
    ASSERT_FALSE(write_results_file(log).has_value());
    const auto start = [this]() {
        quiz_run.result_flags = user_files::read_results_flags(name);
        quiz_run.result_flags_read = quiz_run.result_flags;
    };

    start();  // copy A
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {  // copy B: misses 20, gets 7 right
        start();
        quiz_run.result_flags[20] = QStringLiteral("1");
        quiz_run.result_flags[7] = QStringLiteral("0");
        ::_exit(write_results_file(log).has_value() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    quiz_run.result_flags[30] = QStringLiteral("1");  // A misses 30, gets 8 right
    quiz_run.result_flags[8] = QStringLiteral("0");
    ASSERT_FALSE(write_results_file(log).has_value());

    const std::array<QString, kListSlots> saved = user_files::read_results_flags(name);
    const std::vector<std::pair<int, const char*>> expected = {{7, "0"}, {8, "0"}, {20, "1"}, {30, "1"}, {9, "0"}};
    for (const auto& [id, flag] : expected)
        EXPECT_EQ(saved[id], QString::fromLatin1(flag)) << "question " << id;

    // A later save of the same run changes a flag back: it is written too.
    quiz_run.result_flags[30] = QStringLiteral("0");
    ASSERT_FALSE(write_results_file(log).has_value());
    EXPECT_EQ(user_files::read_results_flags(name)[30], QStringLiteral("0"));
    EXPECT_EQ(user_files::read_results_flags(name)[20], QStringLiteral("1"));
}

}  // namespace
