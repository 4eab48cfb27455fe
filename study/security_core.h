#pragma once
// Flash cards and the study saver without a window: the card deck and its
// two sides, the saver's timeline, font tables and endings, and the values of
// the study-saver settings.

#include "model/question_record.h"
#include "platform/random_source.h"
#include "platform/settings_store.h"

#include <QString>
#include <array>

namespace tamsel::Security {

// "<br>" becomes CR LF, then "&gt;" ">", then "&lt;" "<"; nothing else.
QString html_to_text(const QString& text);

// 1 for 640 x 480, 2 for 800 x 600, 3 for a sum of sides above 1791
// (1024 x 768 and larger), else 0. Sizes in pixels, 0 when unknown.
int16 screen_class(int width_pixels, int height_pixels);

// "Question # " + lead(entry) + CR LF + the question text (markup kept).
QString question_side_text(int16 entry);
// What the answer side appends to the card text: the correct answers (every
// accepted answer of a fill-in question) with their letters, the line of
// correct letters and the explanation.
QString answer_side_text(int16 entry);

// The flash-card deck of one opening of the window.
struct card_deck {
    std::array<int16, kMaxQuestions + 1> card_order{};  // 1..2000
    int16 card_count = 0;
    int16 card_position = 1;
    int16 card_side = 1;  // 1 question showing, 0 answer showing
    int16 card_entry = 0;
};

// Order 1..2000, then cells 1..count shuffled with one draw per cell.
void shuffle_card_order(std::array<int16, kMaxQuestions + 1>& order, int16 count, random_source& random);

// A new deck over question_count cards in a shuffled order, showing the
// question side of the first card.
card_deck open_deck(random_source& random);

enum class turn_result { answer_shown, question_shown, cards_completed };

// The turn button: question side -> answer side (the position moves on) ->
// next question side, until the cards are used up. text is the card text; it
// comes back converted to plain text.
turn_result turn_card(card_deck& deck, QString& text);
QString show_card_question(card_deck& deck);
// The hidden "Next" button: the next card's question side, markup kept (no
// conversion), or cards_completed past the last card. The card side is left
// as it was.
turn_result skip_card(card_deck& deck, QString& text);

inline constexpr auto kCardsCompletedMessage = u"All flash cards completed";
inline constexpr auto kCardsCompletedTitle = u"Flash Cards Completed";

// The study saver's settings, read with their defaults. A stored value that
// is not a whole number keeps the default; values are bounded to what a
// 16-bit field holds.
struct saver_settings {
    int16 answer_delay = 3;
    int16 mark_delay = 6;
    int16 random_order = 0;
};
saver_settings read_saver_settings(const settings_store& store);

// What one second of the saver's timeline does.
struct timeline_step {
    bool advance = false;  // the next question is put up before the action
    enum class action { none, fade_in, show_answers, highlight, fade_out } what = action::none;
};

class saver_timeline {
public:
    explicit saver_timeline(const saver_settings& settings);
    // One tick of the 1000 ms timer.
    timeline_step tick();
    int cycle_length() const { return cycle_length_; }
    int second() const { return tick_; }

private:
    int answer_delay_;
    int mark_delay_;
    int cycle_length_;
    int tick_ = 0;
};

// The saver's order of entries: bank order with wrap-around, or the shuffled
// card order.
class saver_order {
public:
    saver_order(const saver_settings& settings, random_source& random);
    int16 entry() const { return entry_; }
    void advance();

private:
    bool random_;
    card_deck deck_;
    int16 position_ = 1;
    int16 entry_ = 1;
};

// Font size in points for a question or answer text of the given length
// measure, by screen class; 0 means keep the designed size.
int saver_font_size(int16 screen_class, int length_measure);
// The measure of a question: its length when above 50, else 0.
int question_measure(const QString& question_text);
// The measure of the answers: the greatest length above 50, else 0.
int answers_measure(int16 entry);
// "A. " + " " + plain text of the answer.
QString saver_answer_text(int slot, const QString& answer);
// The answer slots shown: 1 up to the slot before the first empty answer.
int saver_answer_count(int16 entry);
// lead(entry) + ". "
QString saver_number_text(int16 entry);

// Where the saver's stage puts its labels, in twips, for a screen of the
// given size and a number label of the given width.
struct saver_layout {
    int questnum_left = 300;
    int top = 175;
    int question_left = 0;
    int question_width = 0;
    int answer_left = 0;
    int answer_width = 0;
};
saver_layout layout_saver(int screen_width, int questnum_width);
// A question label's width, narrowed so that it ends 100 twips before the
// screen's right edge when it would pass it.
int fit_question_width(int left, int width, int screen_width);
// One step of the logo scroll: 5 twips to the left; once the box is wholly
// off the left edge it comes back in at the window's right edge.
int next_logo_left(int left, int width, int window_width);

// The mouse ends the saver on a move of 5 or more in either direction from
// the stored position; the first event and smaller moves only store it.
class mouse_watch {
public:
    // True when the move ends the saver.
    bool moved(int x, int y);

private:
    int x_ = 0;
    int y_ = 0;
};

// The study-saver tab: a spinner step (up adds 1; down subtracts 1 unless at 1).
int16 spinner_step(int16 value, bool up);
void save_saver_configuration(settings_store& store, int16 answer_seconds, int16 correct_seconds,
                              bool random);
// "which_test" and "where_test" for the outside screen-saver program.
void set_default_saver(settings_store& store, const QString& test_id, const QString& program_path);
// How to start the study saver here, in place of installing a screen saver.
QString saver_instructions(const QString& program_path, const QString& test_id);

}  // namespace tamsel::Security
