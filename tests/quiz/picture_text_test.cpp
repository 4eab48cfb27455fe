// A picture's text for screen readers: the description written beside it
// ("<picture>.alt.txt"), or its file name; and every picture that a question
// of the edition's four tests shows has a description.

#include "quiz_test_support.h"

#include "model/run_state.h"
#include "platform/file_names.h"
#include "quiz/quiz_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tamsel::testing {
namespace {

class PictureText : public quiz_test {};

TEST_F(PictureText, IsTheDescriptionBesideThePictureElseItsName)
{
    struct description_case {
        const char* what;
        const char* file;  // beside "net.gif"; nullptr: none
        QByteArray contents;
        QString expected;
    };
    const description_case cases[] = {
        {"a description", "net.gif.alt.txt", "Two routers, R1 and R2.\n", QStringLiteral("Two routers, R1 and R2.")},
        {"lines and blanks in one line", "net.gif.alt.txt", "  Two routers,\r\n\tR1  and R2.\r\n\r\n",
         QStringLiteral("Two routers, R1 and R2.")},
        {"a name in other letters", "NET.GIF.ALT.TXT", "Two routers.", QStringLiteral("Two routers.")},
        {"Latin-1 from an old editor", "net.gif.alt.txt", "Caf\xe9 LAN", QStringLiteral("Caf\u00e9 LAN")},
        {"none", nullptr, {}, QStringLiteral("Diagram net.gif")},
        {"an empty one", "net.gif.alt.txt", " \r\n", QStringLiteral("Diagram net.gif")},
    };
    for (const description_case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(data_folder()).removeRecursively();
        write_program_file(QStringLiteral("kv/net.gif"), "GIF89a");
        if (c.file)
            write_program_file(QStringLiteral("kv/") + QString::fromLatin1(c.file), c.contents);
        EXPECT_EQ(quiz_text::picture_text(data_folder() + QStringLiteral("net.gif")), c.expected);
    }

    // A folder at the description's name, or a picture that is not there:
    // the name, no crash.
    QDir(data_folder()).removeRecursively();
    QDir().mkpath(data_folder() + QStringLiteral("net.gif.alt.txt"));
    EXPECT_EQ(quiz_text::picture_text(data_folder() + QStringLiteral("net.gif")), u"Diagram net.gif");
    EXPECT_EQ(quiz_text::picture_text(data_folder() + QStringLiteral("gone/1-23.gif")), u"Diagram 1-23.gif");
}

// The edition's four tests: each diagram picture a question shows (not a
// lab marker, not a lab's configuration) has a description drawn from the
// picture's source, which the picture tool checks against the source.
TEST_F(PictureText, EveryDiagramOfTheFourTestsHasADescription)
{
    struct test_bank {
        const char* module;
        const char* test_id;
    };
    const test_bank tests[] = {
        {"HP_UX_1", "70123"}, {"HP_NNM_I_1", "70228"}, {"HP_NNM_II_1", "70227"}, {"hp0091", "70326"}};
    const QString edition_data = QStringLiteral(TAMSEL_SOURCE_DIR "/data/kv");
    const QString sources = QStringLiteral(TAMSEL_SOURCE_DIR "/data/pictures/");
    int pictures = 0;
    for (const test_bank& t : tests) {
        SCOPED_TRACE(t.module);
        ASSERT_NO_FATAL_FAILURE(load_compiled_bank(t.module));
        EXPECT_EQ(test_header.test_id, QString::fromLatin1(t.test_id));
        for (int entry = 1; entry <= question_count; ++entry) {
            const question_record& q = question_table[entry];
            if (quiz_text::contains_upper(q.diagrams[2], QStringLiteral(".TXT")))
                continue;  // a lab's configuration, not a picture
            for (int k = 1; k <= kPictureSlots; ++k) {
                const QString name = q.diagrams[k];
                if (quiz_text::trim_blanks(name).isEmpty() || quiz_text::is_lab_marker(name))
                    continue;
                SCOPED_TRACE(QStringLiteral("question %1, %2").arg(entry).arg(name).toStdString());
                ++pictures;
                const auto path = file_names::find(edition_data, name);
                ASSERT_TRUE(path) << "the picture is not in data/kv";
                EXPECT_FALSE(quiz_text::picture_text(*path).startsWith(QStringLiteral("Diagram ")))
                    << "no description beside the picture";
                EXPECT_TRUE(file_names::find(sources, QFileInfo(*path).fileName() + QStringLiteral(".yaml")))
                    << "the picture has no source in data/pictures";
            }
        }
    }
    EXPECT_GT(pictures, 0);
}

}  // namespace
}  // namespace tamsel::testing
