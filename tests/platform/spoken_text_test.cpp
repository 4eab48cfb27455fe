#include "platform/spoken_text.h"

#include <gtest/gtest.h>

namespace {

using tamsel::ui::as_spoken;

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

}  // namespace
