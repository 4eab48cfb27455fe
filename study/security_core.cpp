/*
 * Builds flash-card and study-saver text from question_table entries and steps both without a
 * window. open_deck shuffles entry numbers into a card_deck, and turn_card and skip_card then move
 * its position and build card text from question_side_text and answer_side_text, which read
 * records through entry_at. The saver reads its delays and order flag from the settings store.
 * saver_timeline and saver_order then advance it once per tick, while the font, layout, logo and
 * mouse helpers decide what the stage shows.
 */
#include "study/security_core.h"

#include "model/run_state.h"

#include <limits>

namespace tamsel::Security {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QChar letter(int slot)
{
    return QChar(u'A' + slot - 1);
}

QString lead(int n)
{
    // A non-negative number gets one leading blank, so lead(12) is " 12" and the question side
    // reads "Question #  12" with two blanks, while lead(-3) is just "-3".
    return n >= 0 ? QLatin1Char(' ') + QString::number(n) : QString::number(n);
}

bool is_fill_in(const question_record& q)
{
    // Only the first four characters count, in any case: "fill_in" and "FILL-IN" both qualify, and
    // a kind shorter than four characters never does.
    return q.question_kind.left(4).toUpper() == u"FILL";
}

// A stored whole number, or nullopt when the text is not one.
std::optional<int16> stored_number(const QString& text)
{
    bool ok = false;
    // Blanks are trimmed first, so " 5 " reads as 5, and empty or non-integer text gives nullopt
    // so that the caller keeps its default.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const qlonglong low = std::numeric_limits<int16>::min();
    const qlonglong high = std::numeric_limits<int16>::max();
    // Out-of-range values are clamped, not rejected: "70000" becomes 32767 and "-70000" becomes
    // -32768.
    return static_cast<int16>(qBound(low, value, high));
}

const question_record& entry_at(int16 entry)
{
    return question_table[qBound<int>(0, entry, kMaxQuestions)];
}

}  // namespace

QString html_to_text(const QString& text)
{
    QString out = text;
    // The tag is replaced before the entities are decoded, so an escaped "&lt;br>" comes out as
    // the visible text "<br>" and not as a line break.
    out.replace(QStringLiteral("<br>"), kCrLf);
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    return out;
}

int16 screen_class(int width_pixels, int height_pixels)
{
    // Only the sum of the sides is tested. 640 + 480 = 1120 and 800 + 600 = 1400 must match
    // exactly, 1024 + 768 = 1792 is the first sum above 1791, and any other size, 0 x 0 included,
    // gives 0.
    const int sum = width_pixels + height_pixels;
    if (sum == 1120)
        return 1;
    if (sum == 1400)
        return 2;
    if (sum > 1791)
        return 3;
    return 0;
}

QString question_side_text(int16 entry)
{
    return QStringLiteral("Question # ") + lead(entry) + kCrLf + entry_at(entry).question_text;
}

QString answer_side_text(int16 entry)
{
    const question_record& q = entry_at(entry);
    const bool fill = is_fill_in(q);
    QString text;
    for (int slot = 1; slot <= kAnswerSlots; ++slot) {
        if (q.answers[slot].trimmed().isEmpty())
            continue;
        if (fill || q.correct_marks[slot] == 1)
            text += kCrLf + letter(slot) + QStringLiteral(".) ") + q.answers[slot];
    }
    text += kCrLf;
    // This loop does not skip blank answers, so a slot marked 1 with empty text still puts its
    // letter in the correct-answer line.
    text += kCrLf + QStringLiteral("Correct answer(s): ");
    for (int slot = 1; slot <= kAnswerSlots; ++slot)
        if (q.correct_marks[slot] == 1)
            text += QLatin1Char(' ') + letter(slot);
    text += kCrLf;
    text += kCrLf + q.explanation;
    return text;
}

void shuffle_card_order(std::array<int16, kMaxQuestions + 1>& order, int16 count, random_source& random)
{
    for (int i = 1; i <= kMaxQuestions; ++i)
        order[i] = static_cast<int16>(i);
    const int n = qBound<int>(0, count, kMaxQuestions);
    // Each of the first n cells is swapped with the cell picked by draw_one_to. Cells past n keep
    // their own number, and a count of 0 or less leaves the order 1, 2, 3, ...
    for (int i = 1; i <= n; ++i) {
        const int r = draw_one_to(random, n);
        std::swap(order[i], order[r]);
    }
}

QString show_card_question(card_deck& deck)
{
    deck.card_side = 1;
    deck.card_entry = deck.card_order[qBound<int>(1, deck.card_position, kMaxQuestions)];
    return question_side_text(deck.card_entry);
}

card_deck open_deck(random_source& random)
{
    card_deck deck;
    deck.card_count = question_count;
    shuffle_card_order(deck.card_order, deck.card_count, random);
    deck.card_position = 1;
    return deck;
}

turn_result turn_card(card_deck& deck, QString& text)
{
    turn_result result;
    // From the question side, the answer is appended under the question already in text, and only
    // this branch moves the position on. From the answer side, a position past card_count ends the
    // deck without touching text.
    if (deck.card_side == 1) {
        deck.card_side = 0;
        text += answer_side_text(deck.card_entry);
        ++deck.card_position;
        result = turn_result::answer_shown;
    } else if (deck.card_position > deck.card_count) {
        return turn_result::cards_completed;
    } else {
        text = show_card_question(deck);
        result = turn_result::question_shown;
    }
    text = html_to_text(text);
    return result;
}

turn_result skip_card(card_deck& deck, QString& text)
{
    if (deck.card_position < std::numeric_limits<int16>::max())
        ++deck.card_position;
    deck.card_entry = deck.card_order[qBound<int>(1, deck.card_position, kMaxQuestions)];
    if (deck.card_position > deck.card_count)
        return turn_result::cards_completed;
    text = question_side_text(deck.card_entry);
    return turn_result::question_shown;
}

saver_settings read_saver_settings(const settings_store& store)
{
    saver_settings s;
    s.answer_delay = stored_number(read_setting(store, setting_key::aspeed)).value_or(s.answer_delay);
    s.mark_delay = stored_number(read_setting(store, setting_key::cspeed)).value_or(s.mark_delay);
    s.random_order = stored_number(read_setting(store, setting_key::RandQuestions)).value_or(s.random_order);
    return s;
}

saver_timeline::saver_timeline(const saver_settings& settings)
    : answer_delay_(settings.answer_delay),
      mark_delay_(settings.mark_delay),
      cycle_length_(settings.answer_delay + settings.mark_delay + 6)
{
}

timeline_step saver_timeline::tick()
{
    timeline_step step;
    ++tick_;
    // With answer_delay 3 and mark_delay 6, the cycle length is 15. Ticks count 1..15, and the
    // next call resets to 0 and sets advance, so each later cycle spans 16 calls.
    if (tick_ > cycle_length_) {
        tick_ = 0;
        step.advance = true;
    }
    using action = timeline_step::action;
    // One action per tick, and the first match wins. The same delays give fade_in at 3,
    // show_answers at 6, highlight at 12 and fade_out at 15. With answer_delay 0, show_answers
    // would share tick 3 with fade_in and is never reported.
    if (tick_ == 3)
        step.what = action::fade_in;
    else if (tick_ == answer_delay_ + 3)
        step.what = action::show_answers;
    else if (tick_ == answer_delay_ + mark_delay_ + 3)
        step.what = action::highlight;
    else if (tick_ == cycle_length_)
        step.what = action::fade_out;
    return step;
}

saver_order::saver_order(const saver_settings& settings, random_source& random)
    : random_(settings.random_order != 0)
{
    if (random_) {
        random.seed_from_clock();
        deck_ = open_deck(random);
        entry_ = deck_.card_order[1];
    }
}

void saver_order::advance()
{
    if (random_) {
        ++position_;
        entry_ = deck_.card_order[qBound<int>(1, position_, kMaxQuestions)];
    } else {
        ++entry_;
    }
    // A bank longer than the table wraps at the table's end.
    const int last = qMin<int>(question_count, kMaxQuestions);
    // Both counters wrap to 1 once past last. In bank order position_ never moves, and with
    // question_count 0, last is 0, so entry_ always returns to 1.
    if (entry_ > last)
        entry_ = 1;
    if (position_ > last)
        position_ = 1;
}

int saver_font_size(int16 screen_class, int length_measure)
{
    static constexpr int sizes[4][3] = {{0, 0, 0}, {14, 12, 10}, {16, 14, 12}, {26, 24, 18}};
    // Below 50 is column 0, 50..139 is column 1, and 140 and above is column 2. For example, class
    // 2 with 120 gives 14, and class 3 with 200 gives 18.
    const int band = length_measure < 50 ? 0 : (length_measure < 140 ? 1 : 2);
    return sizes[qBound<int>(0, screen_class, 3)][band];
}

int question_measure(const QString& question_text)
{
    const int length = static_cast<int>(question_text.size());
    return length > 50 ? length : 0;
}

int answers_measure(int16 entry)
{
    int longest = 0;
    const question_record& q = entry_at(entry);
    for (int slot = 1; slot <= kAnswerSlots; ++slot) {
        const int length = static_cast<int>(q.answers[slot].size());
        if (length > 50)
            longest = qMax(longest, length);
    }
    return longest;
}

QString saver_answer_text(int slot, const QString& answer)
{
    return QString(letter(slot)) + QStringLiteral(". ") + QLatin1Char(' ') + html_to_text(answer);
}

int saver_answer_count(int16 entry)
{
    const question_record& q = entry_at(entry);
    int count = 0;
    // Counting stops at the first empty slot, so answers in slots 1, 2 and 4 give 2. A slot
    // holding only blanks counts as filled here.
    while (count < kAnswerSlots && !q.answers[count + 1].isEmpty())
        ++count;
    return count;
}

QString saver_number_text(int16 entry)
{
    return lead(entry) + QStringLiteral(". ");
}

int fit_question_width(int left, int width, int screen_width)
{
    return left + width > screen_width ? screen_width - (left + 100) : width;
}

saver_layout layout_saver(int screen_width, int questnum_width)
{
    saver_layout layout;
    // Example: screen 11000 and number width 400 give question_left 300 + 400 + 30 = 730 and width
    // 9300, which fits. answer_left is 1000 and answer_width is 9000, giving equal margins.
    layout.question_left = layout.questnum_left + questnum_width + 30;
    layout.question_width = fit_question_width(layout.question_left, screen_width - 1700, screen_width);
    layout.answer_left = qRound(screen_width / 11.0);
    layout.answer_width = screen_width - 2 * layout.answer_left;
    return layout;
}

int next_logo_left(int left, int width, int window_width)
{
    left -= 5;
    return left <= -width ? window_width : left;
}

bool mouse_watch::moved(int x, int y)
{
    // (0, 0) means nothing is stored yet, so an event at exactly (0, 0) is only stored. A step
    // under 5 on both axes re-stores the point, so slow drift in small steps never ends the saver.
    if ((x_ == 0 && y_ == 0) || (qAbs(x - x_) < 5 && qAbs(y - y_) < 5)) {
        x_ = x;
        y_ = y;
        return false;
    }
    return true;
}

int16 spinner_step(int16 value, bool up)
{
    if (up)
        return value < std::numeric_limits<int16>::max() ? static_cast<int16>(value + 1) : value;
    return value == 1 ? value : static_cast<int16>(value - 1);
}

void save_saver_configuration(settings_store& store, int16 answer_seconds, int16 correct_seconds, bool random)
{
    write_setting(store, setting_key::aspeed, QString::number(answer_seconds));
    write_setting(store, setting_key::cspeed, QString::number(correct_seconds));
    write_setting(store, setting_key::RandQuestions, random ? QStringLiteral("1") : QStringLiteral("0"));
}

void set_default_saver(settings_store& store, const QString& test_id, const QString& program_path)
{
    write_setting(store, setting_key::which_test, test_id);
    write_setting(store, setting_key::where_test, program_path);
}

QString saver_instructions(const QString& program_path, const QString& test_id)
{
    return QStringLiteral("This test is now the study saver's test. To run the study saver, start\r\n"
                          "    %1 aaaa%2\r\n"
                          "for example from your desktop's screen-saver or idle settings. "
                          "Any key or mouse move ends it.")
        .arg(program_path, test_id);
}

}  // namespace tamsel::Security
