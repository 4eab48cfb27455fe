// The history reset and view: they act on the files of the user named in
// the name box, cleaned the way a start cleans it, and on no other file.

#include "chooser_fixture.h"
#include "startup/user_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <memory>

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
    static QByteArray read_file(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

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

// The reset deletes the user's own files only: a link at the results flags
// file's name (to a file outside) and a dangling one at the report's name
// are kept aside and logged, and the linked file is never touched.
TEST_F(chooser_history, reset_keeps_links_at_the_users_names_aside)
{
    write_file(outside.filePath(QStringLiteral("passwd")), "root:x:0:0\n");
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("passwd")),
                            work.file(QStringLiteral("70123.BOB.results"))));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("gone.htm")),
                            work.file(QStringLiteral("history.70123.BOB.htm"))));
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->txtstudentname->setText(QStringLiteral("bob"));
    const qsizetype logged_before = log.appended().size();
    prompts.then_answer(answer::yes).then_answer(answer::ok, QStringLiteral("bob history has been cleared."));
    w->cmd_reset_user_history_Click();
    EXPECT_EQ(read_file(outside.filePath(QStringLiteral("passwd"))), "root:x:0:0\n");
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("gone.htm"))));
    const QStringList logged = log.appended().mid(logged_before);
    for (const char* name : {"70123.BOB.results", "history.70123.BOB.htm"}) {
        SCOPED_TRACE(name);
        const QString file = QString::fromLatin1(name);
        EXPECT_FALSE(QFileInfo(work.file(file)).isSymLink());
        EXPECT_TRUE(QFileInfo(work.file(file + QStringLiteral(".damaged"))).isSymLink());
        EXPECT_EQ(logged.filter(file + QStringLiteral(".damaged")).size(), 1)
            << logged.join(u'\n').toStdString();
    }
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

// What lies at the report's name and is not a regular file is never handed
// to the desktop: a link (wherever it points, also a dangling one) or a pipe
// is kept aside before anything opens it and logged, a folder stays; the
// user hears that there is no history, as for a missing report.
TEST_F(chooser_history, view_never_opens_what_is_not_a_report_of_its_own)
{
    const planted things[] = {planted::link_to_file, planted::dangling_link, planted::pipe, planted::folder};
    const QString report = QStringLiteral("history.70123.PAT.htm");
    const QString kept = report + QStringLiteral(".damaged");
    const QByteArray secret = "<html>someone else's page</html>";
    write_file(outside.filePath(QStringLiteral("secret.htm")), secret);
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->txtstudentname->setText(QStringLiteral("pat"));
    for (const planted thing : things) {
        SCOPED_TRACE(planted_name(thing));
        std::unique_ptr<named_pipe> pipe;
        ASSERT_TRUE(plant(thing, work.file(report),
                          {outside.filePath(QStringLiteral("secret.htm")),
                           outside.filePath(QStringLiteral("made-by-us.htm")), outside.path()},
                          pipe));
        const qsizetype logged_before = log.appended().size();
        const qsizetype prompts_before = prompts.prompts().size();
        prompts.then_answer(answer::ok,
                            QStringLiteral("No history found for user pat.  Please take a quiz first "
                                           "and try again."));

        w->mnu_view_history->trigger();

        EXPECT_TRUE(desktop.history().isEmpty()) << desktop.history().value(0).url.toString().toStdString();
        EXPECT_EQ(prompts.prompts().size(), prompts_before + 1);
        const QStringList logged = log.appended().mid(logged_before);
        ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
        EXPECT_TRUE(logged[0].contains(QStringLiteral(" - mnu_view_history_Click() - ")))
            << logged[0].toStdString();
        EXPECT_TRUE(logged[0].contains(report)) << logged[0].toStdString();
        EXPECT_EQ(read_file(outside.filePath(QStringLiteral("secret.htm"))), secret);
        EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("made-by-us.htm"))));
        if (pipe) {
            EXPECT_FALSE(pipe->blocked_a_reader());
        }
        if (thing == planted::folder) {
            EXPECT_EQ(work.read(report + QStringLiteral("/mine.txt")), "mine");
            EXPECT_FALSE(QFileInfo::exists(work.file(kept)));
            QDir(work.file(report)).removeRecursively();
            continue;
        }
        EXPECT_TRUE(logged[0].contains(kept)) << logged[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(work.file(report)) || QFileInfo(work.file(report)).isSymLink());
        const QFileInfo aside(work.file(kept));
        EXPECT_EQ(aside.isSymLink(), thing != planted::pipe);
        if (thing == planted::link_to_file) {
            EXPECT_EQ(aside.symLinkTarget(), outside.filePath(QStringLiteral("secret.htm")));
        }
        QFile::remove(work.file(kept));
    }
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
