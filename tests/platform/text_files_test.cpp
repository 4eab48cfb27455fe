// The one way the program reads its small files: lines by any line end,
// only regular files within a cap, and damaged files kept aside under names
// of their own.

#include "platform/text_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tamsel;
using namespace tamsel::text_files;

namespace {

TEST(TextFiles, EveryLineEndEndsALine)
{
    struct row {
        const char* name;
        QByteArray text;
        QList<QByteArray> lines;
    };
    const row rows[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"empty lines stay", "a\r\r\n\nb", {"a", "", "", "b"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"no line end", "a", {"a"}},
        {"only a line end", "\r\n", {""}},
        {"empty", "", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(split_lines(r.text), r.lines);
        QStringList texts;
        for (const QByteArray& line : r.lines)
            texts << QString::fromLatin1(line);
        EXPECT_EQ(split_lines(QString::fromLatin1(r.text)), texts);
    }
}

// A line is one line however long: one that runs across several of the
// reader's chunks comes back whole, not as a piece and a rest.
TEST(TextFiles, ALineLongerThanAnyReadIsOneLine)
{
    tamsel::testing::work_folder work;
    const QByteArray long_line(200 * 1024 + 7, 'x');
    work.write("long.txt", long_line + "\r\nnext\rlast\n");
    const read_result read = read_file(work.file("long.txt"), 1024 * 1024);
    ASSERT_TRUE(read.ok()) << read.problem.toStdString();
    EXPECT_EQ(split_lines(read.bytes), (QList<QByteArray>{long_line, "next", "last"}));
}

TEST(TextFiles, OnlyRegularFilesWithinTheCapAreRead)
{
    tamsel::testing::work_folder work;
    work.write("small.txt", "12345");
    EXPECT_EQ(read_file(work.file("small.txt"), 5).bytes, "12345");
    EXPECT_TRUE(read_file(work.file("small.txt"), 5).ok());

    const read_result over = read_file(work.file("small.txt"), 4);
    EXPECT_EQ(over.status, read_status::too_large);
    EXPECT_TRUE(over.bytes.isEmpty());
    EXPECT_TRUE(over.damaged());
    EXPECT_TRUE(over.problem.contains(work.file("small.txt")));

    EXPECT_EQ(read_file(work.file("missing.txt"), 10).status, read_status::absent);
    EXPECT_TRUE(read_file(work.file("missing.txt"), 10).problem.isEmpty());
    EXPECT_EQ(read_file(work.file("small.txt/below"), 10).status, read_status::absent);

    ASSERT_TRUE(QDir().mkdir(work.file("folder")));
    EXPECT_EQ(read_file(work.file("folder"), 10).status, read_status::folder);
    EXPECT_FALSE(read_file(work.file("folder"), 10).damaged()) << "a folder is never moved aside";

    const tamsel::testing::named_pipe pipe(work.file("pipe"));
    const read_result piped = read_file(work.file("pipe"), 10);
    EXPECT_FALSE(pipe.blocked_a_reader());
    EXPECT_EQ(piped.status, read_status::not_a_file);
    EXPECT_TRUE(piped.damaged());
}

// A file the program keeps is never read through a link, wherever it
// points (also a dangling one); the linked file is not read.
TEST(TextFiles, AFileOfOurOwnIsNotReadThroughALink)
{
    tamsel::testing::temporary_folder folder;
    folder.write(QStringLiteral("theirs"), "someone else's flags");
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("theirs")), folder.file(QStringLiteral("linked"))));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("gone")), folder.file(QStringLiteral("dangling"))));
    for (const char* name : {"linked", "dangling"}) {
        SCOPED_TRACE(name);
        const read_result read = read_own_file(folder.file(QString::fromLatin1(name)), 1024);
        EXPECT_EQ(read.status, read_status::not_a_file);
        EXPECT_TRUE(read.bytes.isEmpty());
        EXPECT_TRUE(read.problem.contains(QStringLiteral("symbolic link"))) << read.problem.toStdString();
    }
    EXPECT_TRUE(read_own_file(folder.file(QStringLiteral("theirs")), 1024).ok());
}

TEST(TextFiles, EveryDamagedCopyIsKeptUnderItsOwnName)
{
    tamsel::testing::work_folder work;
    const QString path = work.file("70123.BOB.results");
    for (const char* contents : {"first", "second", "third"}) {
        work.write("70123.BOB.results", contents);
        ASSERT_TRUE(keep_aside(path).has_value());
    }
    EXPECT_EQ(work.read("70123.BOB.results.damaged"), "first");
    EXPECT_EQ(work.read("70123.BOB.results.damaged-2"), "second");
    EXPECT_EQ(work.read("70123.BOB.results.damaged-3"), "third");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(keep_aside(path), std::nullopt) << "nothing there, nothing moved";

    const set_aside aside = keep_damaged_file(path, QStringLiteral("not a results flags file"));
    EXPECT_FALSE(aside.kept.has_value());
    EXPECT_TRUE(aside.notice.isEmpty());
    EXPECT_TRUE(aside.log_detail.contains(QStringLiteral("could not be moved aside")));
}

TEST(TextFiles, DecodesUtf8OrElseLatin1)
{
    EXPECT_EQ(decode_text("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(decode_text("caf\xe9"), QStringLiteral("caf\u00e9"));
}

}  // namespace
