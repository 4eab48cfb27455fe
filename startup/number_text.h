#pragma once
// Numbers typed into the chooser's boxes and stored in its files, read and
// written the way the rest of the program expects them.

#include "model/question_record.h"

#include <QString>
#include <optional>

namespace tamsel::number_text {

// The leading number of a text, blanks anywhere ignored ("1 2" is 12,
// " 17abc" is 17); a text that starts with no number is 0. Never fails.
double leading_value(const QString& text);

// A whole text as a 16-bit number: blanks around it allowed, a fraction
// rounded half to even ("2.5" is 2). nullopt for an empty text, text that is
// not wholly a number ("12abc") and values outside -32768..32767, so that
// the caller can keep the value it had.
std::optional<int16> to_int16(const QString& text);

// Rounds half to even and bounds the result to the int range; for indexes
// taken from damaged files.
int round_even(double value);

// The standard form of a whole number: one leading blank when it is not
// negative (" 5", "-5").
QString standard_form(int value);

}  // namespace tamsel::number_text
