#include "chooser/quiz_start.h"
#include "chooser_test_support.h"

#include <QFile>
#include <QFileInfo>

using namespace tamsel;
using namespace tamsel::pick_a_quiz;

namespace {

class ResultsFileRead : public tamsel::testing::chooser_test {
protected:
    void SetUp() override
    {
        chooser_test::SetUp();
        test_header.test_id = QStringLiteral("70123");
        program.student_name = QStringLiteral("BOB");
        quiz_run.result_flags[5] = QStringLiteral("1");  // left over from an earlier run
    }

    void use_fixture(const char* name)
    {
        QFile source(QStringLiteral(CHOOSER_TEST_DATA "/") + QString::fromLatin1(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name;
        folder.write(QStringLiteral("70123.BOB.results"), source.readAll());
    }

    QStringList flags(int from, int to) const
    {
        QStringList list;
        for (int i = from; i <= to; ++i)
            list << quiz_run.result_flags[i];
        return list;
    }
};

TEST_F(ResultsFileRead, MissingFileLeavesEveryFlagZero)
{
    EXPECT_FALSE(read_results_file().has_value());
    EXPECT_EQ(flags(1, 2000), QStringList(2000, QStringLiteral("0")));
}

TEST_F(ResultsFileRead, LinesCountAsQuestionIdsAndDamagedFlagsReadAsNumbers)
{
    const struct {
        const char* fixture;
        QStringList first_eight;
    } cases[] = {
        {"results_short.results", {"1", "0", "1", "0", "0", "0", "0", "0"}},
        {"results_no_line_end.results", {"1", "1", "0", "1", "0", "0", "0", "0"}},
        {"results_damaged_flags.results", {"0", "1", "0", "2", "0", "1", "0", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        use_fixture(c.fixture);
        EXPECT_FALSE(read_results_file().has_value());
        EXPECT_EQ(flags(1, 8), c.first_eight);
        EXPECT_EQ(flags(9, 2000), QStringList(1992, QStringLiteral("0")));
    }
}

TEST_F(ResultsFileRead, ReadsAtMost2000RecordsAndSkipsTheRestOfAnOverlongLine)
{
    QByteArray text = QByteArray(100000, '7') + ", 1\r\n 1, 2\r\n";
    for (int i = 3; i <= 2100; ++i)
        text += " 1, " + QByteArray::number(i) + "\r\n";
    folder.write(QStringLiteral("70123.BOB.results"), text);
    EXPECT_FALSE(read_results_file().has_value());
    EXPECT_EQ(quiz_run.result_flags[1], QStringLiteral("0"));  // no whole number at the line's start
    EXPECT_EQ(quiz_run.result_flags[2], QStringLiteral("1"));
    EXPECT_EQ(quiz_run.result_flags[2000], QStringLiteral("1"));
    EXPECT_TRUE(quiz_run.result_flags[0].isEmpty());
}

TEST_F(ResultsFileRead, AFileThatCannotBeOpenedIsReportedAndReadsAsNoFlags)
{
    QDir().mkdir(folder.file(QStringLiteral("70123.BOB.results")));
    EXPECT_TRUE(read_results_file().has_value());
    EXPECT_EQ(quiz_run.result_flags[5], QStringLiteral("0"));
}

// A link at the flags file's name is not the user's file, wherever it
// points: the linked file's flags are never read into the run.
TEST_F(ResultsFileRead, ALinkAtItsNameIsNotReadThrough)
{
    tamsel::testing::temporary_folder outside;
    QByteArray theirs;
    for (int i = 1; i <= 2000; ++i)
        theirs += (i <= 51 ? " 1, " : " 0, ") + QByteArray::number(i) + "\r\n";
    outside.write(QStringLiteral("70999.EVE.results"), theirs);
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("70999.EVE.results")),
                            folder.file(QStringLiteral("70123.BOB.results"))));
    EXPECT_FALSE(read_results_file().has_value());
    EXPECT_EQ(flags(1, 2000), QStringList(2000, QStringLiteral("0")));
    EXPECT_EQ(outside.read(QStringLiteral("70999.EVE.results")), theirs);
}

}  // namespace
