// The balloon tooltip object: defaults, when a title reaches a live tip,
// Create and Destroy.

#include "startup/ctooltip.h"
#include "window_fixture.h"

using namespace tamsel;

namespace {

TEST(CTooltipObject, StartsWithItsDefaults)
{
    CTooltip tip;
    EXPECT_EQ(tip.DelayTime(), 500);
    EXPECT_EQ(tip.VisibleTime(), 5000);
    EXPECT_EQ(tip.Style(), 0);
    EXPECT_EQ(tip.Centered(), 0);
    EXPECT_EQ(tip.Icon(), 0);
    EXPECT_EQ(tip.ForeColor(), 0);
    EXPECT_EQ(tip.BackColor(), 0);
    EXPECT_TRUE(tip.Title().isEmpty());
    EXPECT_TRUE(tip.TipText().isEmpty());
    EXPECT_EQ(tip.tip_window(), nullptr);
    tip.set_Title(QStringLiteral("Author Biography"));
    tip.set_TipText(QStringLiteral("Another text"));
    EXPECT_EQ(tip.Title(), QStringLiteral("Author Biography"));
}

TEST(CTooltipObject, CreateTakesStyleCentringAndTimes)
{
    tamsel::testing::test_application();
    QWidget parent;
    struct row {
        std::int32_t style;
        std::int16_t centered;
        bool balloon;
        bool centred;
    };
    for (const row& r : {row{1, 0, true, false}, row{0, -1, false, true}}) {
        CTooltip tip;
        tip.set_Style(r.style);
        tip.set_Centered(r.centered);
        tip.set_DelayTime(10);
        tip.Create(&parent);
        ASSERT_NE(tip.tip_window(), nullptr);
        EXPECT_EQ(tip.tip_window()->balloon(), r.balloon);
        EXPECT_EQ(tip.tip_window()->centered(), r.centred);
        EXPECT_EQ(tip.tip_window()->delay_ms(), 10);
        EXPECT_EQ(tip.tip_window()->visible_ms(), 5000);
    }
}

TEST(CTooltipObject, ATitleReachesALiveTipOnlyWithAnIcon)
{
    tamsel::testing::test_application();
    QWidget parent;
    CTooltip tip;
    tip.set_TipText(QStringLiteral("bio"));
    tip.Create(&parent);
    tip.set_Title(QStringLiteral("Author Biography"));
    EXPECT_TRUE(tip.tip_window()->shown_title().isEmpty());
    // The next Create shows the title, without an icon.
    tip.Create(&parent);
    EXPECT_EQ(tip.tip_window()->shown_title(), QStringLiteral("Author Biography"));
    EXPECT_EQ(tip.tip_window()->shown_icon(), 0);
    tip.set_Icon(1);
    tip.set_Title(QStringLiteral("Changed"));
    EXPECT_EQ(tip.tip_window()->shown_title(), QStringLiteral("Changed"));
    EXPECT_EQ(tip.tip_window()->shown_icon(), 1);
    tip.set_TipText(QStringLiteral("new\r\ntext"));
    EXPECT_EQ(tip.tip_window()->shown_text(), QStringLiteral("new\ntext"));
}

TEST(CTooltipObject, DestroyTwiceOrWithoutATipDoesNothing)
{
    tamsel::testing::test_application();
    CTooltip never;
    never.Destroy();
    never.Destroy();
    QWidget parent;
    CTooltip tip;
    tip.set_DelayTime(1);
    tip.Create(&parent);
    tip.Destroy();
    EXPECT_EQ(tip.tip_window(), nullptr);
    tip.Destroy();
    // Properties outlive the tip and serve the next Create.
    EXPECT_EQ(tip.DelayTime(), 1);
    tip.Create(&parent);
    EXPECT_NE(tip.tip_window(), nullptr);
}

}  // namespace
