#pragma once
// The answer page as text: verdict, correct answers, question, explanation
// and reference with its addresses made into links; the document around it
// (style, category, QID, exhibits, diagrams, tutor block, script); the web
// link; the feedback mail addresses.

#include <QString>
#include <QUrl>
#include <optional>

namespace tamsel::quest {

struct answer_page {
    QString body;                     // the page body before the document additions
    std::optional<QString> web_link;  // nullopt: the page has no web address (hide the button)
};

// current_question = entry current_entry, then its answer page body. The
// verdict follows that question's own state: only a question graded right
// reads "Correct."; last_grade follows a graded state (1 or 2). A typed
// fill-in answer is escaped before it goes into the page. Lab pages ("xxsim",
// "xxxdnd", "xxxmssim", "xxxmssim2") have no verdict. An entry index outside
// the table builds the page of the empty entry 0.
answer_page show_answer_page();

// The reference with every "http:" and "https:" address (any case) made into
// a link that opens in a new window.
QString reference_links(const QString& reference);
// The last "http://" or "https://" address of a page body, trimmed.
std::optional<QString> last_web_link(const QString& body);

}  // namespace tamsel::quest

namespace tamsel::theanswer {

// Completes the answer page body in place (style block, category, QID line,
// exhibit links, diagram pictures, tutor block, script block; font size below
// 1 becomes 12 in settings) and returns the whole document written into the
// answer browser: guard script, body, "</body></html>". Reads current_question.
QString set_wow_explanation_html(QString& body);

// The feedback mail for current_question. mail_type "outlook": a mailto:
// address with subject, cc and body; anything else: the web-mail page with
// author, email and subj, each "#" first made "_". Every variable text is
// percent-encoded, so a "#" or "&" in a test name or address can neither cut
// the address short nor add parts to it.
QUrl feedback_mail(const QString& mail_type, const QString& user_email);
// The subject: test id, name, "QuestionID=" and the id, " (v" release ") ".
QString feedback_subject();
// The author's address, or the test's feedback address for an in-house author.
QString feedback_addressee();

}  // namespace tamsel::theanswer
