// The study-saver tab, the tip of the day, the partner looks, flash cards
// and the chooser's close paths.

#include "chooser_fixture.h"
#include "chooser/tip_of_the_day.h"
#include "chooser/tips_file.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

namespace tamsel::testing {
namespace {

using ui::answer;

class chooser_saver : public chooser_test {};

void press_arrow(QScrollBar* spinner, bool up)
{
    spinner->setValue(up ? spinner->value() - 1 : spinner->value() + 1);
}

TEST_F(chooser_saver, spinners_step_and_save_configuration_writes_the_three_values)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Frame1->title(), u"50+ Questions per Quiz");
    for (int i = 0; i < 5; ++i)
        press_arrow(w->VScroll4, false);
    EXPECT_EQ(w->lbldisplayans->text(), u"1");
    for (int i = 0; i < 4; ++i)
        press_arrow(w->VScroll4, true);
    EXPECT_EQ(w->lbldisplayans->text(), u"5");
    for (int i = 0; i < 3; ++i)
        press_arrow(w->VScroll3, true);
    EXPECT_EQ(w->lbldisplaycorr->text(), u"9");
    w->chkRandom->setChecked(true);
    w->cmdok->click();
    const QString app = QStringLiteral("tamsel_study_saver");
    const QString section = QStringLiteral("settings");
    EXPECT_EQ(stored(QStringLiteral("aspeed"), app, section), u"5");
    EXPECT_EQ(stored(QStringLiteral("cspeed"), app, section), u"9");
    EXPECT_EQ(stored(QStringLiteral("RandQuestions"), app, section), u"1");

    // The next opening starts at 3, 6 and an unticked box again.
    w = reload();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lbldisplayans->text(), u"3");
    EXPECT_EQ(w->lbldisplaycorr->text(), u"6");
    EXPECT_FALSE(w->chkRandom->isChecked());
}

TEST_F(chooser_saver, set_as_default_stores_the_test_and_explains_instead_of_running_a_command)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::ok);
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w->Label12, &click);  // the title does what the button does
    const QString app = QStringLiteral("tamsel_study_saver");
    EXPECT_EQ(stored(QStringLiteral("which_test"), app, QStringLiteral("settings")), u"70123");
    const QString where = stored(QStringLiteral("where_test"), app, QStringLiteral("settings"));
    EXPECT_TRUE(where.startsWith(program_path()));
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_TRUE(prompts.prompts()[0].text.contains(QStringLiteral("aaaa70123")));
    EXPECT_TRUE(processes.starts().isEmpty());
}

class chooser_tips : public chooser_test {
protected:
    void write_tips(const QByteArray& text)
    {
        QDir().mkpath(program_path() + QStringLiteral("kv"));
        write_file(program_path() + QStringLiteral("kv/TipOfDay.txt"), text);
    }
};

TEST_F(chooser_tips, load_shows_the_next_tip_and_the_user_can_turn_them_off)
{
    write_tips("First tip.\n\n  Second tip.  \r\nThird tip.\n");
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    tamsel::pick_a_quiz::tip_of_the_day* tip = w->tip_dialog();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->tip_text->text(), u"First tip.");
    tip->next_tip->click();
    EXPECT_EQ(tip->tip_text->text(), u"Second tip.");
    tip->show_at_startup->setChecked(false);
    tip->ok->click();
    process_events_for(5);

    w = reload();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->tip_dialog(), nullptr);
    // The menu shows it all the same, with the tip after the last one seen.
    w->mnu_tip->trigger();
    ASSERT_NE(w->tip_dialog(), nullptr);
    EXPECT_EQ(w->tip_dialog()->tip_text->text(), u"Third tip.");
    w->tip_dialog()->next_tip->click();
    EXPECT_EQ(w->tip_dialog()->tip_text->text(), u"First tip.");
}

// The keyboard stays on Next Tip: the button is described by the tip it
// showed, which a screen reader says with the button.
TEST_F(chooser_tips, next_tip_is_described_by_the_tip_it_showed)
{
    write_tips("First tip.\nSecond tip.\n");
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    tamsel::pick_a_quiz::tip_of_the_day* tip = w->tip_dialog();
    ASSERT_NE(tip, nullptr);
    // Pressed while the keyboard is on OK (Alt+N): the keyboard goes to Next
    // Tip, and a screen reader says it with its description.
    tip->activateWindow();
    tip->ok->setFocus();
    ASSERT_TRUE(process_events_until([&] { return keyboard_owner() == tip->ok; }, 5000));
    for (const char* shown : {"Second tip.", "First tip.", "Second tip."}) {
        tip->next_tip->click();
        EXPECT_EQ(tip->tip_text->text(), QString::fromLatin1(shown));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(tip->next_tip)->text(QAccessible::Description),
                  QString::fromLatin1(shown));
        EXPECT_EQ(keyboard_owner(), tip->next_tip);
    }
    tip->ok->click();
    process_events_for(5);
}

TEST_F(chooser_tips, the_tip_dialog_has_names_for_screen_readers)
{
    write_tips("First tip.\n");
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->tip_dialog(), nullptr);
    EXPECT_EQ(unnamed_controls(w->tip_dialog()), QStringList());
    w->tip_dialog()->ok->click();
    process_events_for(5);
}

// The tip has the keyboard when it comes: Escape closes it, as Enter takes
// its OK; then the chooser has the keyboard again on the control that had it.
TEST_F(chooser_tips, escape_or_enter_close_the_tip_and_the_chooser_gets_the_keyboard_back)
{
    write_tips("First tip.\nSecond tip.\n");
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->tip_dialog(), nullptr);
    w->tip_dialog()->ok->click();
    ASSERT_TRUE(process_events_until([&] { return w->tip_dialog() == nullptr; }, 2000));
    windows.show(QStringLiteral("pick_a_quiz"));

    const struct {
        const char* name;
        Qt::Key key;
    } keys[] = {{"Escape", Qt::Key_Escape}, {"Enter", Qt::Key_Return}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        w->activateWindow();
        w->Command1->setFocus();
        ASSERT_TRUE(process_events_until([&] { return keyboard_owner() == w->Command1; }, 2000));
        w->mnu_tip->trigger();
        ASSERT_NE(w->tip_dialog(), nullptr);
        const QWidget* ok = w->tip_dialog()->ok;
        ASSERT_TRUE(process_events_until([&] { return keyboard_owner() == ok; }, 2000));
        ASSERT_TRUE(press_key(k.key));
        EXPECT_TRUE(process_events_until([&] { return w->tip_dialog() == nullptr; }, 2000));
        EXPECT_TRUE(process_events_until([&] { return keyboard_owner() == w->Command1; }, 2000));
        EXPECT_EQ(QApplication::activeWindow(), w->window());
    }
}

TEST_F(chooser_tips, a_missing_tips_file_is_logged_at_load_and_explained_from_the_menu)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->tip_dialog(), nullptr);
    ASSERT_FALSE(log.appended().isEmpty());
    EXPECT_TRUE(log.appended().back().contains(QStringLiteral("TipOfTheDay()")));
    prompts.then_answer(answer::ok);
    w->mnu_tip_Click();
    EXPECT_EQ(w->tip_dialog(), nullptr);
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_TRUE(prompts.prompts()[0].text.contains(QStringLiteral("TipOfDay.txt")));
}

TEST_F(chooser_tips, the_shipped_tips_file_holds_tips)
{
    const tamsel::pick_a_quiz::tips_read shipped =
        tamsel::pick_a_quiz::read_tips(QStringLiteral(TAMSEL_SOURCE_DIR "/data/kv/TipOfDay.txt"));
    EXPECT_TRUE(shipped.problem.isEmpty()) << shipped.problem.toStdString();
    EXPECT_GE(shipped.tips.size(), 10);
}

class chooser_looks : public chooser_test {};

TEST_F(chooser_looks, merrow_and_vantry_rename_the_saver_tab)
{
    oem_info.partner_found = -1;
    oem_info.oem_code = QStringLiteral("mrw");
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->SSTab1->tabText(ui::pick_a_quiz::kSaverTab), u"Merrow Study Saver");
    EXPECT_TRUE(w->Tamsel_P_A_Q->isHidden());

    oem_info.oem_code = QStringLiteral("vantry");
    w = reload();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->SSTab1->tabText(ui::pick_a_quiz::kSaverTab), u"Vantry Study Saver");
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(235, 163, 83));
    EXPECT_FALSE(w->mnu_tip->isVisible());
    EXPECT_FALSE(w->mnu_email_history->isVisible());
}

class chooser_close : public chooser_test {};

TEST_F(chooser_close, close_box_asks_and_no_keeps_the_window)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::no, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_FALSE(windows.unload(QStringLiteral("pick_a_quiz"), ui::unload_mode::close_box));
    EXPECT_TRUE(windows.is_loaded(QStringLiteral("pick_a_quiz")));
    EXPECT_EQ(end_calls, 0);

    prompts.then_answer(answer::yes, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_TRUE(windows.unload(QStringLiteral("pick_a_quiz"), ui::unload_mode::close_box));
    EXPECT_EQ(settings.exit_requested, -1);
    EXPECT_EQ(end_calls, 1);
}

TEST_F(chooser_close, unloading_in_code_ends_nothing_and_exit_program_asks_first)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::no, QStringLiteral("Are you sure you want to exit the program?"));
    w->mnu_file_exit->trigger();
    EXPECT_EQ(prompts.prompts()[0].title, u"Exit Program?");
    EXPECT_EQ(end_calls, 0);
    EXPECT_TRUE(windows.unload(QStringLiteral("pick_a_quiz")));
    EXPECT_EQ(end_calls, 0);

    w = load();
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::yes);
    w->mnu_file_exit_Click();
    EXPECT_EQ(end_calls, 1);
}

TEST_F(chooser_close, flash_cards_without_their_window_keep_the_chooser)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::ok);
    w->cmd_flashcards->click();
    EXPECT_EQ(prompts.prompts()[0].title, u"Tamsel Flash Cards");
    EXPECT_TRUE(prompts.prompts()[0].text.startsWith(QStringLiteral("Flash Cards are an additional study tool")));
    EXPECT_TRUE(windows.is_loaded(QStringLiteral("pick_a_quiz")));
}

TEST_F(chooser_close, flash_cards_open_their_window_and_close_the_chooser)
{
    windows.add(QStringLiteral("Security"), ui::placement::top_level,
                [this] { return new ui::managed_window(windows); });
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::ok);
    w->cmd_flashcards_Click();
    EXPECT_TRUE(windows.is_shown(QStringLiteral("Security")));
    EXPECT_FALSE(windows.is_loaded(QStringLiteral("pick_a_quiz")));
    EXPECT_EQ(end_calls, 0);
}

}  // namespace
}  // namespace tamsel::testing
