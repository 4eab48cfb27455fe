// The chooser's number texts and the version reading, without a window.

#include "chooser/chooser_settings.h"
#include "chooser/upgrade_verdict.h"

#include <gtest/gtest.h>

namespace tamsel::testing {
namespace {

namespace core = tamsel::pick_a_quiz;

TEST(chooser_texts, standard_form_writes_one_leading_blank_and_only_needed_decimals)
{
    const std::vector<std::pair<double, QString>> cases{
        {30, QStringLiteral(" 30")}, {0, QStringLiteral(" 0")},     {-2, QStringLiteral("-2")},
        {0.5, QStringLiteral(" .5")}, {-0.25, QStringLiteral("-.25")}, {12.75, QStringLiteral(" 12.75")}};
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(core::standard_form(value), text);
    }
}

TEST(chooser_texts, stored_numbers_are_read_whole_and_bounded)
{
    const std::vector<std::pair<QString, std::optional<int16>>> cases{
        {QStringLiteral(" 1"), 1},       {QStringLiteral("30"), 30},         {QStringLiteral("2.5"), 2},
        {QStringLiteral("3.5"), 4},      {QStringLiteral("-7"), -7},         {QStringLiteral("99999"), 32767},
        {QStringLiteral("-1e9"), -32768}, {QString(), std::nullopt},          {QStringLiteral("12abc"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt}, {QStringLiteral("inf"), std::nullopt}, {QStringLiteral("nan"), std::nullopt}};
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(core::stored_number(text), value);
    }
    EXPECT_EQ(core::stored_check(QStringLiteral(" 0")), false);
    EXPECT_EQ(core::stored_check(QStringLiteral("1")), true);
    EXPECT_EQ(core::stored_check(QStringLiteral("-1")), std::nullopt);
}

TEST(chooser_texts, the_version_is_the_last_line_with_text)
{
    const std::vector<std::pair<QByteArray, std::optional<double>>> cases{
        {"\"5.67\"\r\n", 5.67},
        {"\"5.67\r\n\"\r\n", 5.67},  // a downloaded line end inside the quoted item
        {"4.0\n5.1\n\n", 5.1},
        {"\"\"\r\n", std::nullopt},
        {"<html>\r\n</html>", std::nullopt},
        {"5.67 beta", std::nullopt},
    };
    for (const auto& [text, version] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(core::version_in(text), version);
    }
    EXPECT_EQ(core::judge_upgrade(5.67, QStringLiteral("5.67")), core::upgrade_verdict::up_to_date);
    EXPECT_EQ(core::judge_upgrade(5.68, QStringLiteral("5.67")), core::upgrade_verdict::update_available);
    EXPECT_EQ(core::judge_upgrade(10.0, QStringLiteral("9.5")), core::upgrade_verdict::update_available);
    EXPECT_EQ(core::judge_upgrade(std::nullopt, QStringLiteral("5.67")), core::upgrade_verdict::no_connection);
}

}  // namespace
}  // namespace tamsel::testing
