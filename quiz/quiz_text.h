#pragma once
// Small text rules shared by the question window's texts and pages.

#include "model/blanks.h"

#include <QString>

namespace tamsel::quiz_text {

// A whole number as the program's standard conversion writes it: one leading
// blank before a number that is not negative (" 5", " 0"), the sign otherwise
// ("-5").
QString standard_number(int value);

// A number held in tenths (333 = 33.3) in the same standard form: a zero
// decimal is dropped (" 50"), a value below 1 has no zero before the point
// (" .7", "-.5").
QString standard_tenths(int tenths);

// Removes blanks (the space character only) at both ends; tabs and line
// breaks stay.
using ::tamsel::trim_blanks;

// The letter of answer slot 1..6: "A".."F"; empty outside that range.
QString slot_letter(int slot);

// True when haystack holds needle, upper-cased on both sides.
bool contains_upper(const QString& haystack, const QString& needle);

// True for the markers in a diagram slot that name a lab or exercise rather
// than a picture ("xxsim", "xxxdnd", "xxxmssim", "xxxmssim2", "winsim", and
// the switch models "1900" and "2950"): pages show no picture for them.
bool is_lab_marker(const QString& text);

// Escapes &, <, >, " and ' for a page.
QString html_escaped(const QString& text);

// What the picture file at path shows, in words, for a screen reader: the
// text of the file beside it, "<picture file name>.alt.txt" (any letter
// case; what the picture tool writes from the picture's source), in one
// line. A picture without one, or with an unreadable or empty one, is named
// by its file name ("Diagram 1-23.gif").
QString picture_text(const QString& path);

// The question window's message when the browser engine cannot show pages.
QString engine_failed_message();

}  // namespace tamsel::quiz_text
