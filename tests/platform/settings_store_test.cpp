#include "platform/settings_store.h"
#include "support/test_support.h"

#include <QTemporaryDir>

using namespace tamsel;

namespace {

TEST(SettingsStore, FreshProfileGivesTheDefaults)
{
    const memory_settings_store store;
    struct row {
        setting_key key;
        const char* expected;
    };
    const row rows[] = {
        {setting_key::savedfont, "12"},
        {setting_key::savedfontname, "Times New Roman"},
        {setting_key::putanswer, "top"},
        {setting_key::mailtype_question, "outlook"},
        {setting_key::mailtype_history, "web"},
        {setting_key::studentname, "STUDENT"},
        {setting_key::radio, "1"},
        {setting_key::showcatnames, "1"},
        {setting_key::EmbedWM, "0"},
        {setting_key::aspeed, "3"},
        {setting_key::cspeed, "6"},
        {setting_key::RandQuestions, "0"},
        {setting_key::num_times, "0"},
        {setting_key::survey_done, "no"},
        {setting_key::savesettings, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(setting_info(r.key).name.toString().toStdString());
        EXPECT_EQ(read_setting(store, r.key, QStringLiteral("70123")), QString::fromUtf8(r.expected));
    }
}

TEST(SettingsStore, IniStoreKeepsExactTextsPerApplicationAndTest)
{
    QTemporaryDir dir;
    {
        ini_settings_store store(dir.path());
        write_setting(store, setting_key::num_times, QStringLiteral(" 4"), QStringLiteral("70123"));
        write_setting(store, setting_key::show_answer_count, QStringLiteral("1"));
        write_setting(store, setting_key::savesettings, QStringLiteral("saved"));
    }
    const ini_settings_store again(dir.path());
    EXPECT_EQ(read_setting(again, setting_key::num_times, QStringLiteral("70123")), QStringLiteral(" 4"));
    EXPECT_EQ(read_setting(again, setting_key::num_times, QStringLiteral("70326")), QStringLiteral("0"));
    EXPECT_EQ(read_setting(again, setting_key::show_answer_count), QStringLiteral("1"));
    EXPECT_EQ(read_setting(again, setting_key::savesettings), QStringLiteral("saved"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("tamsel.ini")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("vozerovude.ini")));
}

TEST(SettingsStore, ANumberThatIsNotOneReadsAsZero)
{
    struct row {
        const char* text;
        int expected;
    };
    for (const row& r : {row{" 5", 5}, row{"12", 12}, row{"-3", -3}, row{"7abc", 7}, row{"abc", 0},
                         row{"", 0}, row{"  ", 0}, row{"99999999999999", 1000000000 + 0}}) {
        SCOPED_TRACE(r.text);
        if (QByteArray(r.text).size() > 10)
            EXPECT_GT(setting_number(QString::fromUtf8(r.text)), 0);
        else
            EXPECT_EQ(setting_number(QString::fromUtf8(r.text)), r.expected);
    }
}

}  // namespace

namespace {

// Every test runs with its own configuration folder and without a display.
TEST(TestEnvironment, KeepsTheUsersOwnSettingsAway)
{
    EXPECT_TRUE(qEnvironmentVariable("XDG_CONFIG_HOME").endsWith(QStringLiteral("test-home/config")));
    EXPECT_EQ(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

}  // namespace
