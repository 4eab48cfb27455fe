#pragma once
// Text a window shows, made into what a screen reader can say in one go:
// each line a sentence of its own. A speech engine reads line ends as plain
// spaces, so "The answer(s): A C" followed by the question would run on
// into it.

#include <QString>

namespace tamsel::ui {

// The shown lines, trimmed, empty ones left out, each ending in a stop
// ("." unless it already ends in one of . ? ! : ;, also inside closing
// brackets or quotes), joined by one space.
QString as_spoken(const QString& shown);

// The words a page shows for a piece of its markup (a question's text), as
// one line of plain text: a tag that breaks the line or the block (br, p,
// div, li, tr, td, hr, a heading, ...) a blank, any other tag nothing, a
// character entity (&lt; &gt; &amp; &quot; &apos; &nbsp;, &#N; and &#xN;)
// the character it stands for, each run of blanks, tabs and line ends one
// blank, none at either end. What is no markup stays as it is: a "<" that
// opens no tag, an "&" that starts no known entity.
QString text_of_markup(const QString& markup);

// The same, with a line end in place of the blank where a tag breaks the
// line or the block: the lines the page shows (for as_spoken).
QString lines_of_markup(const QString& markup);

}  // namespace tamsel::ui
