// The compiled banks through the question window: a question with a picture
// shows it in the Diagram window, one with an exhibit opens its text, a
// drag-and-drop question hands its exercise to the drag-and-drop program,
// and a router lab hands over its grading keys and is graded from what the
// lab program reports.

#include "quest_window_fixture.h"

#include "platform/file_names.h"
#include "quiz/diagram_window.h"
#include "quiz/exhibit_window.h"
#include "quiz/labs.h"
#include "startup/startup_core.h"
#include "support/grading_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace tamsel::testing {
namespace {

// The first question of the loaded bank for which `test` holds; 0 when none.
template <typename Test>
int first_question(Test test)
{
    for (int i = 1; i <= question_count; ++i)
        if (test(question_table[i]))
            return i;
    return 0;
}

int exhibit_slot(const question_record& r)
{
    for (int k = 1; k <= kPictureSlots; ++k)
        if (r.exhibits[k].toUpper().contains(QStringLiteral(".TXT")))
            return k;
    return 0;
}

class bank_pages_test : public quest_window_test, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        quest_window_test::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_compiled_bank(GetParam()));
        startup::number_question_table();
    }

    // Copies into the program's data folder the edition's data files that
    // the entries name as pictures, exhibits, lab configurations and
    // arguments, found as the program finds them (exact name first, then
    // without regard to letter case; as written or without outer blanks).
    void copy_data_files(const std::vector<int>& entries) const
    {
        const QString source = QStringLiteral(TAMSEL_SOURCE_DIR "/data/kv");
        for (int entry : entries) {
            const question_record& r = question_table[entry];
            for (int k = 1; k <= kPictureSlots; ++k)
                for (const QString& name :
                     {r.diagrams[k], r.exhibits[k], r.diagrams[k].trimmed(), r.exhibits[k].trimmed()}) {
                    const auto found = name.isEmpty() ? std::nullopt : file_names::find(source, name);
                    if (!found)
                        continue;
                    const QString to = data_folder() + QDir(source).relativeFilePath(*found);
                    if (QFileInfo::exists(to))
                        continue;
                    QDir().mkpath(QFileInfo(to).path());
                    ASSERT_TRUE(QFile::copy(*found, to)) << "cannot copy " << found->toStdString();
                }
        }
    }

    // Next, and the next page (or the results window after the last).
    void next(quiz_ui::quest* window, int position, int count)
    {
        window->cmd_buttons_Click(0);
        if (position < count)
            ASSERT_TRUE(wait_for_page(position + 1));
        else
            ASSERT_TRUE(wait_until([&] { return shown(QStringLiteral("finalscore")); }));
    }
};

TEST_P(bank_pages_test, PicturesExhibitsAndLabsReachTheirWindowsAndPrograms)
{
    using quest::lab_kind;
    const int picture = first_question([](const question_record& r) {
        return !r.diagrams[1].trimmed().isEmpty() && quest::lab_kind_of(r.diagrams[1]) == lab_kind::none;
    });
    const int exhibit = first_question([](const question_record& r) { return exhibit_slot(r) > 0; });
    const int drag_drop = first_question(
        [](const question_record& r) { return quest::lab_kind_of(r.diagrams[1]) == lab_kind::drag_drop; });
    const int router = first_question(
        [](const question_record& r) { return quest::lab_kind_of(r.diagrams[1]) == lab_kind::router; });
    std::vector<int> entries;
    for (int e : {picture, exhibit, drag_drop, router})
        if (e > 0 && std::find(entries.begin(), entries.end(), e) == entries.end())
            entries.push_back(e);
    if (entries.empty())
        GTEST_SKIP() << "the bank has no pictures, exhibits or labs";
    ASSERT_NO_FATAL_FAILURE(copy_data_files(entries));

    install_lab_program(QStringLiteral("DragnDrop.exe"));
    install_lab_program(QStringLiteral("testsim.exe"));
    quiz_ui::quest* window = start_run(entries, {});
    ASSERT_TRUE(window);
    const int count = static_cast<int>(entries.size());
    for (int position = 1; position <= count; ++position) {
        const int entry = entries[position - 1];
        const question_record& r = question_table[entry];
        SCOPED_TRACE(QStringLiteral("Q%1").arg(entry).toStdString());
        if (entry == picture) {
            window->diagrambutton_Click(0);
            auto* diagram = windows.find_as<quiz_ui::Diagram>(QStringLiteral("Diagram"));
            ASSERT_TRUE(diagram);
            EXPECT_TRUE(shown(QStringLiteral("Diagram")));
            EXPECT_TRUE(!diagram->Picture->pixmap().isNull() || diagram->Picture->movie())
                << "no picture shown for " << r.diagrams[1].toStdString();
            windows.hide(QStringLiteral("Diagram"));
        }
        if (entry == exhibit) {
            window->exhibitbutton_Click(exhibit_slot(r) - 1);
            auto* shown_exhibit = windows.find_as<quiz_ui::Exhibit>(QStringLiteral("Exhibit"));
            ASSERT_TRUE(shown_exhibit);
            EXPECT_FALSE(shown_exhibit->text().trimmed().isEmpty()) << r.exhibits[exhibit_slot(r)].toStdString();
            windows.hide(QStringLiteral("Exhibit"));
        }
        if (entry == drag_drop) {
            qputenv("STAND_IN_LAB_SESSION", "result=Success");
            window->cmd_buttons_Click(3);
            const QString exercise = test_header.test_id.trimmed() + u'Q' + r.answers[1].trimmed();
            EXPECT_TRUE(lab_program_log().contains(QStringLiteral("arg: ") + exercise + u'\n'));
        }
        if (entry == router) {
            // The user configures the router as the task asks: the lab
            // program then reports every key with its expected value.
            QStringList session;
            for (const quest::grading_key& key : grading_keys_of(r))
                session << key.key + u'=' + key.expected;
            qputenv("STAND_IN_LAB_SESSION", session.join(u'\n').toUtf8());
            window->cmd_buttons_Click(2);
            EXPECT_EQ(lab_program_log(), QStringLiteral("ok\n"));
        }
        next(window, position, count);
        if (entry == drag_drop || entry == router) {
            EXPECT_EQ(question_table[entry].answer_state, kStateRight);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Compiled, bank_pages_test, ::testing::ValuesIn(compiled_bank_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tamsel::testing
