// File names resolved without regard to letter case, exact name first.

#include "platform/file_names.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

using namespace tamsel;

namespace {

TEST(FileNames, ExactNameFirstThenAnyCase)
{
    tamsel::testing::work_folder folder;
    const QString root = folder.path() + u'/';
    folder.write(QStringLiteral("OUT.ini"), "a");
    EXPECT_EQ(file_names::find(root, QStringLiteral("OUT.ini")), std::optional<QString>(root + "OUT.ini"));
    EXPECT_EQ(file_names::find(root, QStringLiteral("out.ini")), std::optional<QString>(root + "OUT.ini"));
    folder.write(QStringLiteral("out.ini"), "b");
    EXPECT_EQ(file_names::find(root, QStringLiteral("out.ini")), std::optional<QString>(root + "out.ini"));
    EXPECT_EQ(file_names::find(root, QStringLiteral("Out.Ini")), std::optional<QString>(root + "OUT.ini"))
        << "several variants: the first in name order";

    folder.write(QStringLiteral("sims/Out.INI"), "c");
    EXPECT_EQ(file_names::find(root, QStringLiteral("Sims/OUT.ini")), std::optional<QString>(root + "sims/Out.INI"));
    EXPECT_EQ(file_names::find(folder.path(), QStringLiteral("Sims\\OUT.ini")),
              std::optional<QString>(root + "sims/Out.INI"));
    EXPECT_EQ(file_names::find(QString(), QStringLiteral("SIMS/out.ini")), std::optional<QString>("sims/Out.INI"))
        << "an empty folder is the current directory";

    EXPECT_EQ(file_names::find(root, QStringLiteral("sims")), std::nullopt) << "a folder is no file";
    EXPECT_EQ(file_names::find(root, QStringLiteral("missing.ini")), std::nullopt);
    EXPECT_EQ(file_names::resolve(root, QStringLiteral("Sims\\new.ini")), root + "Sims/new.ini");
    EXPECT_EQ(file_names::resolve(root, QStringLiteral("out.INI")), root + "OUT.ini");
}

TEST(FileNames, RemoveAllTakesEveryCaseVariant)
{
    tamsel::testing::work_folder folder;
    for (const char* name : {"OUT.ini", "out.ini", "Out.Ini", "other.ini"})
        folder.write(QString::fromUtf8(name), "x");
    EXPECT_EQ(file_names::remove_all(folder.path(), QStringLiteral("out.ini")), 3);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"other.ini"});
    EXPECT_EQ(file_names::remove_all(folder.path(), QStringLiteral("out.ini")), 0);
}

// A lab result file's name that holds a link (dangling or not) or a pipe:
// the delete keeps it aside and says so for the log, never deletes it, and
// the linked file stays as it was.
TEST(FileNames, RemoveAllKeepsLinksAndPipesAside)
{
    tamsel::testing::work_folder folder;
    tamsel::testing::temporary_folder outside;
    outside.write(QStringLiteral("notes.ini"), "[Answer]\r\nresult=Success\r\n");
    folder.write(QStringLiteral("out.ini"), "x");
    ASSERT_TRUE(
        QFile::link(outside.file(QStringLiteral("notes.ini")), folder.file(QStringLiteral("OUT.ini"))));
    ASSERT_TRUE(
        QFile::link(outside.file(QStringLiteral("gone.ini")), folder.file(QStringLiteral("Out.ini"))));
    const tamsel::testing::named_pipe pipe(folder.file(QStringLiteral("OUT.INI")));
    QList<step_error> logged;
    EXPECT_EQ(file_names::remove_all(folder.path(), QStringLiteral("out.ini"), &logged), 1);
    EXPECT_FALSE(pipe.blocked_a_reader());
    EXPECT_EQ(outside.read(QStringLiteral("notes.ini")), "[Answer]\r\nresult=Success\r\n");
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{"OUT.INI.damaged", "OUT.ini.damaged", "Out.ini.damaged"}));
    ASSERT_EQ(logged.size(), 3);
    for (const step_error& e : logged) {
        EXPECT_EQ(e.number, static_cast<int>(error_code::bad_file_format));
        EXPECT_TRUE(e.description.contains(QStringLiteral(".damaged"))) << e.description.toStdString();
    }
}

}  // namespace
