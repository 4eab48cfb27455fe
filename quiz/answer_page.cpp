#include "quiz/answer_page.h"

#include "model/run_state.h"
#include "quiz/labs.h"
#include "quiz/quest_driver.h"
#include "quiz/question_page.h"
#include "quiz/quiz_addresses.h"
#include "quiz/quiz_text.h"
#include "startup/edition_config.h"

namespace tamsel::quest {

using quiz_text::slot_letter;
using quiz_text::trim_blanks;

namespace {

const QString kBr2 = QStringLiteral("<br><br>");
const QString kBr3 = QStringLiteral("<br><br><br>");

// The position of the first "http:" or "https:" (any case) at or after from.
qsizetype next_address(const QString& text, qsizetype from)
{
    const qsizetype plain = text.indexOf(QStringLiteral("HTTP:"), from, Qt::CaseInsensitive);
    const qsizetype secure = text.indexOf(QStringLiteral("HTTPS:"), from, Qt::CaseInsensitive);
    if (plain < 0)
        return secure;
    if (secure < 0)
        return plain;
    return qMin(plain, secure);
}

qsizetype address_end(const QString& text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text[end] != u' ' && text[end] != u'\n' && text[end] != u'\r' && text[end] != u'<')
        ++end;
    return end;
}

}  // namespace

QString reference_links(const QString& reference)
{
    QString r = reference;
    qsizetype p = next_address(r, 0);
    while (p >= 0 && p + 1 < r.size()) {
        const qsizetype end = address_end(r, p);
        const QString address = r.mid(p, end - p);
        const QString link = QStringLiteral("<a target='_blank' href='") + address + QStringLiteral("'>") + address
                             + QStringLiteral("</a>");
        r = r.left(p) + link + r.mid(end);
        p = next_address(r, p + link.size());
    }
    return r;
}

std::optional<QString> last_web_link(const QString& body)
{
    const qsizetype plain = body.lastIndexOf(QStringLiteral("HTTP://"), -1, Qt::CaseInsensitive);
    const qsizetype secure = body.lastIndexOf(QStringLiteral("HTTPS://"), -1, Qt::CaseInsensitive);
    const qsizetype p = qMax(plain, secure);
    if (p < 0)
        return std::nullopt;
    return body.mid(p, address_end(body, p) - p).trimmed();
}

answer_page show_answer_page()
{
    const int entry = quiz_run.current_entry >= 0 && quiz_run.current_entry <= kMaxQuestions
                          ? quiz_run.current_entry
                          : 0;
    current_question = question_table[entry];
    const question_record& q = current_question;

    const QString folder = settings.data_folder;
    QString text = q.question_text;
    html_question::make_first_picture_absolute(text, folder);
    QString explanation = q.explanation;
    html_question::make_first_picture_absolute(explanation, folder);
    std::array<QString, kAnswerSlots + 1> answers = q.answers;
    for (int slot = 1; slot <= kAnswerSlots; ++slot)
        html_question::make_first_picture_absolute(answers[slot], folder);

    if (q.answer_state == kStateRight)
        quiz_run.last_grade = 1;
    else if (q.answer_state == kStateWrong)
        quiz_run.last_grade = 99;
    const bool right = q.answer_state == kStateRight;
    const bool fill_in = is_fill_in(q);

    QString verdict;
    if (right) {
        verdict = QStringLiteral("Correct.") + QStringLiteral("<br>") + QStringLiteral("The answer(s): ");
    } else {
        const QString& given = quiz_run.given_answers[entry];
        verdict = QStringLiteral("Incorrect.  Your answer was: ") + (fill_in ? quiz_text::html_escaped(given) : given)
                  + QStringLiteral("<br>") + QStringLiteral("The correct answer(s): ");
    }

    QString body;
    if (fill_in) {
        verdict += answers[1];
        body = kBr2 + text;
    } else {
        const auto marks = marks_on_answers(q);
        for (int slot = 1; slot <= kAnswerSlots; ++slot)
            if (marks[slot] == 1)
                verdict += u' ' + slot_letter(slot);
        body = kBr2 + text;
        for (int slot = 1; slot <= kAnswerSlots; ++slot)
            if (!trim_blanks(answers[slot]).isEmpty())
                body += QStringLiteral("<br>") + slot_letter(slot) + QStringLiteral(".)  ") + answers[slot];
    }
    const QString reference = reference_links(q.reference);
    body += kBr3 + explanation + kBr2 + reference;
    if (program.verdict_position == u"bottom")
        body += kBr3 + verdict;
    else
        body = verdict + body;

    switch (lab_kind_of(q.diagrams[1])) {
    case lab_kind::router: body = text + kBr2 + explanation + kBr2 + reference; break;
    case lab_kind::drag_drop:
    case lab_kind::dialog_sim:
    case lab_kind::drag_drop_two: body = explanation + kBr2 + reference; break;
    case lab_kind::named_program:
    case lab_kind::none: break;
    }
    return {body, last_web_link(body)};
}

}  // namespace tamsel::quest

namespace tamsel::theanswer {

using quiz_text::contains_upper;
using quiz_text::standard_number;
using quiz_text::trim_blanks;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar kQuote = u'"';

QByteArray encoded(const QString& text, const QByteArray& keep = {})
{
    return QUrl::toPercentEncoding(text, keep);
}

}  // namespace

QString set_wow_explanation_html(QString& body)
{
    const question_record& q = current_question;
    if (settings.font_size < 1)
        settings.font_size = 12;
    const QString size = standard_number(settings.font_size);
    body = kCrLf + QStringLiteral("<style>") + kCrLf + QStringLiteral("BODY{font-size:") + size + QStringLiteral(" pt}")
           + kCrLf + QStringLiteral("TABLE{font-size:") + size + QStringLiteral(" pt}") + kCrLf
           + QStringLiteral("BODY{font-family:") + settings.font_name + u'}' + kCrLf + QStringLiteral("</style>")
           + kCrLf + body;
    if (category_table.has_categories == -1 && settings.show_category_names != 0) {
        const int c = q.category;
        body += QStringLiteral("<br><br>") + QStringLiteral("Category: ")
                + (c >= 0 && c <= kMaxCategories ? category_table.names[c] : QString());
    }
    body += QStringLiteral("<br><br>") + QStringLiteral(" QID: ") + QString::number(q.question_id) + u' '
            + test_header.test_name + QStringLiteral(" v") + test_header.test_release;
    for (int n = 1; n <= kPictureSlots; ++n) {
        const QString& exhibit = q.exhibits[n];
        if (trim_blanks(exhibit).isEmpty() || !contains_upper(exhibit, QStringLiteral(".TXT")))
            continue;
        body += kCrLf + QStringLiteral("<hr><a href=") + kQuote + QStringLiteral("javascript:; void(' ');") + kQuote
                + QStringLiteral("id=") + kQuote + QStringLiteral("Exhibit") + QString::number(n) + kQuote
                + QStringLiteral("onclick=myfunction()>") + QStringLiteral("Exhibit # ") + standard_number(n)
                + QStringLiteral(" Click Here</a>") + QStringLiteral("<br>");
    }
    for (int n = 1; n <= kPictureSlots; ++n) {
        const QString& diagram = q.diagrams[n];
        if (trim_blanks(diagram).isEmpty() || contains_upper(diagram, QStringLiteral(".TXT"))
            || quiz_text::is_lab_marker(diagram))
            continue;
        body += kCrLf + QStringLiteral("<hr>Diagram ") + standard_number(n) + QStringLiteral("<br>") + kCrLf
                + html_question::diagram_picture(settings.data_folder + diagram, n) + QStringLiteral("<p>");
    }
    if (!trim_blanks(q.tutor_video).isEmpty()) {
        const bool embedded = settings.embed_media_player != 0;
        body += (embedded ? kCrLf : QString()) + html_question::tutor_block(q.tutor_video, embedded);
    }
    for (const char* line : {"<script language=javascript>", "Function myfunction()", "{", "return 0;", "};",
                             "</script>"})
        body += QString::fromLatin1(line) + kCrLf;
    return settings.page_guard_html + body + QStringLiteral("</body></html>");
}

QString feedback_addressee()
{
    const QString author = test_header.author_email;
    if (quiz_addresses::in_house_authors().contains(author.toLower()))
        return quiz_addresses::test_feedback_address(test_header.test_id);
    return author;
}

QString feedback_subject()
{
    QString id = QString::number(current_question.question_id);
    id.remove(u' ');
    return test_header.test_id + u' ' + test_header.test_name + u' ' + QStringLiteral("QuestionID=") + id + u' '
           + QStringLiteral(" (v") + test_header.test_release + QStringLiteral(") ");
}

QUrl feedback_mail(const QString& mail_type, const QString& user_email)
{
    const QString addressee = feedback_addressee();
    const QString subject = feedback_subject();
    QByteArray address;
    if (mail_type == u"outlook") {
        address = "mailto:" + encoded(addressee, "@") + "?subject=" + encoded(subject) + "&cc="
                  + encoded(settings.feedback_address, "@") + "&BODY="
                  + encoded(QStringLiteral("Remember that answers are listed in random order."));
    } else {
        const auto web_value = [](QString text) { return encoded(text.replace(u'#', u'_'), "@"); };
        address = edition_config::web_mail_page().toUtf8() + "?author=" + web_value(addressee)
                  + "&email=" + web_value(user_email) + "&subj=" + web_value(subject);
    }
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

}  // namespace tamsel::theanswer
