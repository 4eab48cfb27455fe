// File names resolved without regard to letter case, exact name first.

#include "platform/file_names.h"
#include "support/test_support.h"

#include <QDir>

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

}  // namespace
