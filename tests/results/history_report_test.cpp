#include "chooser/history_report.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamsel;
using namespace tamsel::finalscore;

namespace {

QByteArray golden(const char* name)
{
    QFile f(QStringLiteral(RESULTS_DATA "/%1").arg(QString::fromUtf8(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing golden file");
}

history_run run_of(int choice, int right, int total, QDateTime when, bool categories = true)
{
    history_run run;
    run.quiz_choice = choice;
    run.question_set_mode = QStringLiteral("ALL");
    run.right = right;
    run.total = total;
    run.when = when;
    run.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    if (categories) {
        run.category_texts = {QStringLiteral(" 75% (3/4)"), QStringLiteral("  0% (0/2)")};
        run.category_names = {QStringLiteral("General"), QStringLiteral("CDE")};
    }
    return run;
}

class HistoryReport : public ::testing::Test {
protected:
    tamsel::testing::work_folder work;
    const QString report = QStringLiteral("history.70123.BOB.htm");
    const QString header = history_header(QStringLiteral("BOB"), QStringLiteral("ZENK - HP-UX Test #1"));
};

TEST_F(HistoryReport, EntryTitlesAndDate)
{
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 5, 9));
    const QString b = history_entry(run_of(2, 7, 10, when));
    EXPECT_TRUE(b.startsWith(QStringLiteral("<p><b> Quiz B - Results:</b><br> 70%&nbsp;&nbsp;(7/10)")));
    EXPECT_TRUE(b.contains(QStringLiteral("<hr align=left width=70% size=15 NOSHADE COLOR=NAVY>")));
    EXPECT_TRUE(b.contains(QStringLiteral("<tr><td  align=center> 75% (3/4)</td><td>General</td></tr>")));
    for (int choice : {5, 6})
        EXPECT_TRUE(history_entry(run_of(choice, 1, 2, when)).startsWith(QStringLiteral("<p><b> Final Exam - Results:")));
    history_run retake = run_of(3, 1, 2, when);
    retake.question_set_mode = QStringLiteral("IMMEDIATE_WRONG");
    EXPECT_TRUE(history_entry(retake).startsWith(QStringLiteral("<p><b> Final Exam - Results:")));
    EXPECT_FALSE(history_entry(run_of(1, 1, 2, when, false)).contains(QStringLiteral("<table")));
}

TEST_F(HistoryReport, DateInThePlatformsLanguageAndForms)
{
    // Weekday in the locale's language, its short date and its long time,
    // without the time zone that the long time form of the locales names.
    struct row {
        QLocale::Language language;
        QLocale::Territory territory;
        const char* date;
    };
    const row rows[] = {
        {QLocale::English, QLocale::UnitedStates, "Sunday 12/13/26 2:05:09 PM"},
        {QLocale::German, QLocale::Germany, "Sonntag 13.12.26 14:05:09"},
        {QLocale::French, QLocale::France, "dimanche 13/12/2026 14:05:09"},
        {QLocale::Japanese, QLocale::Japan, "日曜日 2026/12/13 14時05分09秒"},
    };
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 5, 9));
    for (const row& r : rows) {
        const QLocale locale(r.language, r.territory);
        SCOPED_TRACE(locale.name().toStdString());
        EXPECT_EQ(history_date(when, locale), QString::fromUtf8(r.date));
        EXPECT_FALSE(long_time_format(locale).contains(u't'));
        history_run run = run_of(2, 7, 10, when);
        run.locale = locale;
        const QString date_part = QStringLiteral("Date: %1<hr").arg(QString::fromUtf8(r.date));
        EXPECT_TRUE(history_entry(run).contains(date_part));
    }
}

TEST_F(HistoryReport, LinesAlreadyInAReportKeepTheirDate)
{
    // A line written in another form (an older version, another language)
    // stays byte for byte when a run in today's form is added.
    const QByteArray old_line = "<p><b> Quiz A - Results:</b><br> 50%&nbsp;&nbsp;(1/2)"
                                "&nbsp;&nbsp;-&nbsp;&nbsp;Date: Saturday 12/12/2026 9:00:00 AM"
                                "<hr align=left width=50% size=15 NOSHADE COLOR=NAVY>";
    work.write(report, header.toUtf8() + "\r\n" + old_line + "\r\n");
    history_run run = run_of(2, 7, 10, QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)), false);
    run.locale = QLocale(QLocale::German, QLocale::Germany);
    ASSERT_FALSE(save_history(report, "temp.hist", header, history_entry(run)));
    const QList<QByteArray> lines = work.read(report).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].contains("Date: Sonntag 13.12.26 14:05:09<hr"));
    EXPECT_EQ(lines[2], old_line + "\r");
}

TEST_F(HistoryReport, OneAndThreeRunsMatchTheKeptFiles)
{
    ASSERT_FALSE(save_history(report, "temp.hist", header,
                              history_entry(run_of(2, 7, 10, QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9))))));
    EXPECT_EQ(work.read(report), golden("history_after_one_run.htm"));
    EXPECT_EQ(work.read("temp.hist"), header.toUtf8() + "\r\n");

    const QString other_header = history_header(QStringLiteral("SOMEONE ELSE"), QStringLiteral("Other"));
    ASSERT_FALSE(save_history(report, "temp.hist", other_header,
                              history_entry(run_of(6, 5, 10, QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0))))));
    ASSERT_FALSE(save_history(report, "temp.hist", other_header,
                              history_entry(run_of(1, 10, 10, QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)), false))));
    EXPECT_EQ(work.read(report), golden("history_after_three_runs.htm"));
}

TEST_F(HistoryReport, AStaleWorkFileNeverReachesTheReport)
{
    work.write("temp.hist", "<html>another user's header</html>\r\nstale entry\r\n");
    ASSERT_FALSE(save_history(report, "temp.hist", header, QStringLiteral("entry")));
    EXPECT_EQ(work.read(report), header.toUtf8() + "\r\nentry\r\n");
}

TEST_F(HistoryReport, AFailedWriteKeepsTheOldReport)
{
    work.write(report, "old header\r\nold entry\r\n");
    // The report's folder is a file: nothing can be written there.
    work.write("blocked", "a file, not a folder");
    const step_result failed = save_history(QStringLiteral("blocked/") + report, "temp.hist", header, "entry");
    EXPECT_TRUE(failed.has_value());
    EXPECT_EQ(work.read(report), "old header\r\nold entry\r\n");
}

TEST_F(HistoryReport, DamagedOrEmptyReports)
{
    const QByteArray damaged("\x00\x01garbage without line end", 26);
    work.write(report, damaged);
    ASSERT_FALSE(save_history(report, "temp.hist", header, QStringLiteral("new")));
    EXPECT_EQ(work.read(report), damaged + "\r\nnew\r\n");

    work.write(report, "");
    ASSERT_FALSE(save_history(report, "temp.hist", header, QStringLiteral("new")));
    EXPECT_EQ(work.read(report), header.toUtf8() + "\r\nnew\r\n");
}

// A report whose lines end in CR alone or LF still gets the new entry right
// after its header, newest first; read as one line, the entry would land at
// the end.
TEST_F(HistoryReport, EveryLineEndKeepsTheNewestEntryFirst)
{
    for (const char* line_end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(QByteArray(line_end).toHex().toStdString());
        work.write(report, header.toUtf8() + line_end + "second" + line_end + "first" + line_end);
        ASSERT_FALSE(add_history_entry(report, "temp.hist", header, QStringLiteral("third")).error);
        EXPECT_EQ(work.read(report), header.toUtf8() + "\r\nthird\r\nsecond\r\nfirst\r\n");
    }
}

// What lies at the report's name and is not a report of ours (another
// program's page, a report damaged at its start, a file too large to be
// one, a named pipe) is kept aside under a name of its own, and a new
// report is started; a folder stays and the save fails.
TEST_F(HistoryReport, WhatIsNotOurReportIsKeptAsideAndANewOneStarted)
{
    const QByteArray entry_line = header.toUtf8() + "\r\nentry\r\n";
    const QByteArray not_ours("\x00\x9f\x13PK", 5);
    work.write(report, not_ours);
    history_saved saved = add_history_entry(report, "temp.hist", header, QStringLiteral("entry"));
    EXPECT_FALSE(saved.error);
    EXPECT_EQ(saved.kept, std::optional<QString>(report + QStringLiteral(".damaged")));
    EXPECT_EQ(work.read(report + QStringLiteral(".damaged")), not_ours);
    EXPECT_EQ(work.read(report), entry_line);

    // Over the size a report can have: damaged too, and the first kept copy
    // stays as it was.
    work.write(report, header.toUtf8() + "\r\n");
    ASSERT_TRUE(QFile(report).resize(kHistoryReportCap + 1));  // sparse: no disk is used
    saved = add_history_entry(report, "temp.hist", header, QStringLiteral("entry"));
    EXPECT_EQ(saved.kept, std::optional<QString>(report + QStringLiteral(".damaged-2")));
    EXPECT_EQ(QFileInfo(report + QStringLiteral(".damaged-2")).size(), kHistoryReportCap + 1);
    EXPECT_EQ(work.read(report + QStringLiteral(".damaged")), not_ours);
    EXPECT_EQ(work.read(report), entry_line);

    QFile::remove(report);
    {
        const tamsel::testing::named_pipe pipe(report);
        saved = add_history_entry(report, "temp.hist", header, QStringLiteral("entry"));
        EXPECT_FALSE(pipe.blocked_a_reader());
    }
    EXPECT_EQ(saved.kept, std::optional<QString>(report + QStringLiteral(".damaged-3")));
    EXPECT_EQ(work.read(report), entry_line);

    QFile::remove(report);
    ASSERT_TRUE(QDir().mkdir(report));
    saved = add_history_entry(report, "temp.hist", header, QStringLiteral("entry"));
    EXPECT_TRUE(saved.error.has_value());
    EXPECT_FALSE(saved.kept.has_value());
    EXPECT_TRUE(QFileInfo(report).isDir());
}

// The work copy "temp.hist": a pipe, or a file far larger than any copy of
// a report, at its name is kept aside as ".damaged" with a log entry, not
// waited on and not replaced; a folder there (it may hold the user's own
// files) stays as it is, and the log says that the copy was not saved. The
// report is saved all the same.
TEST_F(HistoryReport, WhatIsNotOurWorkCopyIsKeptAsideOrLeftWithALogEntry)
{
    enum class kind { pipe, far_too_large, folder };
    const struct {
        const char* name;
        kind what;
    } rows[] = {{"named pipe", kind::pipe}, {"far too large", kind::far_too_large}, {"folder", kind::folder}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QFile::remove(report);
        QFile::remove(QStringLiteral("temp.hist"));
        QFile::remove(QStringLiteral("temp.hist.damaged"));
        std::optional<tamsel::testing::named_pipe> fifo;
        if (r.what == kind::pipe) {
            fifo.emplace(QStringLiteral("temp.hist"));
        } else if (r.what == kind::far_too_large) {
            work.write("temp.hist", "x");
            ASSERT_TRUE(QFile(QStringLiteral("temp.hist")).resize(kHistoryReportCap + 1));  // sparse
        } else {
            work.write("temp.hist/mine.txt", "the user's own file");
        }
        const history_saved saved = add_history_entry(report, "temp.hist", header, QStringLiteral("entry"));
        EXPECT_FALSE(saved.error);
        ASSERT_TRUE(saved.work_logged.has_value());
        EXPECT_TRUE(saved.work_logged->description.contains(QStringLiteral("temp.hist")))
            << saved.work_logged->description.toStdString();
        if (r.what == kind::folder) {
            EXPECT_TRUE(saved.work_logged->description.contains(QStringLiteral("folder")));
            EXPECT_FALSE(QFileInfo::exists(QStringLiteral("temp.hist.damaged")));
            EXPECT_EQ(work.read("temp.hist/mine.txt"), "the user's own file");
        } else {
            EXPECT_TRUE(saved.work_logged->description.contains(QStringLiteral("temp.hist.damaged")));
            EXPECT_TRUE(QFileInfo::exists(QStringLiteral("temp.hist.damaged")));
        }
        if (r.what == kind::pipe) {
            EXPECT_FALSE(fifo->blocked_a_reader());
        } else if (r.what == kind::far_too_large) {
            EXPECT_EQ(QFileInfo(QStringLiteral("temp.hist.damaged")).size(), kHistoryReportCap + 1);
        }
        EXPECT_EQ(work.read(report), header.toUtf8() + "\r\nentry\r\n");
    }
}

// A report that an editor saved with a UTF-8 byte-order mark, with its own
// line ends or the editor's, is the program's own: its entries stay, the new
// entry comes first, nothing is kept aside, and the report is written as
// the program writes it (CR LF, no mark).
TEST_F(HistoryReport, AReportAnEditorSavedWithAByteOrderMarkIsOurs)
{
    for (const char* line_end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(line_end).toHex().toStdString());
        QFile::remove(report);
        work.write(report, "\xEF\xBB\xBF" + header.toUtf8() + line_end + "second" + line_end + "first" + line_end);
        const history_saved saved = add_history_entry(report, "temp.hist", header, QStringLiteral("third"));
        EXPECT_FALSE(saved.error);
        EXPECT_FALSE(saved.kept.has_value());
        EXPECT_FALSE(saved.damaged.has_value());
        EXPECT_TRUE(saved.notice.isEmpty());
        EXPECT_EQ(work.read(report), header.toUtf8() + "\r\nthird\r\nsecond\r\nfirst\r\n");
        EXPECT_FALSE(QFileInfo::exists(report + QStringLiteral(".damaged")));
    }
}

TEST_F(HistoryReport, LinesInAnotherEncodingSurviveASave)
{
    // A report edited by hand in a Latin-1 editor: its bytes are no UTF-8.
    const QByteArray edited = header.toUtf8() + "\r\nold entry, caf\xe9 \xff\r\n";
    work.write(report, edited);
    ASSERT_FALSE(save_history(report, "temp.hist", header, QStringLiteral("new")));
    EXPECT_EQ(work.read(report), header.toUtf8() + "\r\nnew\r\nold entry, caf\xe9 \xff\r\n");
    EXPECT_EQ(work.read("temp.hist"), edited);
}

TEST_F(HistoryReport, StateOfTheFileAtTheReportName)
{
    struct state_case {
        const char* name;
        std::optional<QByteArray> contents;  // nullopt: no file
        history_file_state state;
    };
    const state_case cases[] = {
        {"no file", std::nullopt, history_file_state::absent},
        {"empty file", QByteArray(), history_file_state::empty},
        {"a report of ours", header.toUtf8() + "\r\nentry\r\n", history_file_state::ours},
        {"a header without line end", header.toUtf8(), history_file_state::ours},
        {"another program's page", "<html><body>my notes</body></html>\r\n", history_file_state::not_ours},
        {"garbage", QByteArray("\x00\x01garbage", 9), history_file_state::not_ours},
        {"header cut at its start", header.toUtf8().mid(3), history_file_state::not_ours},
        {"a report an editor saved with a byte-order mark", "\xEF\xBB\xBF" + header.toUtf8() + "\nentry\n",
         history_file_state::ours},
        {"a byte-order mark alone", "\xEF\xBB\xBF", history_file_state::empty},
        {"another program's page with a byte-order mark", "\xEF\xBB\xBF<html><body>my notes</body></html>",
         history_file_state::not_ours},
    };
    for (const state_case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(report);
        if (c.contents)
            work.write(report, *c.contents);
        EXPECT_EQ(history_report_state(report), c.state);
    }
    // A folder at the report's name cannot be read as a file.
    QFile::remove(report);
    ASSERT_TRUE(QDir().mkdir(report));
    EXPECT_EQ(history_report_state(report), history_file_state::unreadable);
}

TEST_F(HistoryReport, MailSummary)
{
    ASSERT_FALSE(save_history(report, "temp.hist", header,
                              history_entry(run_of(2, 7, 10, QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9))))));
    const QString joined = QString::fromUtf8(work.read(report)).remove(QStringLiteral("\r\n"));
    const Module1::history_mail mail = Module1::history_mail_summary(joined, QStringLiteral("outlook"));
    EXPECT_EQ(mail.subject, QStringLiteral(" History Report for BOB "));
    EXPECT_EQ(mail.summary,
              QStringLiteral(" History Report for BOB \r\nZENK - HP-UX Test #1\r\nBest Possible Result 100%\r\n\r\n"
                             "\r\nQuiz B - Results:\r\n 70%  (7/10)  -  Date: Sunday 12/13/26 2:05:09 PM\r\n"
                             "Module Results:\r\n%\t\t\tExam Module\r\n\r\n"
                             "75% (3/4)\tGeneral\r\n0% (0/2)\tCDE\r\n\r\nEnd of History Report"));
    EXPECT_FALSE(mail.web_way);
    EXPECT_TRUE(mail.mailto_url.startsWith(QStringLiteral("mailto:?subject= History Report for BOB &BODY=")));
    EXPECT_TRUE(mail.mailto_url.contains(QStringLiteral("%0d%0a")));
    EXPECT_TRUE(Module1::history_mail_summary(joined, QStringLiteral("web")).web_way);

    const QString long_report = joined + joined.mid(joined.indexOf(QStringLiteral("<p><b>"))).repeated(10);
    const Module1::history_mail long_mail = Module1::history_mail_summary(long_report, QStringLiteral("outlook"));
    EXPECT_TRUE(long_mail.too_long);
    EXPECT_TRUE(long_mail.web_way);
    EXPECT_TRUE(Module1::history_mail_summary(QStringLiteral("not a report"), QStringLiteral("outlook"))
                    .summary.endsWith(QStringLiteral("End of History Report")));
}

// The mail reads the report's lines by any line end; a named pipe or a file
// too large to be a report at its name gives no mail (no history file).
TEST_F(HistoryReport, TheMailReadsAnyLineEndAndNothingThatIsNoReport)
{
    ASSERT_FALSE(save_history(report, "temp.hist", header,
                              history_entry(run_of(2, 7, 10, QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9))))));
    const QByteArray crlf = work.read(report);
    const auto expected = Module1::history_mail_of(report, QStringLiteral("outlook"));
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(expected->summary.contains(QStringLiteral("75% (3/4)\tGeneral")));
    for (const char* line_end : {"\r", "\n"}) {
        work.write(report, QByteArray(crlf).replace("\r\n", line_end));
        const auto mail = Module1::history_mail_of(report, QStringLiteral("outlook"));
        ASSERT_TRUE(mail.has_value());
        EXPECT_EQ(mail->summary, expected->summary);
    }

    ASSERT_TRUE(QFile(report).resize(kHistoryReportCap + 1));  // sparse: no disk is used
    EXPECT_FALSE(Module1::history_mail_of(report, QStringLiteral("outlook")).has_value());
    QFile::remove(report);
    {
        const tamsel::testing::named_pipe pipe(report);
        EXPECT_FALSE(Module1::history_mail_of(report, QStringLiteral("outlook")).has_value());
        EXPECT_FALSE(pipe.blocked_a_reader());
    }

    // A link to someone else's report is not read through.
    QFile::remove(report);
    tamsel::testing::temporary_folder outside;
    outside.write(QStringLiteral("theirs.htm"), crlf);
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("theirs.htm")), report));
    EXPECT_FALSE(Module1::history_mail_of(report, QStringLiteral("outlook")).has_value());
}

// The mail summary reads the report front to back once: the searches pass
// over each character a bounded number of times, however many runs the
// report holds, also when its cells lack their closing tags. (Searching to
// the report's end for every entry made 30,000 runs take minutes.)
TEST_F(HistoryReport, TheMailSummaryReadsA30000RunReportOnce)
{
    constexpr int kRuns = 30000;
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 5, 9));
    const QString quiz = history_entry(run_of(2, 7, 10, when));
    const QString final_exam = history_entry(run_of(6, 5, 10, when));
    QString report_text = header;
    report_text.reserve(header.size() + kRuns * quiz.size());
    for (int i = 0; i < kRuns; ++i)
        report_text += i % 3 == 2 ? final_exam : quiz;
    QString unclosed = report_text;
    unclosed.remove(QStringLiteral("</td>"));
    const QString no_tables = header + history_entry(run_of(2, 7, 10, when, false)).repeated(kRuns);

    for (const QString* joined : std::initializer_list<const QString*>{&report_text, &unclosed, &no_tables}) {
        SCOPED_TRACE(joined == &report_text ? "whole cells" : joined == &unclosed ? "cells without closing tags"
                                                                                   : "entries without tables");
        qsizetype searched = 0;
        const Module1::history_mail mail = Module1::history_mail_summary(*joined, QStringLiteral("outlook"), &searched);
        // Each of the summary's search texts at most once over the report.
        EXPECT_LE(searched, 16 * joined->size());
        EXPECT_TRUE(mail.too_long);
        EXPECT_TRUE(mail.summary.endsWith(QStringLiteral("End of History Report")));
        if (joined == &report_text) {
            EXPECT_EQ(mail.summary.count(QStringLiteral("Quiz B - Results:")), kRuns - kRuns / 3);
        }
    }
}

}  // namespace

namespace {

// Two copies of the program end a run at the same time on a large report:
// each adds its entries under the report's lock, and none is lost.
TEST_F(HistoryReport, TwoCopiesSavingAtOnceKeepEveryEntry)
{
    constexpr int kOld = 20'000;
    constexpr int kEach = 6;
    const QByteArray old_entry = history_entry(run_of(1, 1, 2, QDateTime(QDate(2026, 1, 1), QTime(9, 0)))).toUtf8();
    QByteArray text = header.toUtf8() + "\r\n";
    for (int i = 0; i < kOld; ++i)
        text += old_entry + "\r\n";
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    const auto add = [this](int choice) {
        for (int i = 0; i < kEach; ++i)
            if (add_history_entry(report, QStringLiteral("temp.hist"), header,
                                  history_entry(run_of(choice, i, kEach, QDateTime::currentDateTime())))
                    .error)
                return false;
        return true;
    };
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0)
        ::_exit(add(2) ? 0 : 1);
    const bool mine = add(3);
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(mine);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other copy's saves failed";

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    EXPECT_EQ(after.count("\r\n"), 1 + kOld + 2 * kEach);
    EXPECT_EQ(after.count("Quiz B - Results"), kEach);
    EXPECT_EQ(after.count("Quiz C - Results"), kEach);
}

// A full disk: the report stays as it was, byte for byte, and the save
// comes back failed (the window then tells the user).
TEST_F(HistoryReport, AFullDiskLeavesTheReportAsItWas)
{
    tamsel::testing::small_disk disk(256);
    TAMSEL_NEED_SMALL_DISK(disk);
    const QString on_disk = disk.file(report);
    const QString work_copy = disk.file(QStringLiteral("temp.hist"));
    for (int i = 0; i < 3; ++i)
        ASSERT_FALSE(add_history_entry(on_disk, work_copy, header, history_entry(run_of(1, i, 3, QDateTime::currentDateTime())))
                         .error);
    QFile file(on_disk);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    disk.fill();

    const history_saved saved =
        add_history_entry(on_disk, work_copy, header, history_entry(run_of(2, 1, 3, QDateTime::currentDateTime())));
    ASSERT_TRUE(saved.error.has_value());
    EXPECT_EQ(saved.error->number, static_cast<int>(error_code::file_not_written));
    EXPECT_TRUE(saved.error->description.contains(on_disk));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// A link at the report's name is not our report, wherever it points: the
// linked file is neither extended nor replaced; the link is kept aside and
// a report of our own is started.
TEST_F(HistoryReport, ALinkAtTheReportsNameIsKeptAsideNotWrittenThrough)
{
    tamsel::testing::temporary_folder outside;
    const QByteArray theirs = header.toUtf8() + "\r\n<p>someone else's entry\r\n";
    outside.write(QStringLiteral("report.htm"), theirs);
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("report.htm")), report));
    const history_saved saved =
        add_history_entry(report, QStringLiteral("temp.hist"), header, history_entry(run_of(1, 1, 2, QDateTime::currentDateTime())));
    ASSERT_FALSE(saved.error.has_value()) << saved.error->description.toStdString();
    EXPECT_EQ(outside.read(QStringLiteral("report.htm")), theirs);
    EXPECT_FALSE(QFileInfo(report).isSymLink());
    EXPECT_EQ(saved.kept, report + QStringLiteral(".damaged"));
    EXPECT_TRUE(QFileInfo(report + QStringLiteral(".damaged")).isSymLink());
    EXPECT_FALSE(saved.notice.isEmpty());
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ours = file.readAll();
    EXPECT_EQ(ours.count("\r\n"), 2);
    EXPECT_FALSE(ours.contains("someone else"));
}

}  // namespace
