#include "startup/user_files.h"
#include "support/test_support.h"

using namespace tamsel::user_files;

namespace {

TEST(UserFiles, NameCleaningKeepsTheLengthAndOnlyBlanksDigitsAndCapitals)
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
        {QStringLiteral("Jos\u00e9"), QStringLiteral("JOS ")},
        {QStringLiteral("../x"), QStringLiteral("   X")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(clean_student_name(c.typed), c.cleaned);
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

}  // namespace
