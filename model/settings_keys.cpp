#include "model/settings_keys.h"

#include <array>

namespace tamsel {
namespace {

constexpr QStringView kStuff = u"stuff";
constexpr QStringView kPerTest = u"";

constexpr std::array kSettings{
    setting_spec{setting_key::savedfont, kAppOptions, kStuff, u"savedfont", u"12"},
    setting_spec{setting_key::savedfontname, kAppOptions, kStuff, u"savedfontname", u"Times New Roman"},
    setting_spec{setting_key::putanswer, kAppOptions, kStuff, u"putanswer", u"top"},
    setting_spec{setting_key::mailtype_question, kAppOptions, kStuff, u"mailtype", u"outlook"},
    setting_spec{setting_key::mailtype_history, kAppOptions, kStuff, u"mailtype", u"web"},
    setting_spec{setting_key::studentname, kAppOptions, kStuff, u"studentname", u"STUDENT"},
    setting_spec{setting_key::savesettings, kAppOptions, kStuff, u"savesettings", u""},
    setting_spec{setting_key::answerwhenwrong, kAppOptions, kStuff, u"answerwhenwrong", u""},
    setting_spec{setting_key::answerwhenright, kAppOptions, kStuff, u"answerwhenright", u""},
    setting_spec{setting_key::timedtest, kAppOptions, kStuff, u"timedtest", u""},
    setting_spec{setting_key::timedminutes, kAppOptions, kStuff, u"timedminutes", u""},
    setting_spec{setting_key::randomanswers1, kAppOptions, kStuff, u"randomanswers1", u""},
    setting_spec{setting_key::randomquestions1, kAppOptions, kStuff, u"randomquestions1", u""},
    setting_spec{setting_key::scoregraph1, kAppOptions, kStuff, u"scoregraph1", u""},
    setting_spec{setting_key::backb, kAppOptions, kStuff, u"backb", u""},
    setting_spec{setting_key::show_answer_count, kAppOptions, kStuff, u"show#answers", u"0"},
    setting_spec{setting_key::radio, kAppOptions, kStuff, u"radio", u"1"},
    setting_spec{setting_key::EmbedWM, kAppOptions, kStuff, u"EmbedWM", u"0"},
    setting_spec{setting_key::showcatnames, kAppOptions, kStuff, u"showcatnames", u"1"},
    setting_spec{setting_key::email, kAppOptions, u"order", u"email", u""},
    setting_spec{setting_key::num_times, kAppRuns, kPerTest, u"num_times", u"0"},
    setting_spec{setting_key::survey_done, kAppRuns, kPerTest, u"survey_done", u"no"},
    setting_spec{setting_key::aspeed, kAppStudySaver, u"settings", u"aspeed", u"3"},
    setting_spec{setting_key::cspeed, kAppStudySaver, u"settings", u"cspeed", u"6"},
    setting_spec{setting_key::RandQuestions, kAppStudySaver, u"settings", u"RandQuestions", u"0"},
    setting_spec{setting_key::which_test, kAppStudySaver, u"settings", u"which_test", u""},
    setting_spec{setting_key::where_test, kAppStudySaver, u"settings", u"where_test", u""},
    setting_spec{setting_key::tips_at_startup, kAppRuns, u"tip_of_the_day", u"show_at_startup", u"1"},
    setting_spec{setting_key::next_tip, kAppRuns, u"tip_of_the_day", u"next_tip", u"0"},
};

constexpr bool table_in_enum_order()
{
    for (std::size_t i = 0; i < kSettings.size(); ++i)
        if (static_cast<std::size_t>(kSettings[i].key) != i)
            return false;
    return true;
}
static_assert(table_in_enum_order(), "one row per setting_key, in enum order");

}  // namespace

const setting_spec& setting_info(setting_key key)
{
    return kSettings[static_cast<std::size_t>(key)];
}

}  // namespace tamsel
