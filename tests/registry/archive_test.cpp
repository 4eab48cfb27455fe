#include "startup/archive.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>

#include <vector>

using namespace tamsel;
using namespace tamsel::Module1;

namespace {

// Bytes that do not compress, so a cut through the archive cuts file data.
QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<char>(seed >> 24);
    }
    return bytes;
}

class Archives : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Entry names of an archive as libarchive reads them.
    static QStringList entries(const QString& archive_path)
    {
        QStringList names;
        struct archive* a = archive_read_new();
        archive_read_support_format_zip(a);
        if (archive_read_open_filename(a, QFile::encodeName(archive_path).constData(), 10240) == ARCHIVE_OK) {
            archive_entry* e = nullptr;
            while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
                names.append(QString::fromUtf8(archive_entry_pathname_utf8(e)));
                archive_read_data_skip(a);
            }
        }
        archive_read_free(a);
        return names;
    }
    // A zip archive of the entries, written by libarchive as another
    // program would.
    static void write_zip(const QString& zip, const std::vector<std::pair<const char*, QByteArray>>& entries)
    {
        struct archive* a = archive_write_new();
        archive_write_set_format_zip(a);
        ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(zip).constData()), ARCHIVE_OK);
        for (const auto& [name, body] : entries) {
            archive_entry* e = archive_entry_new();
            archive_entry_set_pathname(e, name);
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, body.size());
            archive_write_header(a, e);
            archive_write_data(a, body.constData(), static_cast<size_t>(body.size()));
            archive_entry_free(e);
        }
        archive_write_close(a);
        archive_write_free(a);
    }
    // A source tree under "src": a.txt, sub/b.bin, sub/deeper/c.txt.
    void make_tree() const
    {
        write(QStringLiteral("src/a.txt"), "alpha\r\n");
        write(QStringLiteral("src/sub/b.bin"), noise(200000, 1));
        write(QStringLiteral("src/sub/deeper/c.txt"), QByteArray("c\0c", 3));
    }
    std::int32_t unzip(const QString& archive, const QString& target, int16 prompt, int16 always,
                       int16 listing, int16 folders)
    {
        unzip_context context;
        context.ask = [this](const QString& text, const QString& title) {
            questions.append(title + u'|' + text);
            return answer;
        };
        context.show_error = [this](const QString& text, const QString& title) {
            errors.append(title + u'|' + text);
        };
        context.listing = &listed;
        context.data_file_name = QStringLiteral("kv.dat");
        return unzip_files(archive, target, prompt, always, listing, folders, context);
    }

    QTemporaryDir dir_;
    yes_no_cancel answer = yes_no_cancel::no;
    QStringList questions;
    QStringList errors;
    archive_listing listed;
};

TEST_F(Archives, WrittenAndReadBack)
{
    make_tree();
    const QString zip = path(QStringLiteral("pack.zip"));
    ASSERT_EQ(zip_files(2, zip, {QStringLiteral("a.txt"), QStringLiteral("sub"), QStringLiteral("ignored")}, 0,
                        0, 0, 1, path(QStringLiteral("src"))),
              archive_result::ok);
    EXPECT_EQ(entries(zip), (QStringList{"a.txt", "sub/", "sub/b.bin", "sub/deeper/", "sub/deeper/c.txt"}));

    ASSERT_EQ(unzip(zip, path(QStringLiteral("out")), 0, 0, 0, 1), archive_result::ok);
    EXPECT_EQ(read(QStringLiteral("out/a.txt")), QByteArray("alpha\r\n"));
    EXPECT_EQ(read(QStringLiteral("out/sub/b.bin")), noise(200000, 1));
    EXPECT_EQ(read(QStringLiteral("out/sub/deeper/c.txt")), QByteArray("c\0c", 3));
    EXPECT_TRUE(errors.isEmpty());

    // Without folders every file lands in the target by its name.
    ASSERT_EQ(unzip(zip, path(QStringLiteral("flat")), 0, 0, 0, 0), archive_result::ok);
    EXPECT_EQ(QDir(path(QStringLiteral("flat"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"a.txt", "b.bin", "c.txt"}));
    EXPECT_EQ(read(QStringLiteral("flat/c.txt")), QByteArray("c\0c", 3));
}

TEST_F(Archives, PackOptionsShapeTheEntryNames)
{
    make_tree();
    const QString src = path(QStringLiteral("src"));
    const QString zip = path(QStringLiteral("x.zip"));
    ASSERT_EQ(zip_files(1, zip, {QStringLiteral("sub")}, 0, 0, 0, 0, src), archive_result::ok);
    EXPECT_EQ(entries(zip), QStringList{QStringLiteral("sub/")});  // no recursion: the folder alone
    ASSERT_EQ(zip_files(2, zip, {QStringLiteral("sub/deeper/c.txt"), QStringLiteral("sub")}, 1, 0, 1, 1, src),
              archive_result::ok);
    EXPECT_EQ(entries(zip), (QStringList{"c.txt", "b.bin", "c.txt"}));  // folders dropped, replaced archive
}

TEST_F(Archives, PackFailuresLeaveNoHalfArchive)
{
    make_tree();
    const QString src = path(QStringLiteral("src"));
    write(QStringLiteral("old.zip"), "previous archive");
    struct row {
        const char* name;
        int16 count;
        QStringList names;
        QString archive;
        std::int32_t result;
    };
    const row rows[] = {
        {"no names", 0, {QStringLiteral("a.txt")}, path(QStringLiteral("old.zip")), archive_result::nothing_to_do},
        {"empty list", 3, {}, path(QStringLiteral("old.zip")), archive_result::nothing_to_do},
        {"missing file", 2, {QStringLiteral("a.txt"), QStringLiteral("none.txt")}, path(QStringLiteral("old.zip")),
         archive_result::cannot_read},
        {"climbs out of the root", 1, {QStringLiteral("../old.zip")}, path(QStringLiteral("old.zip")),
         archive_result::bad_parameter},
        {"archive folder missing", 1, {QStringLiteral("a.txt")}, path(QStringLiteral("no/such/x.zip")),
         archive_result::cannot_write},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(zip_files(r.count, r.archive, r.names, 0, 0, 0, 1, src), r.result);
        EXPECT_EQ(read(QStringLiteral("old.zip")), QByteArray("previous archive"));
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("no/such/x.zip"))));
}

TEST_F(Archives, ListingLines)
{
    archive_listing listing;
    zip_cb_message(listing, 1234, 600, 51, 3, 7, 2005, 9, 5, 0, QStringLiteral("questions/exhibit1.gif"));
    zip_cb_message(listing, 12345678, 0, 0, 12, 25, 1999, 23, 59, 0, QString(60, u'n'));
    const QStringList lines = listing.text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_EQ(line.size(), 80);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("Filename:") + QString(43, u' ') + QStringLiteral("Size")
                                      + QString(5, u' ') + QStringLiteral("Date") + QString(5, u' ')
                                      + QStringLiteral("Time"));
    EXPECT_EQ(lines[1].left(22), QStringLiteral("questions/exhibit1.gif"));
    EXPECT_EQ(lines[1].mid(50, 24), QStringLiteral("   1234   7/03/05   9:05"));
    EXPECT_EQ(lines[2].left(49), QString(49, u'n'));  // the name cut to 50 characters ...
    EXPECT_EQ(lines[2].mid(49, 25), QStringLiteral("12345678  25/12/99  23:59"));  // ... a wider number grows left
    EXPECT_EQ(listing.count, 2);
}

TEST_F(Archives, VerboseListingListsAndUnpacksNothing)
{
    make_tree();
    const QString zip = path(QStringLiteral("pack.zip"));
    ASSERT_EQ(zip_files(1, zip, {QStringLiteral("a.txt")}, 0, 0, 0, 0, path(QStringLiteral("src"))), archive_result::ok);
    ASSERT_EQ(unzip(zip, path(QStringLiteral("out")), 0, 0, 1, 1), archive_result::ok);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out/a.txt"))));
    EXPECT_EQ(listed.count, 1);
    const QStringList lines = listed.text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("a.txt ")));
    EXPECT_EQ(lines[1].mid(50, 7), QStringLiteral("      7"));
}

TEST_F(Archives, ExistingFilesAreReplacedOnlyWhenAllowed)
{
    make_tree();
    const QString zip = path(QStringLiteral("pack.zip"));
    ASSERT_EQ(zip_files(1, zip, {QStringLiteral("a.txt")}, 0, 0, 0, 0, path(QStringLiteral("src"))), archive_result::ok);
    struct row {
        const char* name;
        int16 prompt;
        int16 always;
        yes_no_cancel answer;
        std::int32_t result;
        bool replaced;
        bool asked;
    };
    const row rows[] = {
        {"neither", 0, 0, yes_no_cancel::yes, archive_result::ok, false, false},
        {"always", 0, 1, yes_no_cancel::no, archive_result::ok, true, false},
        {"asked, Yes", 1, 0, yes_no_cancel::yes, archive_result::ok, true, true},
        {"asked, No", 1, 0, yes_no_cancel::no, archive_result::ok, false, true},
        {"asked, Cancel", 1, 0, yes_no_cancel::cancel, archive_result::cancelled, false, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        write(QStringLiteral("out/a.txt"), "mine");
        questions.clear();
        answer = r.answer;
        EXPECT_EQ(unzip(zip, path(QStringLiteral("out")), r.prompt, r.always, 0, 1), r.result);
        EXPECT_EQ(read(QStringLiteral("out/a.txt")), r.replaced ? QByteArray("alpha\r\n") : QByteArray("mine"));
        ASSERT_EQ(questions.size(), r.asked ? 1 : 0);
        if (r.asked) {
            EXPECT_EQ(questions[0], QStringLiteral("Frage|Datei '") + path(QStringLiteral("out/a.txt"))
                                        + QStringLiteral("' \u00fcberschreiben?"));
        }
    }
    EXPECT_EQ(zip_cb_replace(QStringLiteral("x"), {}), kReplaceNo);
}

TEST_F(Archives, BadArchivesGiveADefinedError)
{
    make_tree();
    const QString zip = path(QStringLiteral("good.zip"));
    ASSERT_EQ(zip_files(1, zip, {QStringLiteral("sub/b.bin")}, 0, 0, 0, 0, path(QStringLiteral("src"))),
              archive_result::ok);
    const QByteArray good = read(QStringLiteral("good.zip"));
    write(QStringLiteral("text.zip"), "This is not an archive.\r\n");
    write(QStringLiteral("empty.zip"), QByteArray());
    write(QStringLiteral("cut.zip"), good.left(good.size() / 2));
    write(QStringLiteral("noise.zip"), noise(5000, 9));

    struct row {
        const char* name;
        std::int32_t result;
    };
    const row rows[] = {
        {"text.zip", archive_result::damaged},
        {"empty.zip", archive_result::damaged},
        {"cut.zip", archive_result::damaged},
        {"noise.zip", archive_result::damaged},
        {"missing.zip", archive_result::not_found},
        {"src", archive_result::not_found},  // a folder
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        errors.clear();
        const QString archive = path(QString::fromUtf8(r.name));
        EXPECT_EQ(unzip(archive, path(QStringLiteral("out")), 0, 1, 0, 1), r.result);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0], unzip_error_title(r.result) + u'|' + QStringLiteral("Error, Unable to find file: ")
                                 + archive + QStringLiteral(" in kv.dat.dat file"));
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out/sub/b.bin"))));  // nothing half written
    EXPECT_EQ(unzip_error_title(3), QStringLiteral(".dat file error # 3"));
}

TEST_F(Archives, EntriesOutsideTheTargetAreNeverWritten)
{
    const QString zip = path(QStringLiteral("hostile.zip"));
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(zip).constData()), ARCHIVE_OK);
    auto add = [&](const char* name, unsigned type, const char* body, const char* link_target = nullptr) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name);
        archive_entry_set_filetype(e, type);
        archive_entry_set_perm(e, 0644);
        if (link_target)
            archive_entry_set_symlink(e, link_target);
        archive_entry_set_size(e, type == AE_IFREG ? static_cast<la_int64_t>(strlen(body)) : 0);
        archive_write_header(a, e);
        if (type == AE_IFREG)
            archive_write_data(a, body, strlen(body));
        archive_entry_free(e);
    };
    add("../escape.txt", AE_IFREG, "x");
    add("/tmp/absolute-tamsel-test.txt", AE_IFREG, "x");
    add("in/../../up.txt", AE_IFREG, "x");
    add("link", AE_IFLNK, "", "/etc");
    add("link/passwd", AE_IFREG, "x");
    add("ok/./fine.txt", AE_IFREG, "fine");
    archive_write_close(a);
    archive_write_free(a);

    const QString target = path(QStringLiteral("box/target"));
    EXPECT_EQ(unzip(zip, target, 0, 1, 0, 1), archive_result::skipped_entries);
    EXPECT_EQ(read(QStringLiteral("box/target/ok/fine.txt")), QByteArray("fine"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("box/escape.txt"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("box/up.txt"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("up.txt"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/absolute-tamsel-test.txt")));
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("box/target/link"))).isSymLink());
    EXPECT_EQ(errors.size(), 1);  // a result other than ok is shown
}

// A subfolder of the target that is a link (made by the user or another
// program) leads outside: an entry below it is refused as ".." is, and
// nothing is written where the link points, neither a file nor a folder.
TEST_F(Archives, EntriesThroughALinkedSubfolderAreNeverWritten)
{
    const QString zip = path(QStringLiteral("through.zip"));
    write_zip(zip, {{"sub/x.txt", "x"}, {"sub/deeper/y.txt", "y"}, {"own/z.txt", "z"}});
    const QString target = path(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), target + QStringLiteral("/sub")));
    for (const int16 folders : {int16{1}, int16{0}}) {
        SCOPED_TRACE(folders ? "with folders" : "names only");
        errors.clear();
        const std::int32_t result = unzip(zip, target, 0, 1, 0, folders);
        EXPECT_TRUE(QDir(path(QStringLiteral("elsewhere"))).isEmpty());
        if (folders) {
            EXPECT_EQ(result, archive_result::skipped_entries);
            EXPECT_EQ(read(QStringLiteral("target/own/z.txt")), QByteArray("z"));
        } else {
            EXPECT_EQ(result, archive_result::ok);  // every entry lands in the target itself
            EXPECT_EQ(read(QStringLiteral("target/x.txt")), QByteArray("x"));
        }
        EXPECT_TRUE(QFileInfo(target + QStringLiteral("/sub")).isSymLink());
    }
}

// An archive that expands past what one unpack may write (a few kilobytes
// of zeros that make megabytes) stops with its own error, and everything the
// unpack wrote is removed: the target is as it was, a replaced file back.
TEST_F(Archives, AnUnpackPastItsCapsStopsAndLeavesTheTargetAsItWas)
{
    const QString zip = path(QStringLiteral("bomb.zip"));
    ASSERT_NO_FATAL_FAILURE(write_zip(zip, {{"first.txt", "first"},
                                            {"new/second.txt", "second"},
                                            {"new/zeros-1.bin", QByteArray(3 * 1024 * 1024, '\0')},
                                            {"new/zeros-2.bin", QByteArray(3 * 1024 * 1024, '\0')}}));
    ASSERT_LT(QFileInfo(zip).size(), 100 * 1024);

    struct row {
        const char* name;
        std::uint64_t entry_cap;
        std::uint64_t total_cap;
        const char* named;  // in the problem
    };
    const row rows[] = {
        {"one entry too large", 1024 * 1024, 64 * 1024 * 1024, "new/zeros-1.bin"},
        {"all entries too large", 4 * 1024 * 1024, 5 * 1024 * 1024, "new/zeros-2.bin"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        write(QStringLiteral("out/first.txt"), "mine");
        errors.clear();
        unzip_context context;
        context.show_error = [this](const QString& text, const QString& title) { errors.append(title + u'|' + text); };
        context.max_entry_bytes = r.entry_cap;
        context.max_total_bytes = r.total_cap;
        QString problem;
        context.problem = &problem;
        EXPECT_EQ(unzip_files(zip, path(QStringLiteral("out")), 0, 1, 0, 1, context), archive_result::too_large);
        EXPECT_EQ(read(QStringLiteral("out/first.txt")), "mine");
        EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("first.txt")});
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(unzip_error_title(archive_result::too_large)));
        EXPECT_TRUE(problem.contains(QString::fromUtf8(r.named))) << problem.toStdString();
    }
    // Within the caps the same archive unpacks whole.
    errors.clear();
    EXPECT_EQ(unzip(zip, path(QStringLiteral("out")), 0, 1, 0, 1), archive_result::ok);
    EXPECT_EQ(read(QStringLiteral("out/new/zeros-2.bin")).size(), 3 * 1024 * 1024);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_GE(unzip_context().max_total_bytes, unzip_context().max_entry_bytes);
}

// Two entries of one name unpacked without their folders land on one file:
// the second replaces the first, which is the unpack's own. When the unpack
// then fails, the user's file of that name is back and nothing of the
// unpack stays.
TEST_F(Archives, AFailedUnpackOfTwoEntriesOfOneNameLeavesTheTargetAsItWas)
{
    const QString zip = path(QStringLiteral("twice.zip"));
    ASSERT_NO_FATAL_FAILURE(write_zip(zip, {{"a/x.txt", "from a"},
                                            {"b/x.txt", "from b"},
                                            {"c/zeros.bin", QByteArray(3 * 1024 * 1024, '\0')}}));
    for (const bool user_file : {true, false}) {
        SCOPED_TRACE(user_file ? "the user's x.txt" : "no x.txt before");
        const QString out = path(user_file ? QStringLiteral("with") : QStringLiteral("without"));
        QDir().mkpath(out);
        if (user_file)
            write(QFileInfo(out).fileName() + QStringLiteral("/x.txt"), "mine");
        unzip_context context;
        context.show_error = [](const QString&, const QString&) {};
        context.max_entry_bytes = 1024 * 1024;
        EXPECT_EQ(unzip_files(zip, out, 0, 1, 0, 0, context), archive_result::too_large);
        const QStringList left = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (user_file) {
            EXPECT_EQ(left, QStringList{QStringLiteral("x.txt")});
            EXPECT_EQ(read(QFileInfo(out).fileName() + QStringLiteral("/x.txt")), "mine");
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        }
    }
}

TEST(ArchiveCallbacks, FixedAnswers)
{
    EXPECT_EQ(zip_cb_print(QStringLiteral("anything"), 8), 0);
    EXPECT_EQ(zip_cb_accept(1, 2, 3, 4), 1);
    const QByteArray block(4097, 'p');
    EXPECT_EQ(zip_cb_password(block), block);
    EXPECT_EQ(pass_address(0x1234), 0x1234);
}

}  // namespace
