/*
 * Builds the question page as HTML text from a question_record and the shared settings and
 * quiz_run state. build_question_html rewrites the first picture address in the question,
 * explanation and answers, collects exhibit links, diagram pictures and the tutor block, and then
 * writes the style block, the numbered question, the input block for settings.input_kind, the
 * instruction, the focus script and those extras. read_page_prefix supplies the text that goes
 * before the body. quest::question_document wraps the page in the guard script that
 * needs_browser_preparation stores in settings. The manage_tabs and Wow_Stuff helpers build the
 * tab row and the qrw addresses for diagrams and exhibits.
 */
#include "quiz/question_page.h"

#include "model/run_state.h"
#include "platform/file_names.h"
#include "quiz/quest_driver.h"
#include "quiz/quiz_addresses.h"
#include "quiz/quiz_text.h"
#include "startup/module1_core.h"

#include "platform/ini_reader.h"
#include "platform/text_files.h"

#include <QRegularExpression>

namespace tamsel::html_question {

using quiz_text::contains_upper;
using quiz_text::standard_number;
using quiz_text::trim_blanks;

namespace {

// Line end used in the page and its scripts; the VBScript blocks depend on it to separate their
// statements.
const QString kCrLf = QStringLiteral("\r\n");
const QChar kQuote = u'"';

// The access key of slot n is the first character of its option label, in lower case; an empty
// label gives an empty key. Slots count from 1 and index settings.option_labels directly.
QString option_key(int n)
{
    return settings.option_labels[n].left(1).toLower();
}

// Only a selection value of exactly 1 marks the input; any other value leaves it unmarked.
QString mark_of(const question_record& q, int n)
{
    return q.selections[n] == 1 ? QStringLiteral("checked") : QString();
}

// An element's name for a screen reader, as the attribute to write into its
// tag: the text of html without its markup, on one line.
QString aria_label(QString html)
{
    // The regexes are compiled once and shared by all calls. The tag pattern needs a letter, '/'
    // or '!' after '<', so a plain "a < b" in the text stays as it is.
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z/!][^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Each tag becomes a blank rather than nothing, so "A<br>B" reads "A B" and not "AB"; the next
    // step collapses runs of blanks.
    html.replace(tag, QStringLiteral(" "));
    html = html.replace(blanks, QStringLiteral(" ")).trimmed();
    // The value is written between double quotes, so each quote inside it becomes &quot;: say "hi"
    // gives say &quot;hi&quot;.
    html.replace(kQuote, QStringLiteral("&quot;"));
    return QStringLiteral(" aria-label=") + kQuote + html + kQuote;
}

// The name a screen reader announces for the input of slot n: its letter and
// the answer's text, without the answer's markup. The page shows the same
// letter and text beside the input; a label element there would change how
// the page looks and how a click on the text acts, so the input carries it,
// and the letter and text beside it are hidden from the reader (shown_only),
// which would otherwise read each answer three times.
QString accessible_name(const question_record& q, int n)
{
    // For example, a label " A) " and the answer "<b>Red</b>" give aria-label="A) Red".
    return aria_label(settings.option_labels[n].trimmed() + u' ' + q.answers[n]);
}

// The name of the group that holds a page's inputs: the question with its
// number, as the page shows it. A screen reader says a group's name as the
// keyboard comes into it, before the input that has the keyboard.
QString question_group_name(const question_record& q)
{
    // standard_number puts a blank before a non-negative number, so position 3 gives " 3.) ";
    // aria_label trims that blank away.
    return aria_label(standard_number(quiz_run.current_position) + QStringLiteral(".) ") + q.question_text);
}

// The answers' table as a group named by the question: a screen reader says
// the question as the keyboard comes to the answers, which is where the page
// opens with it.
QString answers_table(const question_record& q, const QString& role)
{
    // The role value has no quotes, and aria_label's output begins with a blank, which separates
    // the two attributes.
    return QStringLiteral("<table border='0' cellpadding='2' cellspacing='1' width='100%' role=") + role
           + question_group_name(q) + u'>';
}

// Markup that the page shows and a screen reader skips: the input beside it
// already says it.
QString shown_only(const QString& html)
{
    return QStringLiteral("<span aria-hidden=true>") + html + QStringLiteral("</span>");
}

// What the fill-in box asks for: the page's instruction under the answers,
// and the box's own name for a screen reader, which announces the box
// without the text around it.
QString fill_in_instruction()
{
    return QStringLiteral("Type the answer into the box");
}

// Every radio input has the name radio1, so the browser lets only one be chosen; its value is V
// and the slot, e.g. V2 for slot 2.
QString radio_input(const question_record& q, int n)
{
    return QStringLiteral("<input ") + mark_of(q, n) + QStringLiteral(" type=radio accesskey=") + kQuote
           + option_key(n) + kQuote + u' ' + QStringLiteral(" name=") + kQuote + QStringLiteral("radio1") + kQuote
           + QStringLiteral(" value=V") + QString::number(n) + accessible_name(q, n) + u'>';
}

// Declares varcount and questiontype in a VBScript block for the page's scripts; the count is
// passed as text, so the fill-in page can pass "1 ".
QString variables_script(const QString& count, const QString& type)
{
    return QStringLiteral("<SCRIPT LANGUAGE=VBScript>") + kCrLf + QStringLiteral("varcount=") + count + kCrLf
           + QStringLiteral(" questiontype=") + kQuote + type + kQuote + QStringLiteral(" </SCRIPT>") + kCrLf;
}

// Clamps the answer count to 0..kAnswerSlots, so a count above the slots is cut to kAnswerSlots
// and a negative count gives no rows. An input kind not handled here gives an empty block.
QString input_block(const question_record& q)
{
    const QString& kind = settings.input_kind;
    const int count = qBound(0, int(quiz_run.answer_count), kAnswerSlots);
    const QString row_start = QStringLiteral("<tr><td width='25' valign='top'>");
    const QString row_end = QStringLiteral("</option><br></td></tr>") + kCrLf;
    // The answer's text, in a cell of its own: the page's markup may hold
    // anything, so the whole cell is hidden from a screen reader.
    const QString answer_cell_start = QStringLiteral("</td><td aria-hidden=true>");
    QString block;
    // Radio buttons go in a table with the role radiogroup, named by the question.
    if (kind == quest::kRadioButton) {
        block = variables_script(QString::number(count), QStringLiteral("radio"))
                + answers_table(q, QStringLiteral("radiogroup"));
        for (int n = 1; n <= count; ++n)
            block += row_start + kCrLf + kCrLf + radio_input(q, n) + shown_only(settings.option_labels[n])
                     + answer_cell_start + kCrLf + q.answers[n] + row_end;
        block += QStringLiteral("</td></tr></table>");
    } else if (kind == quest::kCheckBox) {
        // Each checkbox gets its own name, ans1, ans2 and so on, with the slot number as its
        // value, so several can be sent at once.
        block = variables_script(QString::number(count), QStringLiteral("multiple"))
                + answers_table(q, QStringLiteral("group"));
        for (int n = 1; n <= count; ++n)
            block += row_start + kCrLf + QStringLiteral("<input type=checkbox accesskey=") + kQuote + option_key(n)
                     + kQuote + u' ' + mark_of(q, n) + QStringLiteral(" name=ans") + QString::number(n)
                     + QStringLiteral(" value=") + QString::number(n) + accessible_name(q, n) + u'>'
                     + shown_only(settings.option_labels[n]) + answer_cell_start + kCrLf + q.answers[n] + row_end;
        block += QStringLiteral("</td></tr></table>");
    } else if (kind == quest::kFillIn) {
        // The box's paragraph is the group named by the question, as the
        // answers' table is on the other pages.
        QString typed = q.typed_answer;
        // The typed answer is written inside a double-quoted value, so both kinds of quote are
        // removed: It's "x" becomes Its x.
        typed.remove(kQuote).remove(u'\'');
        block = variables_script(QStringLiteral("1 "), QStringLiteral("fill")) + QStringLiteral("<p>&nbsp;</p>")
                + QStringLiteral("<p align=center role=group") + question_group_name(q)
                + QStringLiteral("><input type=text name=txt_fill size=40 value=") + kQuote + typed
                + kQuote + aria_label(fill_in_instruction()) + QStringLiteral("></p onblur=alert(") + kQuote
                + QStringLiteral("hi") + kQuote + QStringLiteral(")>")
                + QStringLiteral("<p align=center><b>Please Type Answer In Box Above</b></p>") + QStringLiteral("<br>");
    } else if (kind == quest::kWinSim) {
        // The simulator page has no table and no group name. Label and answer share one hidden
        // span, and the rows are separated by <br>.
        block = variables_script(QString::number(count), QStringLiteral("radio"));
        for (int n = 1; n <= count; ++n)
            block += kCrLf + radio_input(q, n) + shown_only(settings.option_labels[n] + q.answers[n])
                     + QStringLiteral("</option><br>");
    }
    return block;
}

// A nonzero show_answer_count makes the wording state how many answers to pick.
QString single_answer_instruction()
{
    return quiz_run.show_answer_count != 0 ? QStringLiteral("Select the 1 Best Answer.")
                                           : QStringLiteral("Select the correct answer.");
}

// Picks the instruction for settings.input_kind. For checkboxes it names settings.correct_count,
// so 2 gives "Select the 2 best answers.". A kind not listed gives an empty string.
QString instruction()
{
    const QString& kind = settings.input_kind;
    if (kind == quest::kRadioButton)
        return single_answer_instruction();
    if (kind == quest::kCheckBox)
        return quiz_run.show_answer_count != 0
                   ? QStringLiteral("Select the ") + QString::number(settings.correct_count)
                         + QStringLiteral(" best answers.")
                   : QStringLiteral("Select the correct answers.");
    if (kind == quest::kFillIn)
        return fill_in_instruction();
    if (kind == quest::kDragDrop)
        return QStringLiteral("Click the Next button when finished");
    if (kind == quest::kMsSim || kind == quest::kMsSim2 || kind == quest::kSim)
        return QStringLiteral("Complete the Task Using the Simulator");
    if (kind == quest::kWinSim)
        return QStringLiteral("Complete the Task Using the Simulator") + single_answer_instruction();
    return {};
}

}  // namespace

// Uses the same clamp as input_block, so the keys match the inputs in the same order. For example,
// three answers whose labels start with A, B and C give "abc".
QString answer_access_keys()
{
    const QString& kind = settings.input_kind;
    if (kind != quest::kRadioButton && kind != quest::kCheckBox && kind != quest::kWinSim)
        return {};
    QString keys;
    const int count = qBound(0, int(quiz_run.answer_count), kAnswerSlots);
    for (int n = 1; n <= count; ++n)
        keys += option_key(n);
    return keys;
}

// The file is read up to kIniFileCap bytes. A damaged read is reported as bad_file_format; any
// other failure is file_not_found, carrying the reader's problem text, or the path when that text
// is empty. failure may be null.
std::optional<QString> read_page_prefix(const QString& program_folder, step_result* failure)
{
    const QString path = file_names::resolve(program_folder, QString::fromUtf16(kPagePrefixFile));
    const text_files::read_result read = text_files::read_file(path, kIniFileCap);
    if (!read.ok()) {
        if (failure)
            *failure = read.damaged() ? step_error::of(error_code::bad_file_format, read.problem)
                                      : step_error::of(error_code::file_not_found,
                                                       read.problem.isEmpty() ? path : read.problem);
        return std::nullopt;
    }
    QString text;
    // Each line is preceded by CR LF, so the lines "a" and "b" give "\r\na\r\nb".
    for (const QString& line : text_files::split_lines(text_files::decode_text(read.bytes)))
        text += kCrLf + line;
    return text;
}

void make_first_picture_absolute(QString& text, const QString& folder)
{
    const qsizetype picture = text.indexOf(QStringLiteral("<img src"));
    if (picture < 0)
        return;
    // Searching starts 8 characters after the match, the length of "<img src", so the quote found
    // follows that attribute.
    const qsizetype quote = text.indexOf(kQuote, picture + 8);
    if (quote < 0)
        return;
    // The folder goes right after the quote: with the folder "C:/d/", <img src="p.gif"> becomes
    // <img src="C:/d/p.gif">. A second call on the same text inserts the folder again.
    text.insert(quote + 1, folder);
}

// The alt text is "Diagram " and the plain number, without the blank that standard_number would
// add: n = 2 gives alt="Diagram 2".
QString diagram_picture(const QString& path, int n)
{
    return QStringLiteral("<img src=") + kQuote + path + kQuote + QStringLiteral(" alt=") + kQuote
           + QStringLiteral("Diagram ") + QString::number(n) + kQuote + u'>';
}

QString tutor_clip_address(const QString& clip)
{
    QString address = quiz_addresses::tutor_clip_base() + test_header.test_id + u'/' + clip;
    // The extension check ignores case and looks anywhere in the clip name: "intro" gets ".wmv"
    // added, "Intro.MP3" stays as it is.
    if (!contains_upper(clip, QStringLiteral(".MP3")) && !contains_upper(clip, QStringLiteral(".WAV"))
        && !contains_upper(clip, QStringLiteral(".WMV")))
        address += QStringLiteral(".wmv");
    return address;
}

QString tutor_block(const QString& clip, bool embedded)
{
    const QString address = tutor_clip_address(clip);
    // Embedded: the player markup from Module1 for the address, plus a link to the player's
    // download page. Otherwise only a link that opens the clip in a new window.
    if (embedded)
        return QStringLiteral("<hr>Click the Play Button to Start the Online Tutor<br><br>") + kCrLf
               + Module1::media_player_html(address) + kCrLf + QStringLiteral("<br><p align=") + kQuote
               + QStringLiteral("center") + kQuote + u'>' + kCrLf + QStringLiteral("<a target=") + kQuote
               + QStringLiteral("_blank") + kQuote + QStringLiteral(" href=") + kQuote
               + quiz_addresses::media_player_download_page() + kQuote + u'>' + kCrLf
               + QStringLiteral("Click Here</a> If You Cannot See the Online Tutor</p>") + kCrLf;
    return QStringLiteral("<hr>") + kCrLf + QStringLiteral("<a target=") + kQuote + QStringLiteral("_blank") + kQuote
           + QStringLiteral(" href=") + kQuote + address + kQuote + QStringLiteral("> ") + kCrLf
           + QStringLiteral("Click Here to View the Online Tutor</a>") + kCrLf;
}

QString build_question_html(question_record& q)
{
    // Picture addresses are made absolute in q itself before its text is written into the body, so
    // q is changed by each call.
    make_first_picture_absolute(q.question_text, settings.data_folder);
    make_first_picture_absolute(q.explanation, settings.data_folder);
    for (int slot = 1; slot <= kAnswerSlots; ++slot)
        make_first_picture_absolute(q.answers[slot], settings.data_folder);
    // A font size below 1 is replaced in settings with 12, and the new value is kept for later
    // pages.
    if (settings.font_size < 1)
        settings.font_size = 12;

    QString extras;
    bool pictures = false;
    for (int n = 1; n <= kPictureSlots; ++n) {
        const QString& exhibit = q.exhibits[n];
        // An exhibit slot gives a link only if it is not blank and names a .TXT file, in any case.
        // The link's id is Exhibit and the slot, e.g. Exhibit2.
        if (trim_blanks(exhibit).isEmpty() || !contains_upper(exhibit, QStringLiteral(".TXT")))
            continue;
        pictures = true;
        extras += QStringLiteral("<hr>") + QStringLiteral("<a href=") + kQuote + QStringLiteral("javascript:; void(' ');")
                  + kQuote + QStringLiteral("id=") + kQuote + QStringLiteral("Exhibit") + QString::number(n) + kQuote
                  + QStringLiteral("onclick=myfunction()>") + QStringLiteral("Exhibit # ") + standard_number(n)
                  + QStringLiteral(" Click Here</a>") + QStringLiteral("<br>");
    }
    // Diagram pictures are skipped entirely when diagram slot 2 names a .TXT file. Otherwise each
    // slot that is not blank and not a lab marker is shown from the data folder.
    if (!contains_upper(q.diagrams[2], QStringLiteral(".TXT"))) {
        for (int n = 1; n <= kPictureSlots; ++n) {
            const QString& diagram = q.diagrams[n];
            if (trim_blanks(diagram).isEmpty() || quiz_text::is_lab_marker(diagram))
                continue;
            pictures = true;
            extras += QStringLiteral("<hr>Diagram ") + standard_number(n) + QStringLiteral("<br>")
                      + diagram_picture(settings.data_folder + diagram, n) + QStringLiteral("<p>");
        }
    }
    // A tutor clip whose name is not blank adds its block; a nonzero embed_media_player setting
    // chooses the embedded player.
    const bool tutor = !trim_blanks(q.tutor_video).isEmpty();
    if (tutor)
        extras += tutor_block(q.tutor_video, settings.embed_media_player != 0);

    // The extras come after the main table, so the notice under the instruction tells the reader
    // to scroll down to them.
    QString notice;
    if (pictures)
        notice += QStringLiteral("<br><center><b>Please Scroll Down to See Exhibits and/or Diagrams");
    if (tutor)
        notice += QStringLiteral("<br><center><b>Please Scroll Down to See Online Tutor");

    // standard_number adds a leading blank, so size 12 is written as "font-size: 12 pt".
    const QString size = standard_number(settings.font_size);
    QString body;
    body += kCrLf + QStringLiteral("<style>") + kCrLf;
    body += QStringLiteral("BODY{font-size:") + size + QStringLiteral(" pt}") + kCrLf;
    body += QStringLiteral("TABLE{font-size:") + size + QStringLiteral(" pt}") + kCrLf;
    body += QStringLiteral("BODY{font-family:") + settings.font_name + u'}' + kCrLf;
    body += QStringLiteral("</style>") + kCrLf;
    body += QStringLiteral(
        "<table role=presentation border=0 cellpadding=0 cellspacing=0 width=100% height=100% >");
    body += manage_tabs::tab_strip_html(1);
    body += QStringLiteral("<tr><td valign=top>") + standard_number(quiz_run.current_position) + QStringLiteral(".) ")
            + q.question_text + QStringLiteral("<p>");
    body += input_block(q);
    body += QStringLiteral("<tr><td ><p align=center>") + instruction() + notice + QStringLiteral("<zzexplanation>")
            + QStringLiteral("</td></tr>") + QStringLiteral("</td></tr></table>") + kCrLf;
    // On Error Resume Next lets the page load even if the form has no elements. If the first
    // element is a button, NEXT gets the focus; otherwise the first element does.
    body += QStringLiteral("<script language=vbscript>") + kCrLf + QStringLiteral("On Error Resume Next") + kCrLf
            + QStringLiteral("dim myDoc") + kCrLf + QStringLiteral("myDoc = document.frm.elements(0).type") + kCrLf
            + QStringLiteral("if myDoc = ") + kQuote + QStringLiteral("button") + kQuote + QStringLiteral(" then ")
            + kCrLf + QStringLiteral("document.frm.NEXT.focus") + kCrLf + QStringLiteral("else") + kCrLf
            + QStringLiteral("document.frm.elements(0).focus") + kCrLf + QStringLiteral("end if") + kCrLf
            + QStringLiteral("</script>");
    body += QStringLiteral("<script language=javascript>") + kCrLf + QStringLiteral("Function myfunction()") + kCrLf
            + u'{' + kCrLf + QStringLiteral("return 0;") + kCrLf + QStringLiteral("};") + kCrLf
            + QStringLiteral("</script>") + kCrLf;
    // Exhibit links, diagrams and the tutor block go after the scripts, below the question table.
    body += kCrLf + extras;
    body += QStringLiteral("</BODY>");
    return body;
}

QString highlight_span(const QString& text)
{
    return QStringLiteral("<span style=") + kQuote + QStringLiteral("background-color: #00FF00") + kQuote + u'>'
           + text + QStringLiteral("</span>");
}

// Only sizes 1 to 7 give a paragraph; 0 or 8 give an empty string. Size 3 is written as size=" 3",
// with the blank from standard_number.
QString font_size_paragraph(const QString& text, int size)
{
    if (size <= 0 || size >= 8)
        return {};
    return QStringLiteral("<p><font size=") + kQuote + standard_number(size) + kQuote + u'>' + text
           + QStringLiteral("</font></p>");
}

}  // namespace tamsel::html_question

namespace tamsel::manage_tabs {

// The selected tab is ignored, so every call returns the same empty row.
QString tab_strip_html(int16)
{
    return QStringLiteral("<tr><td align=top height=2>") + QStringLiteral("</td></tr>");
}

// Tabs 2 to 4 show diagram slots 1 to 3 through qrw_url, and tabs 5 to 7 show exhibit slots 1 to
// 3; any other tab shows only the strip. The slots are read from the global current_question.
QString show_tab(int16 tab, const QString& prefix)
{
    QString page = prefix + QStringLiteral("<table border=0 cellpadding=0 cellspacing=0 width=100% height=100%>")
                   + tab_strip_html(tab) + QStringLiteral("<tr><td valign=top>");
    if (tab >= 2 && tab <= 4)
        page += QStringLiteral("<img align=top src=") + Wow_Stuff::qrw_url(current_question.diagrams[tab - 1])
                + u'>';
    else if (tab >= 5 && tab <= 7)
        page += Wow_Stuff::exhibit_pre_html(current_question.exhibits[tab - 4]);
    return page + QStringLiteral("</td></tr></table>");
}

}  // namespace tamsel::manage_tabs

namespace tamsel::Wow_Stuff {

namespace {
// Works on a copy of the data folder, so settings are not changed; each blank becomes %20 for use
// in an address.
QString folder_with_blanks_encoded()
{
    return QString(settings.data_folder).replace(u' ', QStringLiteral("%20"));
}
}  // namespace

// Simple concatenation: the folder must end with its own separator for the result to point inside
// it.
QString data_file_path(const QString& name)
{
    return settings.data_folder + name;
}

QString exhibit_text(const QString&)
{
    return {};
}

// Since exhibit_text returns an empty string, this gives "<pre></pre>".
QString exhibit_pre_html(const QString& name)
{
    return QStringLiteral("<pre>") + exhibit_text(name) + QStringLiteral("</pre>");
}

// Only the folder is encoded here; the name goes in unchanged.
QString qrw_url(const QString& name)
{
    return QStringLiteral("qrw://") + folder_with_blanks_encoded() + name;
}

QString x_qrw_url(QString& name)
{
    // Blanks in the caller's own string are replaced, so the caller sees the encoded name
    // afterwards.
    name.replace(u' ', QStringLiteral("%20"));
    return QStringLiteral("x-qrw://") + folder_with_blanks_encoded() + name;
}

}  // namespace tamsel::Wow_Stuff

namespace tamsel::quest {

// Returns true on the first call and false afterwards, as long as question_page_ready stays 123.
// It clears page_loaded so the caller waits for a fresh load, and it stores the guard script that
// question_document puts in front of each page.
bool needs_browser_preparation()
{
    if (settings.question_page_ready == 123)
        return false;
    settings.question_page_ready = 123;
    settings.page_guard_html = Module1::page_guard_script();
    program.page_loaded = 0;
    return true;
}

QString question_document(const QString& page)
{
    return settings.page_guard_html + page + QStringLiteral("</body></html>");
}

}  // namespace tamsel::quest
