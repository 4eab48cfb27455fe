#pragma once
// The question page as text: the body built from the shown question, the
// installed page prefix, the always-empty tab strip and the page helpers of
// the same modules.

#include "model/question_record.h"
#include "platform/error_log.h"

#include <QString>
#include <optional>

namespace tamsel::html_question {

inline constexpr auto kPagePrefixFile = u"q_bottom.ini";

// The text of "q_bottom.ini" in program_folder, each line preceded by CR LF
// (empty for an empty file; CR LF, LF and CR alone end a line). nullopt when
// the file is missing, cannot be read, is no regular file or is larger than
// kIniFileCap (a page prefix is a few lines); *failure then says which, for
// the log. The caller shows an empty page.
std::optional<QString> read_page_prefix(const QString& program_folder, step_result* failure = nullptr);

// The page body of question q: style block, numbered question text, the
// input block of settings.input_kind, instruction, scripts, exhibit links,
// diagram pictures and tutor block. Changes q: the first picture of its
// question text, explanation and answers gets the data folder; and
// settings.font_size below 1 becomes 12.
QString build_question_html(question_record& q);

// The access keys of the answer inputs that the question page of
// settings.input_kind shows (a lower-case letter each, Alt and the letter
// choosing that answer); empty for a page without such inputs.
QString answer_access_keys();

// The first "<img src" of text (exact case) gets folder inserted after the
// next double quote. Other pictures, and a text without a quote there, stay.
void make_first_picture_absolute(QString& text, const QString& folder);

// The picture of diagram slot n, at path, named "Diagram n" for a screen
// reader, as the text above it names it.
QString diagram_picture(const QString& path, int n);

// The tutor clip's address: base, test id, "/", the clip, and ".wmv" unless
// the clip names .mp3, .wav or .wmv.
QString tutor_clip_address(const QString& clip);
// The tutor block of a page ("embedded" player or a link).
QString tutor_block(const QString& clip, bool embedded);

QString highlight_span(const QString& text);
QString font_size_paragraph(const QString& text, int size);

}  // namespace tamsel::html_question

namespace tamsel::manage_tabs {

// The tab-strip row: "<tr><td align=top height=2>", an image per enabled
// tab, "</td></tr>". The question window enables no tab.
QString tab_strip_html(int16 selected_tab);
// The page of one tab (prefix, strip, the tab's picture or exhibit). No
// window calls it.
QString show_tab(int16 tab, const QString& prefix);

}  // namespace tamsel::manage_tabs

namespace tamsel::Wow_Stuff {

QString data_file_path(const QString& name);
QString exhibit_text(const QString& name);  // always empty
QString exhibit_pre_html(const QString& name);
QString qrw_url(const QString& name);
// Replaces every blank of name by "%20" in place and returns the address.
QString x_qrw_url(QString& name);

}  // namespace tamsel::Wow_Stuff

namespace tamsel::quest {

// True once per question window, at its first page: the browser must be
// prepared (sent to the data folder's "blank.htm" and waited on). Sets
// settings.question_page_ready to 123 and stores the guard script.
bool needs_browser_preparation();
// The document written into the question browser: guard script, page
// (prefix and body), "</body></html>".
QString question_document(const QString& page);

}  // namespace tamsel::quest
