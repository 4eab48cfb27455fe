// The history report from the results window: written after each completed
// run, newest first; kept as it was when it cannot be written or is not ours;
// View/Print; and the history mail.

#include "chooser/history_report.h"
#include "chooser/pie_chart_view.h"
#include "platform/text_files.h"
#include "results_fixture.h"
#include "startup/user_files.h"

#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>

using namespace tamsel;
using tamsel::testing::results_test;

namespace {

class HistoryWindow : public results_test {
protected:
    void SetUp() override
    {
        answered_run(tamsel::testing::reversed_ten(), tamsel::testing::three_wrong());
        // The trailing space of the student name carries through: the report header and the mail
        // subject later show "BOB" followed by two spaces.
        program.student_name = QStringLiteral("BOB ");
    }
    // The report name the tests look for has no trailing space, unlike the student name set in
    // SetUp.
    QString report() const { return QStringLiteral("history.90013.BOB.htm"); }
    QStringList report_lines() const
    {
        // The report ends each line with CRLF, so splitting on it leaves an empty last element
        // after the final CRLF, and that element is dropped. For example, "H\r\nE\r\n" gives {"H",
        // "E", ""}, which becomes two lines, the header and one entry.
        QStringList lines = QString::fromUtf8(world.work.read(report())).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Counts the appended log lines that contain the text. Tests use it to check that a message
    // was logged once, not just at least once.
    int log_lines_with(const QString& text) const
    {
        int n = 0;
        for (const QString& line : world.log.appended())
            n += line.contains(text) ? 1 : 0;
        return n;
    }
};

TEST_F(HistoryWindow, EachCompletedRunAddsAnEntryNewestFirst)
{
    // With the default completed = true, end_run passes history_entry::add, so this run writes an
    // entry.
    ASSERT_NE(end_run(), nullptr);
    const QString header = finalscore::history_header(QStringLiteral("BOB "), QStringLiteral("Fixture 13"));
    QStringList lines = report_lines();
    // Each entry is one line, so the header plus one run gives exactly two.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], header);
    // Seven right of ten gives 70%. The date after the prefix comes from the clock and is not
    // compared.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("<p><b> Quiz B - Results:</b><br> 70%&nbsp;&nbsp;(7/10)&nbsp;&nbsp;-&nbsp;&nbsp;Date: ")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("<hr align=left width=70% size=15 NOSHADE COLOR=NAVY>")));
    // One table row per category line of the window.
    EXPECT_EQ(lines[1].count(QStringLiteral("<tr><td  align=center>")), 3);
    // Beta has all four of its questions right, so none of the wrong entries 9, 5 and 2 belongs to
    // Beta.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("<tr><td  align=center>100% (4/4)</td><td>Beta</td></tr>")));
    // After the save, the work file temp.hist holds only the header line and its CRLF, not the
    // entry.
    EXPECT_EQ(world.work.read(QStringLiteral("temp.hist")), header.toUtf8() + "\r\n");

    // A second run, a final exam: after the header, before the first entry.
    world.windows.show(QStringLiteral("quest"));
    // Quiz choice 6 is written as "Final Exam". Both entries are answered right (state 1), which
    // gives 100%.
    set_run({1, 2}, {1, 1}, 6);
    ASSERT_NE(end_run(), nullptr);
    const QStringList second = report_lines();
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(second[0], header);
    EXPECT_TRUE(second[1].startsWith(QStringLiteral("<p><b> Final Exam - Results:</b><br> 100%")));
    // The earlier entry is kept unchanged and moves down one line.
    EXPECT_EQ(second[2], lines[1]);
    // Neither save showed a prompt.
    EXPECT_TRUE(world.prompts.prompts().isEmpty());
}

TEST_F(HistoryWindow, ARunEndedByTheTimerAddsNoEntry)
{
    // completed = false passes history_entry::none, which is what a run ended by the timer does.
    ASSERT_NE(end_run(false), nullptr);
    EXPECT_FALSE(QFile::exists(report()));
    EXPECT_FALSE(QFile::exists(QStringLiteral("temp.hist")));
    // The window is the same as after a completed run.
    EXPECT_EQ(results()->per->text(), QStringLiteral(" 70%"));
    EXPECT_EQ(quiz_run.timed_quiz, 99);
}

// What lies at the report's name and is not a report of ours is kept aside
// under a name of its own (never over an earlier kept copy) and a new report
// is started; the log says what was moved where, and the user is told once.
TEST_F(HistoryWindow, AFileThatIsNotOurReportIsKeptAsideAndANewReportStarted)
{
    // Each case gives the trace name, the bytes planted at the report's name, and the suffix under
    // which those bytes should be kept.
    struct bad_file {
        const char* name;
        QByteArray contents;
        const char* kept_as;
    };
    // The second case expects ".damaged-2" because the loop never removes the first case's
    // ".damaged" copy. The garbage case passes an explicit length of 17 so that its leading NUL
    // byte is kept; a plain C string would stop there.
    const bad_file cases[] = {
        {"another program's page", "<html><body>my own notes</body></html>\r\n", ".damaged"},
        {"garbage", QByteArray("\x00\xff\xfe garbage\r\nmore", 17), ".damaged-2"},
    };
    for (const bad_file& c : cases) {
        SCOPED_TRACE(c.name);
        // This overwrites the report that the previous iteration started.
        world.work.write(report(), c.contents);
        const QString kept = report() + QString::fromUtf8(c.kept_as);
        // The log size is taken before the run, so the check below can require exactly one new
        // line.
        const qsizetype logged = world.log.appended().size();
        // The OK answer is queued for the exact kept-aside message. pending() being 0 afterwards
        // shows that this message was the one shown.
        world.prompts.then_answer(ui::answer::ok, text_files::kept_aside_message(report(), kept));
        world.windows.show(QStringLiteral("quest"));
        ASSERT_NE(end_run(), nullptr);
        EXPECT_EQ(world.work.read(kept), c.contents);
        EXPECT_TRUE(world.work.read(report()).startsWith("<html><center><h2> History Report for "));
        // Two CRLFs mean a new header and one entry. Nothing from the planted bytes carried over.
        EXPECT_EQ(world.work.read(report()).count("\r\n"), 2);
        ASSERT_EQ(world.log.appended().size(), logged + 1);
        EXPECT_TRUE(world.log.appended().back().contains(kept));
        EXPECT_EQ(world.prompts.pending(), 0);
    }
    // Both moves, one per case, were logged by save_history.
    EXPECT_EQ(log_lines_with(QStringLiteral(" - save_history() - finalscore 62 - ")), 2);
    // The user was told once per case.
    EXPECT_EQ(world.prompts.prompts().size(), 2);
}

TEST_F(HistoryWindow, AFolderAtTheReportNameIsLeftAlone)
{
    // A directory now stands where the report file would go.
    ASSERT_TRUE(QDir().mkdir(report()));
    world.prompts.then_answer(ui::answer::ok, finalscore::history_not_saved_message(report()));
    ASSERT_NE(end_run(), nullptr);
    // The directory is neither removed nor renamed.
    EXPECT_TRUE(QFileInfo(report()).isDir());
    EXPECT_EQ(log_lines_with(QStringLiteral(" - save_history() - finalscore ")), 1);
}

TEST_F(HistoryWindow, AFailedWorkCopyOrAStaleOneNeverReachesTheReport)
{
    // Another user's work file is lying around: the report is built from
    // the report alone.
    world.work.write(QStringLiteral("temp.hist"), "<html>ALICE's header</html>\r\nALICE's entry\r\n");
    ASSERT_NE(end_run(), nullptr);
    const QStringList first = report_lines();
    ASSERT_EQ(first.size(), 2);
    EXPECT_FALSE(world.work.read(report()).contains("ALICE"));

    // The work file cannot be written at all (a folder stands at its name):
    // the report is still written whole.
    QFile::remove(QStringLiteral("temp.hist"));
    // A folder at the work file's name makes every write to temp.hist fail.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("temp.hist")));
    world.windows.show(QStringLiteral("quest"));
    // Quiz choice 1 with one entry answered wrong (state 2) gives a "Quiz A" entry at 0%.
    set_run({1}, {2}, 1);
    ASSERT_NE(end_run(), nullptr);
    const QStringList second = report_lines();
    ASSERT_EQ(second.size(), 3);
    // The header is unchanged, the new entry comes first and the old one follows, just as when the
    // work file can be written.
    EXPECT_EQ(second[0], first[0]);
    EXPECT_TRUE(second[1].startsWith(QStringLiteral("<p><b> Quiz A - Results:</b><br> 0%")));
    EXPECT_EQ(second[2], first[1]);
    // The failed work file is not reported to the user.
    EXPECT_TRUE(world.prompts.prompts().isEmpty());
}

TEST_F(HistoryWindow, AnUnwritableWorkFolderIsLoggedAndShownOnce)
{
    // A work folder that is gone cannot be written, whoever runs the test.
    const QString gone = world.work.file(QStringLiteral("gone"));
    // Making the folder current and then removing it leaves the process in a directory that no
    // longer exists, so every relative write fails.
    ASSERT_TRUE(QDir().mkdir(gone));
    ASSERT_TRUE(QDir::setCurrent(gone));
    ASSERT_TRUE(QDir().rmdir(gone));

    // Exactly one not-saved prompt is expected, answered OK.
    world.prompts.then_answer(ui::answer::ok, finalscore::history_not_saved_message(report()));
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    // The window still shows the score even though nothing could be saved.
    EXPECT_EQ(w->per->text(), QStringLiteral(" 70%"));
    EXPECT_EQ(world.prompts.prompts().size(), 1);
    EXPECT_EQ(log_lines_with(QStringLiteral(" - save_history() - finalscore 75 - ")), 1);
    // "testing.log" could not be written either: Load logged it and went on.
    EXPECT_GE(log_lines_with(QStringLiteral(" - finalscore form Load() - finalscore 75 - ")), 1);
    // After the failed writes, an option click still shows its view.
    w->Option1_Click(0);
    EXPECT_FALSE(w->ShockwaveFlash1[0]->isHidden());
    // Restores the work folder as the current directory, so later tests and teardown resolve
    // relative names there.
    ASSERT_TRUE(QDir::setCurrent(world.work.path()));
}

TEST_F(HistoryWindow, ViewPrintOpensTheReportMaximised)
{
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    // Command2 is View/Print. Clicking it hands the report to the desktop once.
    w->Command2->click();
    ASSERT_EQ(world.desktop.history().size(), 1);
    // The desktop gets the report's absolute path in the work folder as a local file URL.
    EXPECT_EQ(world.desktop.history()[0].url, QUrl::fromLocalFile(world.work.file(report())));
    EXPECT_EQ(world.desktop.history()[0].show, ui::show_command::maximized);
}

TEST_F(HistoryWindow, ViewPrintTellsWhereTheReportIsWhenTheDesktopCannotOpenIt)
{
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    // The recording desktop now reports that nothing opened the file.
    world.desktop.set_result(false);
    // The prompt and the log show the path with native separators.
    const QString path = QDir::toNativeSeparators(world.work.file(report()));
    // No text is given with this answer, because only the start and end of the prompt are checked
    // below.
    world.prompts.then_answer(ui::answer::ok);
    w->Command2->click();
    ASSERT_EQ(world.prompts.prompts().size(), 1);
    EXPECT_TRUE(world.prompts.prompts()[0].text.startsWith(QStringLiteral("The page could not be opened")));
    EXPECT_TRUE(world.prompts.prompts()[0].text.endsWith(QStringLiteral("\n") + path));
    const QString line = QStringLiteral(" - open_document() - Module1432 - No program of the desktop opened the "
                                        "file: ")
                         + path;
    EXPECT_EQ(log_lines_with(line), 1);
}

// View/Print goes through the same check as the chooser's View History: what
// lies at the report's name and is not a regular file (a link, wherever it
// points, or a pipe, as a save that gave up after its wait leaves the name)
// is kept aside and logged once, never handed to the desktop, and the user
// hears that there is no history file.
TEST_F(HistoryWindow, ViewPrintNeverHandsWhatIsNotTheReportToTheDesktop)
{
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    // The link target lies in a folder outside the work folder. Its contents are compared at the
    // end of each pass to show that nothing wrote through the link.
    const tamsel::testing::temporary_folder outside;
    const QByteArray secret = "<html>someone else's page</html>";
    outside.write(QStringLiteral("secret.htm"), secret);
    const QString secret_file = outside.file(QStringLiteral("secret.htm"));
    // The kept name is ".damaged" on every pass because each pass removes the copy it kept.
    const QString kept = report() + QStringLiteral(".damaged");
    using tamsel::testing::planted;
    // Three kinds are planted in turn: a link to a file, a dangling link and a pipe.
    for (const planted thing : {planted::link_to_file, planted::dangling_link, planted::pipe}) {
        SCOPED_TRACE(tamsel::testing::planted_name(thing));
        // Clears whatever the previous pass or the run left at the report's name.
        QFile::remove(report());
        // Holds the pipe helper when a pipe is planted. The check near the end runs only if it was
        // set.
        std::unique_ptr<tamsel::testing::named_pipe> pipe;
        ASSERT_TRUE(tamsel::testing::plant(thing, world.work.file(report()),
                                           {secret_file, outside.file(QStringLiteral("gone.htm")), outside.path()},
                                           pipe));
        const qsizetype logged_before = world.log.appended().size();
        const qsizetype prompts_before = world.prompts.prompts().size();
        // The user hears the no-history message, not the kept-aside one.
        world.prompts.then_answer(ui::answer::ok, QString::fromUtf16(Module1::kNoHistoryMessage));

        w->Command2->click();

        // Nothing was handed to the desktop.
        EXPECT_TRUE(world.desktop.history().isEmpty());
        ASSERT_EQ(world.prompts.prompts().size(), prompts_before + 1);
        EXPECT_EQ(world.prompts.prompts().back().title, QStringLiteral("No History File"));
        const QStringList logged = world.log.appended().mid(logged_before);
        ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
        EXPECT_TRUE(logged[0].contains(QStringLiteral(" - Command2_Click() - finalscore "))) << logged[0].toStdString();
        EXPECT_TRUE(logged[0].contains(kept)) << logged[0].toStdString();
        // QFileInfo::exists follows links, so isSymLink is checked too; together they show that
        // not even a dangling link is left.
        EXPECT_FALSE(QFileInfo::exists(report()) || QFileInfo(report()).isSymLink());
        // Links are kept aside as links, while the pipe is kept as something that is not a link.
        EXPECT_EQ(QFileInfo(kept).isSymLink(), thing != planted::pipe);
        if (pipe) {
            EXPECT_FALSE(pipe->blocked_a_reader());
        }
        // The file behind the link is unchanged.
        EXPECT_EQ(outside.read(QStringLiteral("secret.htm")), secret);
        // Removing the kept copy lets the next kind be kept under the same ".damaged" name.
        QFile::remove(kept);
    }
}

TEST_F(HistoryWindow, MailWithoutAReportSaysSo)
{
    // A run ended by the timer writes no report, so there is nothing to mail.
    finalscore_window* w = end_run(false);
    ASSERT_NE(w, nullptr);
    world.prompts.then_answer(ui::answer::ok, QString::fromUtf16(Module1::kNoHistoryMessage));
    // Calls mail_history directly: one prompt is shown and the desktop is never called.
    Module1::mail_history(world.context, w);
    ASSERT_EQ(world.prompts.prompts().size(), 1);
    EXPECT_EQ(world.prompts.prompts()[0].title, QStringLiteral("No History File"));
    EXPECT_TRUE(world.desktop.history().isEmpty());
}

TEST_F(HistoryWindow, MailOfAShortSummaryOpensAMailLink)
{
    finalscore_window* w = end_run();
    ASSERT_NE(w, nullptr);
    // With the "outlook" mail type and a short summary, the mail goes out as a mailto link.
    program.mail_type = QStringLiteral("outlook");
    Module1::mail_history(world.context, w);
    ASSERT_EQ(world.desktop.history().size(), 1);
    const QUrl link = world.desktop.history()[0].url;
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(link);
    // The subject keeps both spaces: the one from "BOB " and the one after it.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral(" History Report for BOB  "));
    // The body is looked up under "BODY" because query item names are matched case-sensitively.
    const QString body = query.queryItemValue(QStringLiteral("BODY"), QUrl::FullyDecoded);
    // The body is plain text: the header, the bank title, then one "percent TAB category" line per
    // row.
    EXPECT_TRUE(body.startsWith(QStringLiteral(" History Report for BOB  \r\nFixture 13\r\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("100% (4/4)\tBeta\r\n")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("End of History Report")));
    // The link opens in a normal window, whereas View/Print opens maximised.
    EXPECT_EQ(world.desktop.history()[0].show, ui::show_command::normal);
    EXPECT_TRUE(world.prompts.prompts().isEmpty());
}

TEST_F(HistoryWindow, WebMailAndLongSummariesGoThroughTheClipboard)
{
    struct mail_case {
        const char* name;
        const char* mail_type;
        int runs;
        bool too_long;
    };
    // Web mail always goes through the clipboard. "outlook" does only when the summary is over
    // 1000 characters, which eight entries make happen.
    const mail_case cases[] = {
        {"web mail", "web", 1, false},
        {"over 1000 characters", "outlook", 8, true},
    };
    for (const mail_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh report, so its number of runs alone sets the summary's length.
        QFile::remove(report());
        for (int i = 0; i < c.runs; ++i) {
            world.windows.show(QStringLiteral("quest"));
            ASSERT_NE(end_run(), nullptr);
        }
        program.mail_type = QString::fromLatin1(c.mail_type);
        // The answers are queued in the order the prompts appear: the too-long notice first (only
        // for the long case), then the launch message, then the paste message.
        if (c.too_long)
            world.prompts.then_answer(ui::answer::ok, QString::fromUtf16(Module1::kTooLongMessage));
        world.prompts.then_answer(ui::answer::ok, QString::fromUtf16(Module1::kWebMailLaunchMessage));
        world.prompts.then_answer(ui::answer::ok, QString::fromUtf16(Module1::kWebMailPasteMessage));
        // A fresh recording shell keeps only what this click opens.
        world.desktop = ui::recording_shell();
        results()->cmdEmailResults_Click();
        EXPECT_EQ(world.prompts.pending(), 0);
        ASSERT_EQ(world.desktop.history().size(), 1);
        // Instead of a mailto link, the desktop opens the instructions page written to the work
        // folder.
        EXPECT_EQ(world.desktop.history()[0].url, QUrl::fromLocalFile(world.work.file(QStringLiteral("instructions.htm"))));
        EXPECT_EQ(world.work.read(QStringLiteral("instructions.htm")),
                  Module1::web_mail_instructions_html().toUtf8() + "\r\n");
        const QString pasted = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(pasted.startsWith(QStringLiteral(" History Report for BOB  \r\n")));
        // The clipboard text is over 1000 characters exactly in the long case.
        EXPECT_EQ(pasted.size() > 1000, c.too_long);
        // The last prompt shown is the paste message, under the web mail title.
        const ui::recorded_prompt last = world.prompts.prompts().back();
        EXPECT_EQ(last.title, QStringLiteral("Web Based Email"));
    }
}

}  // namespace
