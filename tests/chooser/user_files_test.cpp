#include "platform/error_log.h"
#include "platform/file_writes.h"
#include "startup/user_files.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

using namespace tamsel::user_files;

namespace {

TEST(UserFiles, NameCleaningKeepsTheLengthAndOnlyBlanksDigitsAndCapitalLetters)
{
    const struct {
        QString typed;
        QString cleaned;
    } cases[] = {
        {QStringLiteral("a.b c!"), QStringLiteral("A B C ")},
        {QStringLiteral("***"), QStringLiteral("   ")},
        {QString(), QStringLiteral("STUDENT")},
        {QStringLiteral("   "), QStringLiteral("STUDENT")},
        {QStringLiteral(" bob 2 "), QStringLiteral(" BOB 2 ")},
        {QStringLiteral("Jos\u00e9"), QStringLiteral("JOS\u00c9")},
        {QStringLiteral("../x"), QStringLiteral("   X")},
        {QStringLiteral("\u00abjo\u00bb \u2013 2\U0001F600"), QStringLiteral(" JO    2  ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(clean_student_name(c.typed), c.cleaned);
    }
}

// Letters of every script stay in the name, upper-cased, so that different
// names give different files (they were all blanks, and "Иван" shared his
// results and history with "Петр"). Names of A-Z, digits and blanks keep
// exactly the file names they had, so stored files are still found.
TEST(UserFiles, NamesInAnyScriptGetFilesOfTheirOwn)
{
    const struct {
        QString typed;
        QString cleaned;
    } cases[] = {
        {QStringLiteral("\u0418\u0432\u0430\u043d"), QStringLiteral("\u0418\u0412\u0410\u041d")},
        {QStringLiteral("\u041f\u0435\u0442\u0440"), QStringLiteral("\u041f\u0415\u0422\u0420")},
        {QStringLiteral("\u03b1\u03bd\u03bd\u03b1"), QStringLiteral("\u0391\u039d\u039d\u0391")},
        {QStringLiteral("\u738b\u5c0f\u660e"), QStringLiteral("\u738b\u5c0f\u660e")},  // no letter case
        {QStringLiteral("\u0930\u093e\u092e"), QStringLiteral("\u0930\u093e\u092e")},  // a vowel sign stays
        {QStringLiteral("\U00020000x"), QStringLiteral("\U00020000X")},                  // beyond 16 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(clean_student_name(c.typed), c.cleaned);
        EXPECT_EQ(file_safe_name(c.typed), c.cleaned);
    }
    const QString ivan = clean_student_name(QStringLiteral("\u0418\u0432\u0430\u043d"));
    const QString petr = clean_student_name(QStringLiteral("\u041f\u0435\u0442\u0440"));
    EXPECT_NE(results_file_name("70123", ivan), results_file_name("70123", petr));
    EXPECT_NE(history_file_name("70123", ivan), history_file_name("70123", petr));
    EXPECT_NE(categ_results_file_name("70123", ivan), categ_results_file_name("70123", petr));
    // The history reset names the files by the name as typed.
    EXPECT_EQ(history_file_name("70123", QStringLiteral("\u0438\u0432\u0430\u043d")), history_file_name("70123", ivan));

    // A-Z, digits and blanks: the names of today, byte for byte.
    for (const char* typed : {"bob", "Bob Smith 2", " A B ", "STUDENT", "x1"}) {
        SCOPED_TRACE(typed);
        const QString name = clean_student_name(QString::fromLatin1(typed));
        EXPECT_EQ(name, QString::fromLatin1(typed).toUpper());
        EXPECT_EQ(results_file_name("70123", name), QStringLiteral("70123.") + name + QStringLiteral(".results"));
    }
}

TEST(UserFiles, EachFileKindHasItsOwnNameForm)
{
    EXPECT_EQ(results_file_name("70123", "STUDENT"), QStringLiteral("70123.STUDENT.results"));
    EXPECT_EQ(categ_results_file_name("70123", "BOB"), QStringLiteral("70123.BOB.categ.results"));
    EXPECT_EQ(history_file_name("70123", "BOB"), QStringLiteral("history.70123.BOB.htm"));
    // The results and category-quiz files keep the name's blanks, the
    // history report trims them.
    EXPECT_EQ(results_file_name("70123", "A B C "), QStringLiteral("70123.A B C .results"));
    EXPECT_EQ(categ_results_file_name("70123", " A "), QStringLiteral("70123. A .categ.results"));
    EXPECT_EQ(history_file_name("70123", "A B C "), QStringLiteral("history.70123.A B C.htm"));
}

TEST(UserFiles, ANameAsTypedNeverReachesAnotherFolder)
{
    // The history reset deletes with the name as typed in the box.
    for (const QString& typed : {QStringLiteral("../../etc/passwd"), QStringLiteral("/tmp/x"),
                                 QStringLiteral("a\\b"), QStringLiteral("bob")}) {
        SCOPED_TRACE(typed.toStdString());
        for (const QString& name : {results_file_name("70123", typed), categ_results_file_name("70123", typed),
                                    history_file_name("70123", typed)}) {
            EXPECT_FALSE(name.contains(u'/'));
            EXPECT_FALSE(name.contains(u'\\'));
        }
    }
    EXPECT_EQ(results_file_name("70123", "bob"), QStringLiteral("70123.BOB.results"));
    EXPECT_EQ(results_file_name("70123", "../../etc/passwd"), QStringLiteral("70123.      ETC PASSWD.results"));
}

// View History waits for the report's lock before it clears a thing that is
// not the report from its name. When another copy of the program keeps the
// lock, nothing is opened or moved, and the log says that the report could
// not be opened because of that copy, not that a file could not be written.
TEST(UserFiles, AHistoryViewThatGetsNoLockSaysTheReportCouldNotBeOpened)
{
    const tamsel::testing::work_folder work;
    const QString report = QStringLiteral("history.70123.PAT.htm");
    ASSERT_TRUE(QFile::link(work.file(QStringLiteral("elsewhere.htm")), report));
    tamsel::file_writes::file_lock::set_timeout(300);
    std::optional<report_to_view> view;
    {
        const tamsel::testing::lock_held_elsewhere other(report);
        ASSERT_TRUE(other.holds());
        view = history_report_to_view(report);
    }
    tamsel::file_writes::file_lock::set_timeout(5000);
    EXPECT_FALSE(view->open);
    ASSERT_TRUE(view->logged.has_value());
    EXPECT_EQ(view->logged->description,
              QStringLiteral("File could not be opened: history.70123.PAT.htm: another copy of the program kept it "
                             "locked for too long"));
    tamsel::error_log log(work.file(QStringLiteral("error.log")));
    log.append(QStringLiteral("mnu_view_history_Click()"), QStringLiteral("pick_a_quiz"), *view->logged);
    const QByteArray logged = work.read(QStringLiteral("error.log"));
    EXPECT_TRUE(logged.contains(" - mnu_view_history_Click() - pick_a_quiz70 - File could not be opened: "))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains("written")) << logged.toStdString();
    EXPECT_TRUE(QFileInfo(report).isSymLink()) << "nothing was moved without the lock";
}

}  // namespace
