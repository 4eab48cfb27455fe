#pragma once
// The window "Security": the flash cards, or the study saver when the
// program was started with a command line beginning "aaaa"
// (program.study_saver_mode 1). It is a top-level window without a frame
// and outside the task bar.
//
// Flash cards: every question of the bank once, in a shuffled order; one
// button turns a card to its answer and brings the next one. Exit goes back
// to the welcome window; after the last card the test chooser comes back.
//
// Study saver: the whole screen, on top, no mouse cursor. A 1000 ms
// timeline puts each question up black on black, fades it in, shows the
// answers, marks the correct ones green and fades everything out; a logo
// box with the test name scrolls along the bottom every 20 ms. Any key or a
// real mouse move ends the whole program.

#include "platform/app_context.h"
#include "platform/random_source.h"
#include "study/security_core.h"

#include <QPixmap>
#include <array>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tamsel::Security {

// Makes the window known to the registry as "Security" (top-level).
void register_window(ui::app_context& context);

// The chooser's "Flash Cards": shows the window (in flash-card mode unless
// the program runs as study saver). nullptr when it could not be opened
// (the program is ending).
ui::managed_window* open_flash_cards(ui::app_context& context);

// The logo box of the saver: it takes the keys, since the scroll puts the
// focus on it.
class logo_box;

class sec_form final : public ui::managed_window {
    Q_OBJECT
public:
    explicit sec_form(ui::app_context& context, random_source& random = program_random());
    ~sec_form() override;

    void form_load() override;
    void form_activate() override;
    bool form_query_unload(ui::unload_mode mode) override;
    void form_unload() override;

    bool saver_mode() const { return saver_mode_; }

    // Flash cards.
    void show_quest();
    void show_answer();
    void cmd_main_Click();
    void cmd_next_Click();
    void Command3_Click();
    // The card text as the card shows it (CR LF line ends).
    const QString& card_text() const { return text1_; }
    const card_deck& deck() const { return deck_; }

    // Study saver.
    void FadeTimer_Timer();
    void scrolllogo_Timer();
    void Picture1_KeyDown();
    // Position in twips, relative to the stage.
    void Frame1_MouseMove(int x, int y);
    void show_saver_question();
    void show_saver_answers();
    void size_answer_fonts();
    void stack_answer_labels();
    void fade_in();
    void fade_out();
    void highlight_correct_answers();
    // Nothing calls these two: fade out and stop the timeline; one step of
    // an older timeline that only changed texts.
    void stop_saver();
    void text_saver_step();

    int16 screen_class() const { return screen_class_; }
    int16 saver_entry() const { return saver_entry_; }
    int saver_second() const { return timeline_ ? timeline_->second() : 0; }
    int logo_left() const { return logo_left_; }
    // The cursor's display counter: hidden while below 0.
    int cursor_counter() const { return cursor_counter_; }

    // Controls.
    QLabel* Label2;            // "Flash Cards"
    QPlainTextEdit* Text1;     // the card text
    QPushButton* cmd_main;     // turns the card
    QPushButton* cmd_next;     // "Next", hidden
    QPushButton* Command3;     // "Exit"
    QWidget* Frame1;           // the saver's stage
    QLabel* lblQuestnum;
    QLabel* lblQuestion;
    std::array<QLabel*, kAnswerSlots + 1> lblAnswer{};  // 1..6
    QWidget* Picture1;         // the logo box (takes the keys)
    QLabel* Label1;            // "Showing Questions From:"
    QLabel* lblTestinfo;
    QLabel* Label3;            // credit line
    QLabel* Image1;            // partner logo
    QLabel* Image2;            // partner picture
    QTimer* FadeTimer;
    QTimer* scrolllogo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load_flash_cards();
    void load_study_saver();
    void cards_completed();
    void set_card_text(const QString& text);
    void end_saver(bool show_cursor_first);
    void layout_stage();
    void place_answer_labels();
    void show_cursor();
    void hide_cursor();
    QSize screen_size() const;
    QSize screen_twips() const;
    int question_entry() const;

    ui::app_context& context_;
    random_source& random_;
    bool saver_mode_ = false;
    bool ending_ = false;
    int cursor_counter_ = 0;
    int16 screen_class_ = 0;

    card_deck deck_;
    QString text1_;

    saver_settings saver_settings_;
    std::optional<saver_timeline> timeline_;
    std::optional<saver_order> order_;
    int16 saver_entry_ = 1;
    std::array<QString, kAnswerSlots + 1> answer_prefixes_;
    mouse_watch mouse_;
    int logo_left_ = 0;  // twips
    int logo_top_ = 0;
    int questnum_width_ = 0;  // twips
};

}  // namespace tamsel::Security
