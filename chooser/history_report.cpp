#include "chooser/history_report.h"

#include "chooser/finalscore_core.h"

#include "platform/file_writes.h"
#include "platform/text_files.h"

#include <QDir>
#include <QLocale>
#include <QByteArrayMatcher>

namespace tamsel::finalscore {

namespace {

const QByteArray kCrLf = "\r\n";
const QByteArray kHeaderStart = "<html><center><h2> History Report for ";
const QByteArray kUtf8Mark = "\xEF\xBB\xBF";

// The report's bytes without the UTF-8 byte-order mark that an editor may
// have put before them: the report is read and written again as the program
// writes it, without the mark.
QByteArray without_mark(const QByteArray& bytes)
{
    return bytes.startsWith(kUtf8Mark) ? bytes.sliced(kUtf8Mark.size()) : bytes;
}

history_file_state state_of(const text_files::read_result& read)
{
    switch (read.status) {
    case text_files::read_status::absent: return history_file_state::absent;
    case text_files::read_status::folder:
    case text_files::read_status::unreadable: return history_file_state::unreadable;
    case text_files::read_status::not_a_file:
    case text_files::read_status::too_large: return history_file_state::not_ours;
    case text_files::read_status::ok: break;
    }
    const QByteArray bytes = without_mark(read.bytes);
    if (bytes.isEmpty())
        return history_file_state::empty;
    return bytes.startsWith(kHeaderStart) ? history_file_state::ours : history_file_state::not_ours;
}

// Writes the report anew: the first of the previous lines (the header), the
// entry, the older entries. The lines are bytes: lines written by hand in
// another encoding survive a save unchanged.
step_result write_report(const QString& report_path, const QString& work_path, const QString& header,
                         const QString& entry, QList<QByteArray> previous, step_result* work_logged = nullptr)
{
    if (previous.isEmpty())
        previous << header.toUtf8();

    // The work copy is kept for whoever looks for it; the report itself is
    // built from what was read, so a stale work file never reaches it. What
    // lies at its name and is no file of ours, or far too large for a copy
    // of a report, is kept aside, never replaced; a folder there stays, and
    // the copy is not saved (logged).
    const auto aside = file_writes::clear_name(work_path, kHistoryReportCap);
    if (work_logged)
        *work_logged = file_writes::aside_entry(aside);
    if (!aside || aside->kept) {
        file_writes::whole_file work(work_path);
        if (work.open()) {
            for (const QByteArray& line : previous)
                if (!work.write(line) || !work.write(kCrLf))
                    break;
            work.commit();
        }
        if (work_logged && !work.result().ok()
            && file_writes::what_is_at(work_path) == file_writes::name_holds::folder)
            *work_logged = work.result().error;
    }

    file_writes::whole_file out(report_path);
    if (out.open()) {
        bool whole = out.write(previous.front()) && out.write(kCrLf) && out.write(entry.toUtf8())
                     && out.write(kCrLf);
        for (qsizetype i = 1; whole && i < previous.size(); ++i)
            whole = out.write(previous[i]) && out.write(kCrLf);
        if (whole)
            out.commit();
    }
    return out.result().error;
}

QString quiz_title(const history_run& run)
{
    if (run.quiz_choice == 5 || run.quiz_choice == 6 || run.question_set_mode == u"CATEG_WRONG"
        || run.question_set_mode == u"IMMEDIATE_WRONG")
        return QStringLiteral("<p><b> Final Exam - Results:</b><br>");
    const QString letter = run.quiz_choice >= 1 && run.quiz_choice <= 4 ? QString(QChar(u'A' + run.quiz_choice - 1))
                                                                          : QString();
    return QStringLiteral("<p><b> Quiz ") + letter + QStringLiteral(" - Results:</b><br>");
}

}  // namespace

QString history_header(const QString& student_name, const QString& test_name)
{
    return QStringLiteral("<html><center><h2> History Report for ") + student_name + QStringLiteral(" </h2><h3> ")
           + test_name
           + QStringLiteral(" </h3></center>Best Possible Result 100%<hr align=left width=100% size=15 NOSHADE "
                            "COLOR=RED><hr><p>&nbsp;</p></html>");
}

history_file_state history_report_state(const QString& report_path)
{
    return state_of(text_files::read_own_file(report_path, kHistoryReportCap));
}

QString long_time_format(const QLocale& locale)
{
    // The locale's long time form names the time zone ("t"); the report's
    // time has none. Quoted text is kept as it is.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && c == u't') {
            while (!kept.isEmpty() && kept.back().isSpace())
                kept.chop(1);
            while (i + 1 < format.size() && (format[i + 1] == u't' || format[i + 1].isSpace()))
                ++i;
            continue;
        }
        kept += c;
    }
    return kept.trimmed();
}

QString history_date(const QDateTime& when, const QLocale& locale)
{
    return locale.dayName(when.date().dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ')
           + locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(when.time(), long_time_format(locale));
}

QString history_entry(const history_run& run)
{
    const int p = percent(run.right, run.total).value_or(0);
    QString entry = quiz_title(run) + lead(p) + QStringLiteral("%&nbsp;&nbsp;") + QLatin1Char('(')
                    + digits(run.right) + QLatin1Char('/') + digits(run.total) + QLatin1Char(')')
                    + QStringLiteral("&nbsp;&nbsp;-&nbsp;&nbsp;Date: ") + history_date(run.when, run.locale)
                    + QStringLiteral("<hr align=left width=") + digits(p)
                    + QStringLiteral("% size=15 NOSHADE COLOR=NAVY>");
    if (!run.category_texts.isEmpty()) {
        entry += QStringLiteral(
            "<b> Module Results:</b><table border=0 cellpadding=0 cellspacing=0 style=\"border-collapse: "
            "collapse\" bordercolor=#111111 width=50% id=AutoNumber1> <tr> <td width=50 align=center><u>&nbsp;% "
            "</u></td>   <td><u>&nbsp;Exam Module </u></td></tr>");
        for (qsizetype i = 0; i < run.category_texts.size(); ++i)
            entry += QStringLiteral("<tr><td  align=center>") + run.category_texts[i] + QStringLiteral("</td><td>")
                     + run.category_names.value(i) + QStringLiteral("</td></tr>");
        entry += QStringLiteral("</table><p>&nbsp;</p>");
    }
    return entry;
}

step_result save_history(const QString& report_path, const QString& work_path, const QString& header,
                         const QString& entry)
{
    const file_writes::file_lock lock(report_path);
    if (!lock.locked())
        return lock.problem();
    const text_files::read_result read = text_files::read_own_file(report_path, kHistoryReportCap);
    if (read.status != text_files::read_status::absent && !read.ok())
        return step_error::of(error_code::file_not_found, read.problem);
    return write_report(report_path, work_path, header, entry,
                        text_files::split_lines(without_mark(read.bytes)));
}

history_saved add_history_entry(const QString& report_path, const QString& work_path, const QString& header,
                                const QString& entry)
{
    history_saved saved;
    // Read, change and write under the report's lock: another copy of the
    // program that ends a run at the same time adds its entry before or
    // after this one, never in place of it.
    const file_writes::file_lock lock(report_path);
    if (!lock.locked()) {
        saved.error = lock.problem();
        return saved;
    }
    // A link at the report's name is not our report, wherever it points:
    // it is neither read nor written through.
    QString not_ours;
    const text_files::read_result read =
        file_writes::what_is_at(report_path, &not_ours) == file_writes::name_holds::not_ours
            ? text_files::read_result{text_files::read_status::not_a_file, {},
                                      QDir::toNativeSeparators(report_path) + QStringLiteral(": ") + not_ours}
            : text_files::read_own_file(report_path, kHistoryReportCap);
    switch (state_of(read)) {
    case history_file_state::unreadable:
        saved.error = step_error::of(error_code::file_not_found, read.problem);
        return saved;
    case history_file_state::not_ours: {
        const text_files::set_aside aside = text_files::keep_damaged_file(
            report_path, read.ok() ? QStringLiteral("not a history report") : read.problem);
        saved.damaged = step_error::of(error_code::bad_file_format, aside.log_detail);
        if (!aside.kept) {
            saved.error = saved.damaged;
            return saved;
        }
        saved.kept = aside.kept;
        saved.notice = aside.notice;
        saved.error = write_report(report_path, work_path, header, entry, {}, &saved.work_logged);
        return saved;
    }
    default:
        saved.error = write_report(report_path, work_path, header, entry,
                                   text_files::split_lines(without_mark(read.bytes)), &saved.work_logged);
        return saved;
    }
}

QString history_not_saved_message(const QString& report_name)
{
    return QStringLiteral("Your score could not be added to your score history \"") + report_name
           + QStringLiteral("\". The history report was left as it was.");
}

}  // namespace tamsel::finalscore

namespace tamsel::Module1 {

namespace {

// One text the summary looks for in the report: its matcher, built once,
// and where it was last looked for and found. A later search from a
// position up to that find gives the find again without a scan: every text
// is looked for over each part of the report once, and the summary stays
// linear in the report's length (also when a tag it looks for never comes).
class report_tag {
public:
    explicit report_tag(const char* text) : matcher_(text) {}
    qsizetype size() const { return matcher_.pattern().size(); }
    qsizetype find(QByteArrayView report, qsizetype from, qsizetype& searched)
    {
        if (from_ >= 0 && from >= from_ && (found_ < 0 || found_ >= from))
            return found_;
        from_ = from;
        found_ = matcher_.indexIn(report, from);
        searched += (found_ >= 0 ? found_ + size() : report.size()) - from;
        return found_;
    }

private:
    QByteArrayMatcher matcher_;
    qsizetype from_ = -1;   // where the last search began
    qsizetype found_ = -1;  // what it found (-1: nothing up to the end)
};

// A cursor over the joined report (UTF-8: the tags are ASCII, so a piece cut
// at a tag is whole text): every search starts where the last piece ended,
// as the summary reads the report front to back.
class report_cursor {
public:
    explicit report_cursor(QByteArrayView text) : text_(text) {}
    qsizetype find(report_tag& what, qsizetype from) { return what.find(text_, from, searched_); }
    qsizetype searched() const { return searched_; }
    // The text between the next `open` and the following `close`; advances.
    std::optional<QString> between(report_tag& open, report_tag& close)
    {
        const qsizetype start = find(open, pos_);
        if (start < 0)
            return std::nullopt;
        const qsizetype from = start + open.size();
        const qsizetype end = find(close, from);
        if (end < 0)
            return std::nullopt;
        pos_ = end;
        return mid(from, end);
    }
    qsizetype pos() const { return pos_; }
    void set_pos(qsizetype pos) { pos_ = pos; }
    QString mid(qsizetype from, qsizetype to) const { return QString::fromUtf8(text_.sliced(from, to - from)); }

private:
    QByteArrayView text_;
    qsizetype pos_ = 0;
    qsizetype searched_ = 0;
};

QString left_trimmed(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.sliced(i);
}

// The lines joined without separators: every CR and LF dropped, in place.
void drop_line_ends(QByteArray& text)
{
    text.removeIf([](char c) { return c == '\r' || c == '\n'; });
}

history_mail summary_of(QByteArrayView joined_report, const QString& mail_type, qsizetype* searched)
{
    const QString crlf = QStringLiteral("\r\n");
    report_tag h2("<h2>"), h2_end("</h2>"), h3("<h3>"), h3_end("</h3>"), center_end("</center>"), hr("<hr");
    report_tag quiz("Quiz"), bar("<hr align"), module("Module"), bold_end("</b>");
    report_tag percent_cell("td  align=center>"), cell("<td>"), cell_end("</td>"), table_end("</table>");

    history_mail mail;
    report_cursor c(joined_report);
    if (const auto subject = c.between(h2, h2_end))
        mail.subject = *subject;
    // A report the program wrote gives a summary shorter than itself: one
    // allocation, never moved.
    QString s;
    s.reserve(joined_report.size() + 1000);
    text_files::prefer_large_pages(s.data(), s.capacity() * qsizetype(sizeof(QChar)));
    s += mail.subject + crlf;
    if (const auto name = c.between(h3, h3_end))
        s += name->trimmed() + crlf;
    if (const auto best = c.between(center_end, hr))
        s += *best + crlf + crlf;

    qsizetype k = c.find(quiz, c.pos());
    while (k >= 0) {
        const qsizetype end = c.find(bar, k);
        if (end < 0)
            break;
        QString block = c.mid(k, end);
        block.remove(QStringLiteral("</b>"));
        block.replace(QStringLiteral("<br>"), crlf);
        block.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
        s += crlf + block + crlf;
        c.set_pos(end);
        if (const auto words = c.between(module, bold_end))
            s += QStringLiteral("Module") + *words + crlf;
        s += QStringLiteral("%\t\t\tExam Module") + crlf + crlf;
        for (;;) {
            const qsizetype row = c.find(percent_cell, c.pos());
            const qsizetype table = c.find(table_end, c.pos());
            if (row < 0 || (table >= 0 && row > table))
                break;
            c.set_pos(row);
            const auto percent = c.between(percent_cell, cell_end);
            const auto name = c.between(cell, cell_end);
            if (!percent || !name)
                break;
            s += left_trimmed(*percent) + QLatin1Char('\t') + *name + crlf;
        }
        k = c.find(quiz, c.pos());
    }
    s += crlf + QStringLiteral("End of History Report");
    if (searched)
        *searched = c.searched();
    mail.summary = s;
    mail.too_long = s.size() > 1000;
    mail.web_way = mail.too_long || mail_type == u"web";
    if (!mail.web_way) {
        QString body = s;
        body.replace(QStringLiteral("%"), QStringLiteral("%25"));
        body.replace(crlf, QStringLiteral("%0d%0a"));
        body.replace(QStringLiteral("\t"), QStringLiteral("%09"));
        mail.mailto_url = QStringLiteral("mailto:?subject=") + mail.subject + QStringLiteral("&BODY=") + body;
    }
    return mail;
}

}  // namespace

history_mail history_mail_summary(const QString& joined_report, const QString& mail_type, qsizetype* searched)
{
    return summary_of(joined_report.toUtf8(), mail_type, searched);
}

std::optional<history_mail> history_mail_of(const QString& report_path, const QString& mail_type)
{
    text_files::read_result read = text_files::read_own_file(report_path, finalscore::kHistoryReportCap);
    if (!read.ok())
        return std::nullopt;
    drop_line_ends(read.bytes);
    // A report edited in another encoding still gives its pieces: text that
    // is no UTF-8 shows as replacement characters, as a whole-file read did.
    return summary_of(read.bytes, mail_type, nullptr);
}

QString web_mail_instructions_html()
{
    return QStringLiteral(
        "<html><head><title>Web Based Email Intructions</title></head><body><p><font color=\"#0000FF\">Tamsel "
        "Software Web Based Email Instructions</p><p>1. Please go to your email service provider and log into "
        "your email account.</p><p>2. You will then have to create an email to your instructor. Click in the "
        "text area of your message and select the Paste option under the edit menu. This will paste your score "
        "into your email. </p><p>3. Make sure you have entered your instructors email address in the to "
        "field.</p><p>4. Click Send and you are finished!</font></p></body></html>");
}

}  // namespace tamsel::Module1
