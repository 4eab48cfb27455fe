// The history reset and view: they act on the files of the user named in
// the name box, cleaned the way a start cleans it, and on no other file.

#include "chooser_fixture.h"
#include "startup/user_files.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace tamsel::testing {
namespace {

using ui::answer;

class chooser_history : public chooser_test {
protected:
    // Files of BOB and ALICE for test 70123, one of BOB for another test,
    // BOB's category-quiz file, and a file beside the work folder.
    void write_user_files()
    {
        for (const char* name : {"70123.BOB.results", "history.70123.BOB.htm", "70123.ALICE.results",
                                 "history.70123.ALICE.htm", "70227.BOB.results", "70123.BOB.categ.results"})
            work.write(QString::fromLatin1(name), "x");
        write_file(outside.filePath(QStringLiteral("70123.BOB.results")), "keep");
    }
    bool in_work(const char* name) const { return QFileInfo::exists(work.file(QString::fromLatin1(name))); }

    QTemporaryDir outside;
};

TEST_F(chooser_history, reset_deletes_this_users_results_and_report_only)
{
    write_user_files();
    quiz_run.result_flags[3] = QStringLiteral("1");
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->txtstudentname->setText(QStringLiteral("bob"));
    // The prompts name the user as typed; the files carry the cleaned name.
    prompts.then_answer(answer::yes, QStringLiteral("Are you sure you want to clear all history for user bob?"))
        .then_answer(answer::ok, QStringLiteral("bob history has been cleared."));
    w->cmd_reset_user_history->click();
    EXPECT_EQ(prompts.prompts()[0].title, u"Clear History?");
    EXPECT_FALSE(in_work("70123.BOB.results"));
    EXPECT_FALSE(in_work("history.70123.BOB.htm"));
    EXPECT_TRUE(in_work("70123.ALICE.results"));
    EXPECT_TRUE(in_work("history.70123.ALICE.htm"));
    EXPECT_TRUE(in_work("70227.BOB.results"));
    EXPECT_TRUE(in_work("70123.BOB.categ.results"));  // the category-quiz file stays
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("70123.BOB.results"))));
    EXPECT_EQ(quiz_run.result_flags[3], u"0");
}

TEST_F(chooser_history, reset_answered_no_changes_nothing)
{
    write_user_files();
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->txtstudentname->setText(QStringLiteral("BOB"));
    prompts.then_answer(answer::no).then_answer(answer::ok, QStringLiteral("History NOT cleared."));
    w->mnu_reset_history_Click();
    EXPECT_TRUE(in_work("70123.BOB.results"));
    EXPECT_TRUE(in_work("history.70123.BOB.htm"));
}

TEST_F(chooser_history, a_name_with_path_characters_never_leaves_the_work_folder)
{
    write_user_files();
    // "../<outside>/70123.BOB" typed as the name would name the file beside
    // the work folder if it reached a path as typed.
    const QString typed = QDir(work.path()).relativeFilePath(outside.path()) + QStringLiteral("/../x/<b>bob</b>");
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->txtstudentname->setText(typed);
    const QString cleaned = user_files::clean_student_name(typed);
    ASSERT_FALSE(cleaned.contains(QLatin1Char('/')));
    const QString results = user_files::results_file_name(QStringLiteral("70123"), cleaned);
    work.write(results, "x");
    prompts.then_answer(answer::yes).then_answer(answer::ok, typed + QStringLiteral(" history has been cleared."));
    w->cmd_reset_user_history_Click();
    EXPECT_FALSE(QFileInfo::exists(work.file(results)));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("70123.BOB.results"))));
    EXPECT_TRUE(in_work("70123.BOB.results"));
    EXPECT_EQ(program.student_name, cleaned);
}

TEST_F(chooser_history, view_opens_the_report_or_says_there_is_none)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->txtstudentname->setText(QStringLiteral("carol"));
    prompts.then_answer(ui::answer::ok, QStringLiteral("No history found for user carol.  Please take a quiz "
                                                       "first and try again."));
    w->mnu_view_history_Click();
    EXPECT_TRUE(desktop.history().isEmpty());

    work.write(QStringLiteral("history.70123.CAROL.htm"), "<html></html>");
    w->mnu_view_history->trigger();
    ASSERT_EQ(desktop.history().size(), 1);
    EXPECT_EQ(desktop.history()[0].url, QUrl::fromLocalFile(work.file(QStringLiteral("history.70123.CAROL.htm"))));
    EXPECT_EQ(desktop.history()[0].show, ui::show_command::maximized);
}

TEST_F(chooser_history, a_report_the_desktop_cannot_open_is_reported_with_its_place)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->txtstudentname->setText(QStringLiteral("carol"));
    work.write(QStringLiteral("history.70123.CAROL.htm"), "<html></html>");
    desktop.set_result(false);
    const QString path = QDir::toNativeSeparators(work.file(QStringLiteral("history.70123.CAROL.htm")));
    prompts.then_answer(answer::ok);
    w->mnu_view_history->trigger();
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_TRUE(prompts.prompts()[0].text.startsWith(QStringLiteral("The page could not be opened")));
    EXPECT_TRUE(prompts.prompts()[0].text.endsWith(QStringLiteral("\n") + path));
    const QStringList lines = log.appended().filter(QStringLiteral(" - open_document() - Module1432 - "));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(path + QStringLiteral(" - ")));
}

TEST_F(chooser_history, the_hidden_mail_entry_sends_through_the_history_mail)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->mnu_email_history->isVisible());
    program.mail_type = QStringLiteral("outlook");
    prompts.then_answer(answer::ok);
    w->mnu_email_history_Click();  // "mailtype" missing reads as "web"
    EXPECT_EQ(program.mail_type, u"web");
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].title, u"No History File");
}

}  // namespace
}  // namespace tamsel::testing
