#include "model/run_state.h"
#include "startup/module1_core.h"
#include "support/test_support.h"

using namespace tamsel;

namespace {

class Module1Core : public tamsel::testing::shared_state_test {};

TEST_F(Module1Core, TwoPartTestIdsCompareExactly)
{
    for (const char* id : {"50011", "50012", "50013", "56911"})
        EXPECT_TRUE(Module1::is_two_part_exam(QString::fromUtf8(id))) << id;
    for (const char* id : {"5001", " 50011", "70123", ""})
        EXPECT_FALSE(Module1::is_two_part_exam(QString::fromUtf8(id))) << id;
}

TEST_F(Module1Core, TwoPartQuestionIndexesTheSubExamList)
{
    test_header.test_id = QStringLiteral("50011");
    quiz_run.quiz_start = 2;
    quiz_run.quiz_stride = 4;
    quiz_run.ask_order[3] = 2;  // index 2 + (2 - 1) * 4 = 6
    quiz_run.intro_list[6] = 41;
    quiz_run.icnd_list[6] = 97;
    settings.chosen_sub_exam = QStringLiteral("intro");
    EXPECT_EQ(Module1::two_part_question(3), std::optional<int16>(41));
    settings.chosen_sub_exam = QStringLiteral("icnd");
    EXPECT_EQ(Module1::two_part_question(3), std::optional<int16>(97));
    settings.chosen_sub_exam = QStringLiteral("combo");
    EXPECT_EQ(Module1::two_part_question(3), std::nullopt);
    settings.chosen_sub_exam = QStringLiteral("intro");
    category_table.category_mode = -1;
    EXPECT_EQ(Module1::two_part_question(3), std::nullopt);
    category_table.category_mode = 0;
    test_header.test_id = QStringLiteral("70123");
    EXPECT_EQ(Module1::two_part_question(3), std::nullopt);
}

TEST_F(Module1Core, PageBlocks)
{
    EXPECT_EQ(Module1::media_player_html(QString()).size(), 187);
    const QString block = Module1::media_player_html(QStringLiteral("clip.wmv"));
    EXPECT_EQ(block.size(), 187 + 8);
    EXPECT_TRUE(block.contains(
        QStringLiteral(R"(<object classid="clsid:22D6F312-B0F6-11D0-94AB-0080C74C7E95" id="MediaPlayer1">)")));
    EXPECT_TRUE(block.contains(QStringLiteral(R"(  <param name="Filename" value="clip.wmv">)" "\r\n")));

    const QString guard = Module1::page_guard_script();
    EXPECT_TRUE(guard.startsWith(QStringLiteral("<script language=JavaScript>\r\n")));
    EXPECT_TRUE(guard.endsWith(QStringLiteral("</script>\r\n\r\n")));
    EXPECT_TRUE(guard.contains(QStringLiteral("document.oncontextmenu=new Function('return false')")));
    EXPECT_TRUE(guard.contains(QStringLiteral("document.onselectstart=new Function ('return false')")));
    EXPECT_TRUE(guard.contains(QStringLiteral("window.onerror = ErrHandler")));
    EXPECT_FALSE(guard.contains(QStringLiteral("alert(")));

    EXPECT_EQ(Module1::play_media_command(QStringLiteral("x")), QStringLiteral("play x  "));
}

}  // namespace
