#pragma once
// Every value the program keeps in the per-user settings store, with the
// application, section and default of each read. Numbers are stored as text.

#include <QString>
#include <QStringView>

namespace tamsel {

enum class setting_key {
    savedfont,
    savedfontname,
    putanswer,
    mailtype_question,   // "mailtype" as the question window reads it
    mailtype_history,    // "mailtype" as the chooser reads it for the history mail
    studentname,
    savesettings,
    answerwhenwrong,
    answerwhenright,
    timedtest,
    timedminutes,
    randomanswers1,
    randomquestions1,
    scoregraph1,
    backb,
    show_answer_count,   // "show#answers"
    radio,
    EmbedWM,
    showcatnames,
    email,
    num_times,           // section: the test id
    survey_done,         // section: the test id
    aspeed,
    cspeed,
    RandQuestions,
    which_test,
    where_test,
    tips_at_startup,     // the tip-of-the-day dialog's check box
    next_tip,            // the index of the next tip
};

struct setting_spec {
    setting_key key;
    QStringView application;
    QStringView section;  // empty: the section is the loaded test's id
    QStringView name;
    QStringView default_value;
};

inline constexpr QStringView kAppOptions = u"vozerovude";
inline constexpr QStringView kAppRuns = u"tamsel";
inline constexpr QStringView kAppStudySaver = u"tamsel_study_saver";

// The row of one key. Never fails: every enumerator has a row.
const setting_spec& setting_info(setting_key key);

}  // namespace tamsel
