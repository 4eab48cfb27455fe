#pragma once
// The test chooser's options without a window: the design values of the
// "Advanced Options" tab, the two presets, the options kept in the settings
// store (read at the chooser's Load, written by Save Settings as the exact
// texts the rest of the program reads) and the chooser's message texts.

#include "model/question_record.h"
#include "platform/settings_store.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace tamsel::pick_a_quiz {

// The options of the "Advanced Options" tab and the minutes box, with their
// design values. true = ticked.
struct advanced_options {
    bool timed_quiz = false;           // timeron
    QString minutes_text = QStringLiteral("30");  // timeamount
    bool live_scoring = true;          // scoregraph
    bool back_button = true;           // backb
    bool show_answer_count = true;     // showhowmanyanswers
    bool embed_media_player = false;   // chkEmbed
    bool show_category_names = true;   // chkCatNames
    bool answer_when_wrong = true;
    bool answer_when_right = false;
    bool random_questions = false;
    bool random_answers = true;
    bool radio_buttons = true;         // chkRadio

    bool operator==(const advanced_options&) const = default;
};

// The minutes the minutes spinner (positions 0..199) stands for: the
// distance of its position from 200. Position 170 is the design's 30.
int minutes_of_position(int position);

enum class preset { learning, simulator };

// Learning Mode and Simulator Mode: minutes, timer, the verdict options,
// randomisation, live scoring and Back. The other options stay. Neither
// preset saves anything.
void apply_preset(advanced_options& options, preset which);

struct message_text {
    QString text;
    QString title;  // empty: the message names no title
};
message_text preset_message(preset which);

inline constexpr auto kSavedMessage = u"User Settings have been saved.";
inline constexpr auto kSavedValue = u"saved";

// A number kept in the settings store as the program reads it: the whole
// text, blanks around it allowed (" 1" is 1), a fraction rounded half to
// even. nullopt for an empty text or one that is not wholly a number, so
// the caller keeps its default. A number beyond the 16-bit range is bounded
// to it rather than refused.
std::optional<int16> stored_number(const QString& text);

// A stored check value: 0 unticked, 1 ticked; nullopt for anything else
// (the caller keeps the design value).
std::optional<bool> stored_check(const QString& text);

// The standard form of a number: one leading blank when it is not negative,
// only the decimals it needs, no zero before the point below 1 (" 30",
// " .5", "-2").
QString standard_form(double value);

// What the chooser's Load reads from the store.
struct saved_options {
    QString student_name;   // "studentname", for the name box
    bool saved = false;     // "savesettings" reads "saved"
    // The check boxes and the minutes box: the design values given, replaced
    // by the stored values when `saved` (values that do not read keep the
    // design value). chkEmbed and chkCatNames come from the settings record.
    advanced_options options;
};

// The Load's read of the options: sets the program-wide values that the
// store always feeds (student_name, show_answer_when_wrong and _right,
// show_answer_count, settings.embed_media_player and show_category_names,
// radio_for_single, verdict_position) and returns what the controls show.
// A stored value that is not a number keeps the default of its key; one
// beyond the 16-bit range is bounded.
saved_options read_saved_options(const settings_store& store, const advanced_options& design);

struct save_outcome {
    int16 font_size = 12;          // settings.font_size after the save
    QStringList not_written;       // keys whose value could not be formed
};

// Save Settings: writes "savesettings" ("saved"), then the options in the
// store's order, each as its exact text (" 1", " 0", " 30", "1", "0"), then
// reads "savedfont" and writes it back ("12" when it is not a number above
// 0). A minutes box that is not a number is not written; the rest is.
// Sets settings.font_size.
save_outcome save_settings(settings_store& store, const advanced_options& options);

// The texts of the chooser's boxes.
inline constexpr auto kExitProgramQuestion = u"Are you sure you want to exit the program?";
inline constexpr auto kExitProgramTitle = u"Exit Program?";
inline constexpr auto kExitQuestion = u"Are you sure you want to exit?";
inline constexpr auto kClearHistoryTitle = u"Clear History?";
inline constexpr auto kHistoryNotCleared = u"History NOT cleared.";
inline constexpr auto kFlashCardsTitle = u"Tamsel Flash Cards";
inline constexpr auto kFlashCardsMessage =
    u"Flash Cards are an additional study tool included free with Tamsel Zedud.  Flash Cards show you "
    u"ONLY the question (no possible answers, exhibits, or diagrams).  NOTE:  Some questions may not make "
    u"sense in this mode, which may require the use of regular testing mode.";
inline constexpr auto kSaverFrameCaption = u"50+ Questions per Quiz";

QString clear_history_question(const QString& student_name);
QString history_cleared_message(const QString& student_name);
QString no_history_message(const QString& student_name);

}  // namespace tamsel::pick_a_quiz
