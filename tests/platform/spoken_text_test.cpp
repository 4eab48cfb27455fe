#include "platform/spoken_text.h"

#include <gtest/gtest.h>

namespace {

using tamsel::ui::as_spoken;
using tamsel::ui::lines_of_markup;
using tamsel::ui::text_of_markup;

// A window's text, line by line, becomes sentences: a line that ends
// without a stop would otherwise run on into the next one when spoken.
TEST(SpokenText, EachShownLineBecomesASentence)
{
    struct spoken_case {
        const char* shown;
        const char* said;
    };
    const spoken_case cases[] = {
        {"Incorrect. Your answer was: B\nThe answer(s):  A C\n\nWhich two protocols are link-state?\nA.)  OSPF\n",
         "Incorrect. Your answer was: B. The answer(s): A C. Which two protocols are link-state? A.) OSPF."},
        {"Total Right: 7\r\nYour Score: 70%\r\n", "Total Right: 7. Your Score: 70%."},
        {"Your answer was:\n  \n\tCategory: Routing", "Your answer was: Category: Routing."},
        {"Well done!", "Well done!"},
        {"Which are link-state protocols? (Select two.)\nA.)  OSPF (open)", "Which are link-state protocols? (Select two.) A.) OSPF (open)."},
        {"\n \n", ""},
        {"", ""},
    };
    for (const spoken_case& c : cases)
        EXPECT_EQ(as_spoken(QString::fromUtf8(c.shown)), QString::fromUtf8(c.said)) << c.shown;
}

// A question's text as a list line shows it: the words its page shows, on
// one line. The banks' questions hold line breaks (one, two in a row, at an
// end) and the entities &gt; and &lt; around router prompts and command
// syntax; the rest is markup a page may hold, and text that only looks like
// markup.
TEST(SpokenText, MarkupBecomesTheTextThePageShows)
{
    struct markup_case {
        const char* markup;
        const char* text;
    };
    const markup_case cases[] = {
        // The banks' own.
        {"The crontab of user root holds this line:<br>30 2 * * 1-5 /usr/local/bin/backup.sh<br>When does "
         "the script run?",
         "The crontab of user root holds this line: 30 2 * * 1-5 /usr/local/bin/backup.sh When does the "
         "script run?"},
        {"its console showed the lines below:<br><br>--- System Configuration Dialog ---<br><br>Would you",
         "its console showed the lines below: --- System Configuration Dialog --- Would you"},
        {"At the Router&gt; prompt, which command", "At the Router> prompt, which command"},
        {"exhibit:<br>!<br><br>Router&gt;enable<br>Router#", "exhibit: ! Router>enable Router#"},
        {"Router(config)#clock set 10:30:00 ?<br>  &lt;1-31&gt;  Day of the month",
         "Router(config)#clock set 10:30:00 ? <1-31> Day of the month"},
        {"Which command?<br>", "Which command?"},
        {"<br>Which command?", "Which command?"},
        {"Which\r\n\tcommand?", "Which command?"},
        // Other markup: a tag that breaks the line a blank, the others
        // nothing; entities by name and number, each read once.
        {"Which is <b>not</b> a <I>link-state</I> protocol?", "Which is not a link-state protocol?"},
        {"line one<BR/>line two<br />line three</p><p>four", "line one line two line three four"},
        {"<p align=center>Exhibit</p><hr><table><tr><td>A</td><td>B</td></tr></table>", "Exhibit A B"},
        {"a <!-- note --> b <span class=\"x\">c</span>", "a b c"},
        {"&quot;show run&quot; &amp;&amp; &apos;x&apos;", "\"show run\" && 'x'"},
        {"&#62; &#x3C; &#X3e; &#8364;", "> < > \u20ac"},
        {"&amp;lt;br&amp;gt;", "&lt;br&gt;"},
        {"&lt;br&gt; is shown", "<br> is shown"},
        {"two&nbsp;&nbsp;blanks", "two  blanks"},
        // No markup: stays as it is.
        {"AT&T and R&D; a < b > c; 5<6", "AT&T and R&D; a < b > c; 5<6"},
        {"&bogus; &#; &#x; &#-5; &#0; &#55296; &#1114112; &#12a;",
         "&bogus; &#; &#x; &#-5; &#0; &#55296; &#1114112; &#12a;"},
        {"an open <b tag", "an open <b tag"},
        {"   ", ""},
        {"", ""},
    };
    for (const markup_case& c : cases)
        EXPECT_EQ(text_of_markup(QString::fromUtf8(c.markup)), QString::fromUtf8(c.text)) << c.markup;
}

// The lines of markup, as a screen reader says them a sentence each: a line
// end where a tag breaks the line, one for a run of them and of the blanks
// beside them, none at either end; blanks and line ends of the source one
// blank.
TEST(SpokenText, MarkupBecomesTheLinesThePageShows)
{
    struct markup_case {
        const char* markup;
        const char* lines;
    };
    const markup_case cases[] = {
        {"holds this line:<br>30 2 * * 1-5 /usr/local/bin/backup.sh<br>When does the script run?",
         "holds this line:\n30 2 * * 1-5 /usr/local/bin/backup.sh\nWhen does the script run?"},
        {"below: <br><br> --- Dialog ---<br>\r\n<p>Would you", "below:\n--- Dialog ---\nWould you"},
        {"<br>Router&gt;enable\r\n  Router#<br>", "Router>enable Router#"},
    };
    for (const markup_case& c : cases)
        EXPECT_EQ(lines_of_markup(QString::fromUtf8(c.markup)), QString::fromUtf8(c.lines)) << c.markup;
}

}  // namespace
