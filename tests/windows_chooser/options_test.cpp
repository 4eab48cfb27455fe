// The chooser's options: what its Load reads from the settings store, what
// Save Settings writes (the exact texts), the two presets, and stored values
// that are damaged.

#include "chooser_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <optional>

namespace tamsel::testing {
namespace {

using ui::answer;

class chooser_options : public chooser_test {};

TEST_F(chooser_options, nothing_saved_keeps_the_design_values)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->current_options(), tamsel::pick_a_quiz::advanced_options{});
    EXPECT_EQ(w->txtstudentname->text(), u"STUDENT");
    EXPECT_EQ(quiz_run.radio_for_single, -1);  // "radio" missing: radio buttons on
    EXPECT_EQ(w->howmanyq->text(), u"62");
    EXPECT_EQ(w->howmany->text(), u"248");
    EXPECT_EQ(questions_available, 248);
    EXPECT_TRUE(w->timeamount->isHidden());
    EXPECT_FALSE(w->chkEmbed->isHidden());  // shown while nothing is saved
    EXPECT_EQ(w->Command1->text(), u"&Start Quiz -A-");
    EXPECT_EQ(w->windowTitle(), u"Start the QUIZ");
    EXPECT_EQ(w->SSTab1->count(), 4);
    EXPECT_EQ(w->SSTab1->tabText(3), u"Tamsel Study Saver");
    EXPECT_TRUE(w->SSTab1->isTabVisible(ui::pick_a_quiz::kCategoriesTab));
}

TEST_F(chooser_options, load_resets_the_run_time_fields_and_reloads_the_bank)
{
    question_table[7].typed_answer = QStringLiteral("old");
    question_table[7].answer_state = kStateWrong;
    question_table[7].answer_order_fixed = 1;
    question_table[7].selections[2] = 1;
    question_table[1].question_text = QStringLiteral("changed");
    ASSERT_NE(load(), nullptr);
    EXPECT_TRUE(question_table[7].typed_answer.isEmpty());
    EXPECT_EQ(question_table[7].answer_state, kStateReset);
    EXPECT_EQ(question_table[7].answer_order_fixed, 0);
    EXPECT_EQ(question_table[7].selections[2], 0);
    EXPECT_NE(question_table[1].question_text, u"changed");
    EXPECT_EQ(test_header.test_id, u"70123");
    EXPECT_EQ(quiz_run.quiz_stride, 4);
}

TEST_F(chooser_options, save_settings_writes_the_exact_texts_and_they_read_back)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    tamsel::pick_a_quiz::advanced_options o;
    o.timed_quiz = true;
    o.minutes_text = QStringLiteral("45");
    o.answer_when_wrong = false;
    o.answer_when_right = true;
    o.random_questions = true;
    o.random_answers = false;
    o.live_scoring = false;
    o.back_button = false;
    o.show_answer_count = false;
    o.embed_media_player = true;
    o.show_category_names = false;
    o.radio_buttons = true;
    w->show_options(o);
    prompts.then_answer(answer::ok, QStringLiteral("User Settings have been saved."));
    w->savesettings->click();

    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("savesettings"), QStringLiteral("saved")},
        {QStringLiteral("answerwhenwrong"), QStringLiteral(" 0")},
        {QStringLiteral("answerwhenright"), QStringLiteral(" 1")},
        {QStringLiteral("timedtest"), QStringLiteral(" 1")},
        {QStringLiteral("timedminutes"), QStringLiteral(" 45")},
        {QStringLiteral("randomanswers1"), QStringLiteral(" 0")},
        {QStringLiteral("randomquestions1"), QStringLiteral(" 1")},
        {QStringLiteral("scoregraph1"), QStringLiteral(" 0")},
        {QStringLiteral("backb"), QStringLiteral(" 0")},
        {QStringLiteral("show#answers"), QStringLiteral(" 0")},
        {QStringLiteral("radio"), QStringLiteral(" 1")},
        {QStringLiteral("EmbedWM"), QStringLiteral("1")},
        {QStringLiteral("showcatnames"), QStringLiteral("0")},
        {QStringLiteral("savedfont"), QStringLiteral("12")},
    };
    for (const auto& [key, text] : expected) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(stored(key), text);
    }
    EXPECT_EQ(settings.font_size, 12);

    // The next opening shows them again. The bank has no tutor clips, so
    // chkEmbed is hidden and left as designed.
    w = reload();
    ASSERT_NE(w, nullptr);
    tamsel::pick_a_quiz::advanced_options back = o;
    back.embed_media_player = false;
    EXPECT_EQ(w->current_options(), back);
    EXPECT_TRUE(w->chkEmbed->isHidden());
    EXPECT_FALSE(w->timeamount->isHidden());
    EXPECT_EQ(quiz_run.show_answer_when_right, 1);
    EXPECT_EQ(quiz_run.show_answer_when_wrong, 0);
    EXPECT_EQ(settings.embed_media_player, 1);
    EXPECT_EQ(settings.show_category_names, 0);
}

TEST_F(chooser_options, a_minutes_box_that_is_no_number_is_not_written_the_rest_is)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    put(QStringLiteral("timedminutes"), QStringLiteral(" 20"));
    w->timeamount->setText(QStringLiteral("ten"));
    prompts.then_answer(answer::ok, QStringLiteral("User Settings have been saved."));
    w->savesettings_Click();
    EXPECT_EQ(stored(QStringLiteral("timedminutes")), u" 20");
    EXPECT_EQ(stored(QStringLiteral("savesettings")), u"saved");
    EXPECT_EQ(stored(QStringLiteral("showcatnames")), u"1");
}

struct font_case {
    const char* name;
    QString stored;
    QString written;
    int16 font_size;
};
void PrintTo(const font_case& c, std::ostream* os)
{
    *os << c.name;
}


class saved_font : public chooser_test, public ::testing::WithParamInterface<font_case> {};

TEST_P(saved_font, is_written_back_as_a_usable_size)
{
    const font_case& c = GetParam();
    put(QStringLiteral("savedfont"), c.stored);
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::ok);
    w->cmdSaveSet->click();
    EXPECT_EQ(stored(QStringLiteral("savedfont")), c.written);
    EXPECT_EQ(settings.font_size, c.font_size);
}

INSTANTIATE_TEST_SUITE_P(, saved_font,
                         ::testing::Values(font_case{"sixteen_kept", QStringLiteral("16"), QStringLiteral("16"), 16},
                                           font_case{"letters", QStringLiteral("big"), QStringLiteral("12"), 12},
                                           font_case{"zero", QStringLiteral("0"), QStringLiteral("12"), 12},
                                           font_case{"negative", QStringLiteral("-4"), QStringLiteral("12"), 12},
                                           font_case{"beyond_16_bits", QStringLiteral("99999"),
                                                     QStringLiteral("32767"), 32767}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(chooser_options, damaged_stored_values_keep_their_defaults)
{
    put(QStringLiteral("savesettings"), QStringLiteral("saved"));
    put(QStringLiteral("timedtest"), QStringLiteral("yes"));           // no number: design (unticked)
    put(QStringLiteral("timedminutes"), QStringLiteral("1e9"));        // beyond 16 bits: bounded
    put(QStringLiteral("answerwhenwrong"), QStringLiteral("2"));       // no check value: design (ticked)
    put(QStringLiteral("answerwhenright"), QStringLiteral(" 1"));      // Str form reads
    put(QStringLiteral("randomquestions1"), QStringLiteral("1x"));     // not wholly a number
    put(QStringLiteral("show#answers"), QStringLiteral("<b>"));
    put(QStringLiteral("EmbedWM"), QStringLiteral("70000"));
    put(QStringLiteral("showcatnames"), QStringLiteral("many"));
    put(QStringLiteral("radio"), QStringLiteral("0"));
    put(QStringLiteral("studentname"), QStringLiteral("<i>../../ROOT</i>"));
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->timeron->isChecked());
    EXPECT_EQ(w->timeamount->text(), u"32767");
    EXPECT_TRUE(w->answer_when_wrong->isChecked());
    EXPECT_TRUE(w->answer_when_right->isChecked());
    EXPECT_FALSE(w->random_questions->isChecked());
    EXPECT_TRUE(w->showhowmanyanswers->isChecked());
    EXPECT_FALSE(w->chkRadio->isChecked());
    EXPECT_EQ(quiz_run.radio_for_single, 0);
    EXPECT_EQ(quiz_run.show_answer_when_wrong, 2);
    EXPECT_EQ(quiz_run.show_answer_count, 0);   // the key's default
    EXPECT_EQ(settings.embed_media_player, 32767);
    EXPECT_EQ(settings.show_category_names, 1);  // the key's default
    EXPECT_TRUE(w->chkCatNames->isChecked());
    // The name box shows the stored text as plain text; a start cleans it.
    EXPECT_EQ(w->txtstudentname->text(), u"<i>../../ROOT</i>");
}

struct preset_case {
    const char* name;
    QPushButton* ui::pick_a_quiz::*button;
    QString minutes;
    bool timed;
    bool wrong;
    bool live_and_back;
    QString message;
    QString title;
};
void PrintTo(const preset_case& c, std::ostream* os)
{
    *os << c.name;
}


class chooser_presets : public chooser_test, public ::testing::WithParamInterface<preset_case> {};

TEST_P(chooser_presets, set_their_options_and_save_nothing)
{
    const preset_case& c = GetParam();
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    // Options that the presets leave alone keep what the user chose.
    w->answer_when_right->setChecked(true);
    w->showhowmanyanswers->setChecked(false);
    w->chkRadio->setChecked(false);
    w->random_questions->setChecked(false);
    w->timeron->setChecked(!c.timed);
    w->timeron_Click();
    prompts.then_answer(answer::ok, c.message);
    (w->*c.button)->click();
    const tamsel::pick_a_quiz::advanced_options o = w->current_options();
    EXPECT_EQ(o.minutes_text, c.minutes);
    EXPECT_EQ(o.timed_quiz, c.timed);
    EXPECT_EQ(w->timeamount->isHidden(), !c.timed);
    EXPECT_EQ(o.answer_when_wrong, c.wrong);
    EXPECT_FALSE(o.answer_when_right);
    EXPECT_TRUE(o.random_questions);
    EXPECT_TRUE(o.random_answers);
    EXPECT_EQ(o.live_scoring, c.live_and_back);
    EXPECT_EQ(o.back_button, c.live_and_back);
    EXPECT_FALSE(o.show_answer_count);
    EXPECT_FALSE(o.radio_buttons);
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].title, c.title);
    EXPECT_EQ(stored(QStringLiteral("savesettings")), u"<missing>");
}

INSTANTIATE_TEST_SUITE_P(
    , chooser_presets,
    ::testing::Values(preset_case{"learning", &ui::pick_a_quiz::restore_defaults, QStringLiteral("30"), false, true,
                                  true, QStringLiteral("User Settings have been changed to enhance learning."),
                                  QStringLiteral("User Settings")},
                      preset_case{"simulator", &ui::pick_a_quiz::Command2, QStringLiteral("60"), true, false, false,
                                  QStringLiteral("User Settings have been changed to simulate the actual exam."),
                                  QStringLiteral("Tamsel Practice Zedud")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(chooser_options, simulator_mode_saved_shows_sixty_timed_minutes_at_the_next_load)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::ok).then_answer(answer::ok, QStringLiteral("User Settings have been saved."));
    w->Command2_Click();
    w->savesettings_Click();
    EXPECT_EQ(stored(QStringLiteral("timedtest")), u" 1");
    EXPECT_EQ(stored(QStringLiteral("timedminutes")), u" 60");
    w = reload();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->timeron->isChecked());
    EXPECT_EQ(w->timeamount->text(), u"60");
    EXPECT_FALSE(w->timeamount->isHidden());
}

TEST_F(chooser_options, minutes_spinner_and_radio_box_act_at_once)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    w->VScroll1->setValue(169);  // the upper arrow
    EXPECT_EQ(w->timeamount->text(), u"31");
    w->VScroll1->setValue(0);
    EXPECT_EQ(w->timeamount->text(), u"200");
    w->chkRadio->click();
    EXPECT_EQ(quiz_run.radio_for_single, 0);
    w->chkRadio->click();
    EXPECT_EQ(quiz_run.radio_for_single, -1);
}

// Alt and a quiz's letter checks that quiz before the keyboard reaches its
// option: a screen reader says the option as the keyboard comes, and so
// said "not selected" of the quiz just chosen. A choice by the keyboard is
// what a click makes it.
TEST_F(chooser_options, alt_and_a_quiz_letter_checks_the_quiz_before_the_keyboard_comes)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    windows.show(QStringLiteral("pick_a_quiz"));
    w->window()->activateWindow();
    w->Command1->setFocus();
    ASSERT_TRUE(process_events_until([&] { return keyboard_owner() == w->Command1; }, 5000));

    QRadioButton* quiz_c = w->which_quiz[2];
    std::optional<bool> checked_as_the_keyboard_came;
    QObject::connect(qApp, &QApplication::focusChanged, quiz_c, [&](QWidget*, QWidget* now) {
        if (now == quiz_c && !checked_as_the_keyboard_came)
            checked_as_the_keyboard_came = quiz_c->isChecked();
    });
    ASSERT_TRUE(press_key(Qt::Key_C, Qt::AltModifier));
    EXPECT_TRUE(process_events_until([&] { return quiz_c->isChecked(); }, 2000));
    EXPECT_EQ(keyboard_owner(), quiz_c);
    EXPECT_EQ(checked_as_the_keyboard_came, std::optional<bool>(true));
    EXPECT_EQ(w->Command1->text(), u"Start Quiz -C-");
}

TEST_F(chooser_options, every_input_and_list_has_a_name_for_screen_readers)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(unnamed_controls(w), QStringList());
}

// A box whose caption says little alone is named with the heading above it;
// its caption on screen, with its Alt letter, stays.
TEST_F(chooser_options, option_boxes_are_named_with_their_headings)
{
    ui::pick_a_quiz* w = load();
    ASSERT_NE(w, nullptr);
    struct named_box {
        QCheckBox* box;
        const char* caption;
        const char* name;
    };
    const named_box boxes[] = {
        {w->answer_when_wrong, "&Wrong", "Show Correct Answers When I'm: Wrong"},
        {w->answer_when_right, "&Right", "Show Correct Answers When I'm: Right"},
        {w->random_questions, "Q&uestions", "Randomization Options: Questions"},
        {w->random_answers, "A&nswers", "Randomization Options: Answers"},
        {w->chkRadio, "Yes", "Use Radio Buttons for Single Answer Questions: Yes"},
    };
    for (const named_box& b : boxes) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.box->text(), QString::fromLatin1(b.caption));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b.box)->text(QAccessible::Name), QString::fromLatin1(b.name));
    }
}

}  // namespace
}  // namespace tamsel::testing
