#include "chooser/quiz_choice.h"

#include "startup/number_text.h"

#include <array>
#include <cmath>

namespace tamsel::pick_a_quiz {

int16 count_spinner_last_position = 0;

namespace {

constexpr std::array<quiz_option, kQuizOptions> kOptions{{
    {1, 1, 4, u"Quiz &A", u"Start Quiz -A-"},
    {2, 2, 4, u"Quiz &B", u"Start Quiz -B-"},
    {3, 3, 4, u"Quiz &C", u"Start Quiz -C-"},
    {4, 4, 4, u"Quiz &D", u"Start Quiz -D-"},
    {5, 1, 1, u"Ask ALL Questions", u"Final Exam"},
    {6, 1, 1, u"Final Exam", u"Final Exam"},
}};

int16 to16(double value)
{
    const int v = number_text::round_even(value);
    return static_cast<int16>(qBound(-32768, v, 32767));
}

}  // namespace

int bounded_option(int index)
{
    return index >= 1 && index <= kQuizOptions ? index : 1;
}

const quiz_option& quiz_option_of(int index)
{
    return kOptions[static_cast<std::size_t>(bounded_option(index) - 1)];
}

bool walks_whole_bank(int index)
{
    const int option = bounded_option(index);
    return option == kOptionAll || option == kOptionFinal;
}

count_box_state which_quiz_click(int index, int16 questions_to_ask, int16 questions_available)
{
    count_box_state state;
    state.start_caption = quiz_option_of(index).start_caption.toString();
    const int16 count = walks_whole_bank(index) ? questions_available : questions_to_ask;
    state.count_text = QString::number(count);
    state.spinner_maximum = count;
    state.spinner_position = 1;
    return state;
}

QString count_spinner_change(const QString& count_text, int16 new_position, int16& last_position,
                             int option, int16 questions_to_ask, int16 questions_available)
{
    double n = number_text::leading_value(count_text);
    if (last_position != 0 && new_position > last_position) {
        n -= 1;
        if (n == 0)
            n = 1;
    }
    if (new_position < last_position) {
        n += 1;
        const int16 cap = walks_whole_bank(option) ? questions_available : questions_to_ask;
        if (n > cap)
            n = cap;
    }
    last_position = new_position;
    return QString::number(to16(n));
}

count_check check_count_box(const QString& count_text, int16 spinner_maximum, int option,
                            int16 questions_to_ask, int16& last_position)
{
    count_check check;
    const double n = number_text::leading_value(count_text);
    if (n >= 1 && n <= spinner_maximum) {
        check.accepted = true;
        const int16 count = to16(n);
        check.count_text = QString::number(count);
        int16 position = to16(static_cast<double>(spinner_maximum) - n);
        if (position == 0)
            position = 1;
        last_position = position;
        check.spinner_position = position;
        return check;
    }
    check.message = kCountRangeMessage.toString() + QString::number(spinner_maximum);
    check.count_text = QString::number(walks_whole_bank(option) ? spinner_maximum : questions_to_ask);
    return check;
}

}  // namespace tamsel::pick_a_quiz
