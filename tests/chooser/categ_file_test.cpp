#include "chooser/categ_file.h"
#include "chooser_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <string>

using namespace tamsel;
using namespace tamsel::pick_a_quiz;
using tamsel::testing::make_plain_bank;

namespace {

const QString kFile = QStringLiteral("70123.BOB.categ.results");

class CategFile : public tamsel::testing::chooser_test {
protected:
    void SetUp() override
    {
        chooser_test::SetUp();
        QStringList names;
        for (int c = 1; c <= 12; ++c)
            names << QStringLiteral("Category %1").arg(c);
        make_plain_bank(240, names, [](int i) { return i % 12 + 1; });
        program.student_name = QStringLiteral("BOB");
    }

    void use_fixture(const QString& name)
    {
        QFile source(QStringLiteral(CHOOSER_TEST_DATA "/") + name);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
        folder.write(kFile, source.readAll());
    }

    std::vector<int> positions() const
    {
        std::vector<int> ids;
        for (int k = 1; k <= quiz_run.questions_to_ask; ++k)
            ids.push_back(quiz_run.ask_order[k]);
        return ids;
    }
};

TEST_F(CategFile, WrittenByteForByteAndReadBack)
{
    category_table.chosen[1] = -1;
    category_table.chosen[3] = -1;
    category_table.chosen[12] = -1;
    category_table.chosen[13] = -1;  // beyond the bank's categories: not written
    quiz_run.missed_count = 2;
    quiz_run.missed_list[1] = 17;
    quiz_run.missed_list[2] = 230;
    quiz_run.missed_list[3] = 99;  // past the count: not written
    ASSERT_FALSE(finalscore::save_categ_results().has_value());
    EXPECT_EQ(folder.read(kFile), QByteArray("True\r\n 1, 3, 12;\r\n 2\r\n 17\r\n 230\r\n"));

    category_table = {};
    quiz_run = {};
    category_table.count = 12;
    category_table.listed[5] = -1;
    const categ_read_result read = read_categ_results();
    EXPECT_EQ(read.status, categ_file_status::loaded);
    EXPECT_EQ(category_table.category_mode, -1);
    for (int c = 1; c <= 12; ++c) {
        SCOPED_TRACE(c);
        const bool named = c == 1 || c == 3 || c == 12;
        EXPECT_EQ(category_table.chosen[c], named ? -1 : 0);
        EXPECT_EQ(category_table.listed[c], named || c == 5 ? -1 : 0);
    }
    EXPECT_EQ(positions(), (std::vector<int>{17, 230}));
    EXPECT_EQ(quiz_run.quiz_start, 1);
    EXPECT_EQ(quiz_run.quiz_stride, 1);
}

// Lines ended by CR alone or by LF read as the CR LF file does; read as one
// line, a CR-only file would not even begin with "True".
TEST_F(CategFile, EveryLineEndReadsTheSameFile)
{
    for (const char* line_end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(QByteArray(line_end).toHex().toStdString());
        category_table = {};
        quiz_run = {};
        category_table.count = 12;
        folder.write(kFile, QByteArray("True\r\n 1, 3, 12;\r\n 2\r\n 17\r\n 230\r\n").replace("\r\n", line_end));
        const categ_read_result read = read_categ_results();
        EXPECT_EQ(read.status, categ_file_status::loaded) << read.problem.toStdString();
        EXPECT_EQ(category_table.chosen[12], -1);
        EXPECT_EQ(positions(), (std::vector<int>{17, 230}));
    }
}

TEST_F(CategFile, NoCategoryAndNoMissedQuestion)
{
    category_table.count = 12;
    quiz_run.missed_count = 0;
    ASSERT_FALSE(finalscore::save_categ_results().has_value());
    EXPECT_EQ(folder.read(kFile), QByteArray("True\r\n;\r\n 0\r\n"));
    EXPECT_EQ(read_categ_results().status, categ_file_status::no_positions);
    EXPECT_EQ(category_table.category_mode, 0);
}

TEST_F(CategFile, AWriteThatFailsIsReported)
{
    QDir().mkdir(folder.file(kFile));
    const step_result failed = finalscore::save_categ_results();
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->number, static_cast<int>(error_code::file_not_written));
}

// A full disk: the older category-quiz file stays whole and the failure
// comes back, for the results window to log and tell.
TEST_F(CategFile, AFullDiskKeepsTheOlderFile)
{
    tamsel::testing::small_disk disk(64);
    TAMSEL_NEED_SMALL_DISK(disk);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(disk.path()));
    category_table.chosen[2] = -1;
    const step_result first = finalscore::save_categ_results();
    QFile file(disk.file(kFile));
    const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    disk.fill();
    category_table.chosen[3] = -1;
    const step_result failed = finalscore::save_categ_results();
    QDir::setCurrent(previous);
    EXPECT_FALSE(first.has_value());
    ASSERT_TRUE(before.startsWith("True\r\n"));
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->number, static_cast<int>(error_code::file_not_written));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(finalscore::categ_not_saved_message(kFile).contains(kFile));
}

// What lies at the file's name and is not the program's own is never read
// through, and at a save it is kept aside as ".damaged" with a log entry:
// a link (its target untouched), a named pipe, and a file far over the cap
// (kept, not replaced).
TEST_F(CategFile, WhatIsNotOursIsNotReadAndIsKeptAsideWithALogEntry)
{
    tamsel::testing::temporary_folder outside;
    const QByteArray theirs = "True\r\n 1;\r\n 2\r\n 17\r\n 230\r\n";
    outside.write(QStringLiteral("theirs"), theirs);
    for (const char* kind : {"link", "pipe", "far too large"}) {
        SCOPED_TRACE(kind);
        QFile::remove(folder.file(kFile));
        QFile::remove(folder.file(kFile + QStringLiteral(".damaged")));
        std::optional<tamsel::testing::named_pipe> fifo;
        if (kind == std::string("link")) {
            ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("theirs")), folder.file(kFile)));
            quiz_run = {};
            EXPECT_EQ(read_categ_results().status, categ_file_status::unusable);
            EXPECT_EQ(quiz_run.questions_to_ask, 0) << "the linked file's ids are never read";
        } else if (kind == std::string("pipe")) {
            fifo.emplace(folder.file(kFile));
        } else {
            QFile big(folder.file(kFile));
            ASSERT_TRUE(big.open(QIODevice::WriteOnly));
            ASSERT_TRUE(big.resize(kCategFileCap + 1));
        }
        category_table.chosen[2] = -1;
        step_result kept;
        EXPECT_FALSE(finalscore::save_categ_results(&kept).has_value());
        ASSERT_TRUE(kept.has_value());
        EXPECT_TRUE(kept->description.contains(kFile + QStringLiteral(".damaged"))) << kept->description.toStdString();
        const QFileInfo aside(folder.file(kFile + QStringLiteral(".damaged")));
        EXPECT_TRUE(aside.exists() || aside.isSymLink());
        EXPECT_TRUE(folder.read(kFile).startsWith("True\r\n"));
        if (fifo) {
            EXPECT_FALSE(fifo->blocked_a_reader());
        }
    }
    EXPECT_EQ(outside.read(QStringLiteral("theirs")), theirs);
    EXPECT_EQ(QFileInfo(folder.file(kFile + QStringLiteral(".damaged"))).size(), kCategFileCap + 1);
}

// After a run that is no category run the file is deleted, and only the
// program's own regular file: a file far too large to be the program's is
// kept aside as ".damaged", a link is kept aside (its target untouched), a
// folder stays, each with a log entry.
TEST_F(CategFile, AfterARunThatIsNoCategoryRunOnlyItsOwnFileIsDeleted)
{
    tamsel::testing::temporary_folder outside;
    const QByteArray theirs = "True\r\n 1;\r\n 2\r\n 17\r\n 230\r\n";
    outside.write(QStringLiteral("theirs"), theirs);
    const QString kept = kFile + QStringLiteral(".damaged");
    enum class kind { own, far_too_large, link, folder };
    const struct {
        const char* name;
        kind what;
        bool kept_aside;
    } rows[] = {
        {"the program's own file", kind::own, false},
        {"2,000,000 bytes", kind::far_too_large, true},
        {"a link", kind::link, true},
        {"a folder", kind::folder, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QFile::remove(folder.file(kFile));
        QFile::remove(folder.file(kept));
        switch (r.what) {
        case kind::own: folder.write(kFile, theirs); break;
        case kind::far_too_large: folder.write(kFile, QByteArray(2000000, 'x')); break;
        case kind::link:
            ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("theirs")), folder.file(kFile)));
            break;
        case kind::folder: folder.write(kFile + QStringLiteral("/mine.txt"), "mine"); break;
        }

        const QList<step_error> logged = finalscore::remove_categ_results();

        if (r.what == kind::folder) {
            ASSERT_EQ(logged.size(), 1);
            EXPECT_TRUE(logged[0].description.contains(QStringLiteral("folder")));
            EXPECT_EQ(folder.read(kFile + QStringLiteral("/mine.txt")), "mine");
            continue;
        }
        EXPECT_FALSE(QFileInfo::exists(folder.file(kFile)) || QFileInfo(folder.file(kFile)).isSymLink());
        if (!r.kept_aside) {
            EXPECT_TRUE(logged.isEmpty());
            continue;
        }
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].description.contains(kept)) << logged[0].description.toStdString();
        if (r.what == kind::far_too_large)
            EXPECT_EQ(folder.read(kept), QByteArray(2000000, 'x'));
        else
            EXPECT_TRUE(QFileInfo(folder.file(kept)).isSymLink());
    }
    EXPECT_EQ(outside.read(QStringLiteral("theirs")), theirs);
}

TEST_F(CategFile, DamagedFilesStayWithinBoundsAndChangeNothingUnlessUsable)
{
    const struct {
        const char* fixture;
        categ_file_status status;
        std::vector<int> ids;
        std::vector<int> chosen;
    } cases[] = {
        {"categ_missing_true.results", categ_file_status::unusable, {}, {}},
        {"categ_category_out_of_range.results", categ_file_status::unusable, {}, {}},
        {"categ_letters_in_count.results", categ_file_status::unusable, {}, {}},
        {"categ_no_semicolon_no_count.results", categ_file_status::unusable, {}, {}},
        {"categ_missed_count_zero.results", categ_file_status::no_positions, {}, {}},
        {"categ_ids_beyond_bank.results", categ_file_status::loaded, {17, 230}, {1}},
        {"categ_letters_in_ids.results", categ_file_status::loaded, {17}, {1}},
        {"categ_more_ids_than_count.results", categ_file_status::loaded, {17}, {1}},
        {"categ_no_line_end.results", categ_file_status::loaded, {17, 230}, {1, 2}},
        {"categ_written_by_write_statement.results", categ_file_status::loaded, {5}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        category_table.category_mode = 0;
        category_table.chosen = {};
        quiz_run.ask_order = {};
        quiz_run.questions_to_ask = 60;
        quiz_run.quiz_start = 2;
        quiz_run.quiz_stride = 4;
        use_fixture(QString::fromLatin1(c.fixture));

        const categ_read_result read = read_categ_results();
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.problem.isEmpty(), c.status != categ_file_status::unusable);
        std::vector<int> chosen;
        for (int i = 0; i <= kMaxCategories; ++i)
            if (category_table.chosen[i] == -1)
                chosen.push_back(i);
        EXPECT_EQ(chosen, c.chosen);
        if (c.status == categ_file_status::loaded) {
            EXPECT_EQ(category_table.category_mode, -1);
            EXPECT_EQ(positions(), c.ids);
            EXPECT_EQ(quiz_run.missed_count, quiz_run.questions_to_ask);
        } else {
            EXPECT_EQ(category_table.category_mode, 0);
            EXPECT_EQ(quiz_run.questions_to_ask, 60);
            EXPECT_EQ(quiz_run.quiz_stride, 4);
            EXPECT_EQ(quiz_run.ask_order[1], 0);
        }
    }
}

TEST_F(CategFile, MoreIdsThanFitAreCutAt2000)
{
    make_plain_bank(2000);
    QByteArray text = "True\r\n 1;\r\n 3000\r\n";
    for (int i = 1; i <= 2600; ++i)
        text += " " + QByteArray::number((i - 1) % 2000 + 1) + "\r\n";
    folder.write(kFile, text);
    EXPECT_EQ(read_categ_results().status, categ_file_status::loaded);
    EXPECT_EQ(quiz_run.questions_to_ask, 2000);
    EXPECT_EQ(quiz_run.ask_order[2000], 2000);
    EXPECT_EQ(quiz_run.ask_order[0], 0);
}

}  // namespace
