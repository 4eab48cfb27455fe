/*
 * Converts the chooser's options between the values its controls show and the texts kept in the
 * settings store. Reading goes through whole_number, then stored_number, which accepts only a
 * wholly numeric text and bounds it to 16 bits; stored_check narrows that result to 0 or 1.
 * read_saved_options sets some program-wide run values from the store on every call. It overlays
 * stored values on the design options only when savesettings holds the saved marker. save_settings
 * writes each option back in a fixed order and normalises the stored font size.
 */
#include "chooser/chooser_settings.h"

#include "startup/number_text.h"
#include "model/run_state.h"

#include <cmath>
#include <limits>

namespace tamsel::pick_a_quiz {

namespace {

// These bounds let stored_number clamp rather than refuse an out-of-range number, so "40000" is
// read as the 16-bit maximum.
constexpr int kInt16Min = std::numeric_limits<int16>::min();
constexpr int kInt16Max = std::numeric_limits<int16>::max();

// The whole text as a finite number; blanks around it allowed.
std::optional<double> whole_number(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The number of a key's value, or the number of the key's default when the
// stored text is no number (an empty default counts as 0).
int16 number_or_default(const settings_store& store, setting_key key)
{
    // The stored text wins when it reads as a number. Otherwise the key's default text is read the
    // same way, and a default that is also no number gives 0.
    if (const auto value = stored_number(read_setting(store, key)))
        return *value;
    return stored_number(setting_info(key).default_value.toString()).value_or(0);
}

// Most check boxes are stored in standard form, so ticked becomes " 1" and unticked " 0".
QString check_standard_form(bool ticked)
{
    return standard_form(ticked ? 1 : 0);
}

// Used for EmbedWM and showcatnames, which are written without the leading blank.
QString check_plain(bool ticked)
{
    return ticked ? QStringLiteral("1") : QStringLiteral("0");
}

// A stored value other than 0 or 1 leaves the control at the value it already holds.
void keep_check(bool& control, const QString& stored)
{
    if (const auto value = stored_check(stored))
        control = *value;
}

}  // namespace

int minutes_of_position(int position)
{
    // Position 170 gives |200 - 170| = 30. Across positions 0..199 the value runs from 200 minutes
    // down to 1.
    return std::abs(200 - position);
}

void apply_preset(advanced_options& options, preset which)
{
    // Learning gives 30 minutes, untimed, the answer shown when wrong, and live scoring and Back
    // on. Simulator gives 60 minutes, timed, with those three off. Both turn off the answer when
    // right and turn both randomisations on.
    const bool learning = which == preset::learning;
    options.minutes_text = learning ? QStringLiteral("30") : QStringLiteral("60");
    options.timed_quiz = !learning;
    options.answer_when_wrong = learning;
    options.answer_when_right = false;
    options.random_questions = true;
    options.random_answers = true;
    options.live_scoring = learning;
    options.back_button = learning;
}

message_text preset_message(preset which)
{
    if (which == preset::learning)
        return {QStringLiteral("User Settings have been changed to enhance learning."),
                QStringLiteral("User Settings")};
    // The simulator message carries an empty title, which message_text takes as no title.
    return {QStringLiteral("User Settings have been changed to simulate the actual exam."), QString()};
}

std::optional<int16> stored_number(const QString& text)
{
    const auto value = whole_number(text);
    if (!value)
        return std::nullopt;
    // The rounded value is clamped, not rejected, so "-99999" is stored as the 16-bit minimum.
    return static_cast<int16>(qBound(kInt16Min, number_text::round_even(*value), kInt16Max));
}

std::optional<bool> stored_check(const QString& text)
{
    const auto value = stored_number(text);
    // value is an optional, and nullopt compares unequal to both 0 and 1. So a text that is no
    // number falls through to nullopt, just as "2" or "-1" do.
    if (value == 0)
        return false;
    if (value == 1)
        return true;
    return std::nullopt;
}

QString standard_form(double value)
{
    // Whole numbers below 1e15 in size print as integers, so 30 gives " 30" and -2 gives "-2"; the
    // minus sign takes the blank's place.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(static_cast<long long>(value));
    // Other values get up to 15 significant digits, and the zero before the point is dropped. So
    // -0.25 becomes "0.25", then ".25", then "-.25".
    QString digits = QString::number(std::abs(value), 'g', 15);
    if (digits.startsWith(QStringLiteral("0.")))
        digits.remove(0, 1);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

saved_options read_saved_options(const settings_store& store, const advanced_options& design)
{
    // The options start as the design values and change only after the saved marker has been seen.
    saved_options result;
    result.options = design;

    // These program-wide values are refreshed from the store on every Load, whether or not
    // settings were ever saved.
    program.student_name = read_setting(store, setting_key::studentname);
    result.student_name = program.student_name;
    quiz_run.show_answer_when_wrong = number_or_default(store, setting_key::answerwhenwrong);
    quiz_run.show_answer_when_right = number_or_default(store, setting_key::answerwhenright);
    quiz_run.show_answer_count = number_or_default(store, setting_key::show_answer_count);
    settings.embed_media_player = number_or_default(store, setting_key::EmbedWM);
    settings.show_category_names = number_or_default(store, setting_key::showcatnames);
    // Only a text that trims to exactly "1" turns radio buttons on; "1.0" or "2" turn them off.
    // This is decided before the saved check, so it never keeps the design value. radio_for_single
    // holds -1 for on and 0 for off.
    const bool radio = read_setting(store, setting_key::radio).trimmed() == u"1";
    result.options.radio_buttons = radio;
    quiz_run.radio_for_single = radio ? -1 : 0;
    program.verdict_position = read_setting(store, setting_key::putanswer);

    // The marker must match exactly, with no trimming. Without it the controls keep the design
    // values, apart from radio_buttons set above.
    result.saved = read_setting(store, setting_key::savesettings) == kSavedValue;
    if (!result.saved)
        return result;
    advanced_options& o = result.options;
    // A minutes value that reads is shown rebuilt from its number, so " 45" shows as "45". One
    // that does not read keeps the design minutes.
    if (const auto minutes = stored_number(read_setting(store, setting_key::timedminutes)))
        o.minutes_text = QString::number(*minutes);
    keep_check(o.timed_quiz, read_setting(store, setting_key::timedtest));
    keep_check(o.answer_when_wrong, read_setting(store, setting_key::answerwhenwrong));
    keep_check(o.answer_when_right, read_setting(store, setting_key::answerwhenright));
    keep_check(o.random_questions, read_setting(store, setting_key::randomquestions1));
    keep_check(o.random_answers, read_setting(store, setting_key::randomanswers1));
    keep_check(o.back_button, read_setting(store, setting_key::backb));
    keep_check(o.show_answer_count, read_setting(store, setting_key::show_answer_count));
    keep_check(o.live_scoring, read_setting(store, setting_key::scoregraph1));
    // The embed option follows the settings record only when has_tutor_videos is -1; otherwise it
    // keeps its design value. Both it and the category-names option are read from the numbers just
    // taken from the store, so anything but 0 or 1 keeps the design value.
    if (settings.has_tutor_videos == -1)
        keep_check(o.embed_media_player, QString::number(settings.embed_media_player));
    keep_check(o.show_category_names, QString::number(settings.show_category_names));
    return result;
}

save_outcome save_settings(settings_store& store, const advanced_options& o)
{
    save_outcome outcome;
    // The marker is written first; read_saved_options checks it before applying any stored option.
    write_setting(store, setting_key::savesettings, QString::fromUtf16(kSavedValue));
    write_setting(store, setting_key::answerwhenwrong, check_standard_form(o.answer_when_wrong));
    write_setting(store, setting_key::answerwhenright, check_standard_form(o.answer_when_right));
    write_setting(store, setting_key::timedtest, check_standard_form(o.timed_quiz));
    // A minutes text that is not wholly a number is left unwritten, its key name is reported, and
    // the old stored minutes stay. A valid one is written in standard form: "45" becomes " 45" and
    // "7.5" becomes " 7.5".
    if (const auto minutes = whole_number(o.minutes_text))
        write_setting(store, setting_key::timedminutes, standard_form(*minutes));
    else
        outcome.not_written << setting_info(setting_key::timedminutes).name.toString();
    write_setting(store, setting_key::randomanswers1, check_standard_form(o.random_answers));
    write_setting(store, setting_key::randomquestions1, check_standard_form(o.random_questions));
    write_setting(store, setting_key::scoregraph1, check_standard_form(o.live_scoring));
    write_setting(store, setting_key::backb, check_standard_form(o.back_button));
    write_setting(store, setting_key::show_answer_count, check_standard_form(o.show_answer_count));
    write_setting(store, setting_key::radio, check_standard_form(o.radio_buttons));
    write_setting(store, setting_key::EmbedWM, check_plain(o.embed_media_player));
    write_setting(store, setting_key::showcatnames, check_plain(o.show_category_names));

    // A font size that is no number, or not above 0, is put back to 12 so
    // that the question page never gets an unusable size.
    const int16 font = number_or_default(store, setting_key::savedfont);
    // A stored "0" or "-3" becomes 12, while "14" stays 14. It is written back without a leading
    // blank, as "14".
    outcome.font_size = font > 0 ? font : int16{12};
    settings.font_size = outcome.font_size;
    write_setting(store, setting_key::savedfont, QString::number(outcome.font_size));
    return outcome;
}

QString clear_history_question(const QString& student_name)
{
    // The name is put into the text exactly as passed, without trimming.
    return QStringLiteral("Are you sure you want to clear all history for user ") + student_name
           + QStringLiteral("?");
}

QString history_cleared_message(const QString& student_name)
{
    return student_name + QStringLiteral(" history has been cleared.");
}

QString no_history_message(const QString& student_name)
{
    return QStringLiteral("No history found for user ") + student_name
           + QStringLiteral(".  Please take a quiz first and try again.");
}

}  // namespace tamsel::pick_a_quiz
