// Two copies of the program in one work folder, with runs that overlap: one
// copy is the driver program in a process of its own, held on its page for
// as long as the test likes; the other is the road in the test's process.
// Whatever order they end in, the results flags file keeps the flags of
// both runs and of the file they found.

#include "e2e_fixture.h"
#include "e2e_process.h"

#include "platform/text_files.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <set>

using namespace tamsel;
using tamsel::e2e::reply;
using tamsel::testing::kTest, tamsel::testing::kResults, tamsel::testing::kHistory;

namespace {

// A copy of the program run by the driver on quiz B of one question,
// answered blank, in the fixture's folders. It is held on its page until
// go() and tells the question it asks.
class held_copy {
public:
    held_copy(const QString& work, const QString& program_folder, const QString& settings_folder, int messages)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("E2E_HOLD_AT"), QStringLiteral("1"));
        environment.insert(QStringLiteral("E2E_MESSAGES"), QString::number(messages));
        tamsel::testing::start_driver(driver_, work, program_folder, settings_folder, QStringLiteral("b"),
                                      environment);
    }
    ~held_copy()
    {
        if (driver_.state() != QProcess::NotRunning) {
            driver_.kill();
            driver_.waitForFinished(10000);
        }
    }
    held_copy(const held_copy&) = delete;
    held_copy& operator=(const held_copy&) = delete;

    // Waits until its first page is shown (its start has read the work
    // files); the id of the question on it, 0 when it did not get there.
    int on_its_page()
    {
        static const QRegularExpression asked(QStringLiteral("^question (\\d+)$"),
                                              QRegularExpression::MultilineOption);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 120000 && driver_.state() != QProcess::NotRunning) {
            driver_.waitForReadyRead(100);
            output_ += QString::fromLocal8Bit(driver_.readAllStandardOutput());
            if (const QRegularExpressionMatch found = asked.match(output_); found.hasMatch())
                return found.captured(1).toInt();
        }
        return 0;
    }
    // Lets the page go: the copy answers it and ends its run. True when it
    // ended cleanly after its results.
    bool go()
    {
        driver_.write("go\n");
        driver_.closeWriteChannel();
        const bool ended = driver_.waitForFinished(120000);
        output_ += QString::fromLocal8Bit(driver_.readAllStandardOutput());
        errors_ = QString::fromLocal8Bit(driver_.readAllStandardError());
        return ended && driver_.exitStatus() == QProcess::NormalExit && driver_.exitCode() == 0
               && output_.endsWith(QStringLiteral("results\n"));
    }
    QString output() const { return output_; }
    QString told() const { return output_ + errors_.right(2000); }

private:
    QProcess driver_;
    QString output_;
    QString errors_;
};

// The results flags file cut short at 1,000 lines, with question 10 flagged.
QByteArray cut_flags_file()
{
    QByteArray text;
    for (int id = 1; id <= 1000; ++id)
        text += " " + QByteArray(id == 10 ? "1" : "0") + ", " + QByteArray::number(id) + "\r\n";
    return text + " 0, 10";
}

// The question ids the results flags file flags.
std::set<int> flagged(const QStringList& lines)
{
    std::set<int> ids;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral(" 1, ")))
            ids.insert(static_cast<int>(i + 1));
    return ids;
}

struct ending_order {
    const char* name;
    bool reader_of_the_damaged_file_ends_last;
};

class TwoCopies : public tamsel::testing::e2e_test, public ::testing::WithParamInterface<ending_order> {};

// Copy B starts on the damaged file: it reads the file as far as it goes
// and keeps it aside, and stays on its page. Copy A starts after it (no
// file at the name then) and both run a question they leave blank. The
// file flags A's question, B's and the damaged file's question 10.
TEST_P(TwoCopies, KeepEveryFlagOfADamagedFlagsFileAndOfBothRuns)
{
    const QByteArray damaged = cut_flags_file();
    work.write(kResults, damaged);
    const QString kept = kResults + QStringLiteral(".damaged");
    held_copy b(work.path(), program_folder.path(), settings_folder.path(), 1);
    const int b_question = b.on_its_page();
    ASSERT_GT(b_question, 0) << b.told().toStdString();
    EXPECT_EQ(work.read(kept), damaged);
    ASSERT_FALSE(exists(kResults));

    ASSERT_NO_FATAL_FAILURE(start_quiz(kTest, {QStringLiteral("Pat"), 1, 1, false}));
    const int a_question = question_table[road->asked_entries().at(0)].question_id;
    ASSERT_EQ(std::set<int>({a_question, b_question, 10}).size(), 3u)
        << "the runs must ask questions of their own: A " << a_question << ", B " << b_question;
    if (!GetParam().reader_of_the_damaged_file_ends_last) {
        ASSERT_TRUE(b.go()) << b.told().toStdString();
    }
    ASSERT_TRUE(road->answer_run({reply::blank}, false)) << road->failure().toStdString();
    road.reset();
    if (GetParam().reader_of_the_damaged_file_ends_last) {
        ASSERT_TRUE(b.go()) << b.told().toStdString();
    }

    const QStringList flags = lines_of(kResults);
    ASSERT_EQ(flags.size(), 2000);
    EXPECT_EQ(flagged(flags), (std::set<int>{a_question, b_question, 10}));
    EXPECT_TRUE(b.output().contains(QStringLiteral("told ") + text_files::kept_aside_message(kResults, kept)))
        << b.output().toStdString();
    EXPECT_EQ(lines_of(kHistory).size(), 3) << "a history entry of each run";
    EXPECT_EQ(work.read(kept), damaged);
}

class FaultsDuringARun : public tamsel::testing::e2e_test {};

// A copy waits on its page, started on no results flags file, while the
// file is put in place damaged. At its end the copy keeps the damaged file
// aside before it writes and tells the user once; the file flags the
// copy's question and what the damaged file had flagged.
TEST_F(FaultsDuringARun, AFlagsFileDamagedWhileACopyWaitsIsKeptAsideAndToldOnce)
{
    const QByteArray damaged = cut_flags_file();
    const QString kept = kResults + QStringLiteral(".damaged");
    held_copy b(work.path(), program_folder.path(), settings_folder.path(), 1);
    const int b_question = b.on_its_page();
    ASSERT_GT(b_question, 0) << b.told().toStdString();
    ASSERT_NE(b_question, 10);
    ASSERT_FALSE(exists(kResults));
    work.write(kResults, damaged);
    ASSERT_TRUE(b.go()) << b.told().toStdString();

    const QStringList flags = lines_of(kResults);
    ASSERT_EQ(flags.size(), 2000);
    EXPECT_EQ(flagged(flags), (std::set<int>{b_question, 10}));
    EXPECT_EQ(work.read(kept), damaged);
    EXPECT_EQ(b.output().count(QStringLiteral("\ntold ")), 1) << b.output().toStdString();
    const QString told = QStringLiteral("\ntold ") + text_files::kept_aside_message(kResults, kept);
    EXPECT_TRUE(b.output().contains(told)) << b.output().toStdString();
}

const ending_order kOrders[] = {
    {"TheReaderOfTheDamagedFileEndsLast", true},
    {"TheReaderOfTheDamagedFileEndsFirst", false},
};
INSTANTIATE_TEST_SUITE_P(OneWorkFolder, TwoCopies, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<ending_order>& info) { return std::string(info.param.name); });

}  // namespace
