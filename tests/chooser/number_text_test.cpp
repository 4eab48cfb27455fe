/*
 * Tests the three number conversions of number_text against tables of texts: leading_value reads
 * what number it can from the start, to_int16 accepts only a whole text that is a number within
 * int16, and standard_form puts a blank where a minus sign would go.
 */
#include "startup/number_text.h"
#include "support/test_support.h"

using namespace tamsel;
using namespace tamsel::number_text;

namespace {

TEST(NumberText, LeadingValueReadsTheNumberAtTheStart)
{
    // Blanks between digits are skipped ("1 2 3" gives 123), a comma ends the number (" 1, 17"
    // gives 1), and an exponent with no digits is dropped ("1e" gives 1).
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {" 17", 17},   {"1 2 3", 123}, {"12abc", 12}, {"abc", 0},  {"", 0},    {"-3", -3},
        {"2.5", 2.5},  {".5", 0.5},    {"1e2", 100},  {"1e", 1},   {"+", 0},   {" 1, 17", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(leading_value(QString::fromLatin1(c.text)), c.value);
    }
}

TEST(NumberText, WholeTextToInt16KeepsNothingThatIsNotANumber)
{
    const struct {
        const char* text;
        std::optional<int16> value;
    } cases[] = {
        {"57", 57},          {" 7 ", 7},         {"2.5", 2},           {"3.5", 4},
        {"-5", -5},          {"32767", 32767},   {"32768", std::nullopt}, {"-32769", std::nullopt},
        {"", std::nullopt},  {"   ", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(to_int16(QString::fromLatin1(c.text)), c.value);
    }
}

TEST(NumberText, StandardFormHasOneLeadingBlankForNonNegativeNumbers)
{
    EXPECT_EQ(standard_form(5), QStringLiteral(" 5"));
    EXPECT_EQ(standard_form(0), QStringLiteral(" 0"));
    EXPECT_EQ(standard_form(-5), QStringLiteral("-5"));
}

}  // namespace
