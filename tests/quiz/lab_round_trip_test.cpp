// Labs end to end with a real child process: the question is shown (the
// hand-over files go to the work folder), its launcher starts the stand-in
// lab program from a program folder elsewhere, the program reads what was
// handed over and writes its result file, and Next grades it.
//
// Each case is a question record built from a bank row's facts (key names,
// markers, arguments, base configuration); the values are ours. A case runs
// the session that solves the lab, one that gets a setting wrong, and one
// that leaves it out or, for a lab with a base configuration, finds the
// configuration missing; router labs in the row's key form and in the other.

#include "model/run_state.h"
#include "platform/process_starter.h"
#include "platform/random_source.h"
#include "quiz/grading.h"
#include "quiz/labs.h"
#include "quiz/quest_driver.h"
#include "quiz_test_support.h"
#include "support/grading_keys.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <array>
#include <vector>

using namespace tamsel;
using namespace tamsel::quest;

namespace {

constexpr int kLabEntry = 5;  // the fixture's router lab, rewritten by each case

struct lab_case {
    const char* name;
    const char* marker;
    std::array<const char*, kAnswerSlots> entries;  // as the bank writes them; "" unwritten
    bool marked;                                    // every written slot carries a correct mark
    const char* config;                             // diagrams(2): a file of lab_configs, or ""
    const char* argument;                           // exhibits(2)
    std::vector<const char*> session;               // the settings that solve the lab
    const char* spoiled_key;   // the setting that the wrong session gets wrong and the unfinished one leaves out
    const char* wrong_line;    // in the wrong session in its place ("": left out as well)
    const char* started_with;  // the program's arguments, one a line; nullptr: exercise and data folder
};

const lab_case kCases[] = {
    {"Row868_CapitalKey", "xxsim",
     {"s0_clock_rate=64000", "s0_ip_address_and_subnet_mask=192.168.3.1 255.255.255.0",
      "executed_copy_running-config_startup-config=true", "executed_ping_192.168.3.2=true",
      "S0_shutdown_state=False", "secret_password=cisco7"},
     true, "", "",
     {"s0_clock_rate=64000", "s0_ip_address_and_subnet_mask=192.168.3.1 255.255.255.0",
      "s0_shutdown_state=False", "executed_ping_192.168.3.2=true", "secret_password=cisco7",
      "executed_copy_running-config_startup-config=true"},
     "s0_shutdown_state", "s0_shutdown_state=True", ""},
    {"Row871_BlankAfterEquals", "xxsim",
     {"executed_ping_192.168.2.8=true", "s0_ip_address_and_subnet_mask= 192.168.3.1 255.255.255.0",
      "s0_shutdown_state=False", "e0_ip_address_and_subnet_mask= 192.168.2.1 255.255.255.0",
      "e0_shutdown_state=False", "s0_clock_rate=56000"},
     true, "", "",
     {"s0_ip_address_and_subnet_mask=192.168.3.1 255.255.255.0",
      "e0_ip_address_and_subnet_mask=192.168.2.1 255.255.255.0", "s0_shutdown_state=False",
      "e0_shutdown_state=False", "s0_clock_rate=56000", "executed_ping_192.168.2.8=TRUE"},
     "s0_ip_address_and_subnet_mask", "s0_ip_address_and_subnet_mask=192.168.3.1 255.255.255.252", ""},
    {"Row433_LeadingBlanksAndConfiguration", "xxsim",
     {"igrp_as_number= 1", "igrp_enabled= True", "igrp_net_192.168.2.0=true", "igrp_net_192.168.3.0=true", "", ""},
     true, "vesk_base_router.txt", "",
     {"igrp_enabled=True", "igrp_as_number=1", "igrp_net_192.168.2.0=true", "igrp_net_192.168.3.0=true"},
     "igrp_as_number", "igrp_as_number=10", ""},
    {"Row435_LeadingBlankAndConfigurationWithInnerBlanks", "xxsim",
     {"executed_show_ip_route=true", "ospf_as_number=1", "ospf_enabled= True",
      "executed_network_0.0.0.0_255.255.255.255_area_0=true", "", ""},
     true, "vesk base router.txt", "",
     {"ospf_enabled=true", "ospf_as_number=1", "executed_network_0.0.0.0_255.255.255.255_area_0=true",
      "executed_show_ip_route=true"},
     "executed_network_0.0.0.0_255.255.255.255_area_0", "executed_network_0.0.0.0_255.255.255.255_area_1=true",
     ""},
    {"Row439_LeadingBlankAndConfigurationWithTrailingBlank", "xxsim",
     {"executed_ip_nat_inside_source_static_192.168.2.9_200.200.200.9=true", "e0_nat_inside= True",
      "s0_nat_outside=True", "", "", ""},
     true, "vesk_base_router_static.txt ", "",
     {"executed_ip_nat_inside_source_static_192.168.2.9_200.200.200.9=true", "e0_nat_inside=True",
      "s0_nat_outside=True"},
     "e0_nat_inside", "e0_nat_inside=False", ""},
    // The address comes from the base configuration; the user brings the
    // interface up (the configuration has it shut down) and pings.
    {"Row874_FalseAndRepairedConfiguration", "xxsim",
     {"e0_shutdown_state=false", "e0_ip_address_and_subnet_mask=192.168.2.2 255.255.255.0",
      "executed_ping_192.168.2.1=true", "", "", ""},
     true, "vesk_intro_6_1.txt", "",
     {"e0_shutdown_state=False", "executed_ping_192.168.2.1=true"},
     "e0_shutdown_state", "", ""},
    {"Row858_SwitchArgument2950", "xxsim",
     {"e0_ip_address_and_subnet_mask=192.168.5.10 255.255.255.0", "e0_shutdown_state=True",
      "ip_default_gateway=192.168.5.1", "executed_copy_running-config_startup-config=true",
      "executed_ping_192.168.5.2=true", "hostname=Switch1"},
     true, "", "2950",
     {"hostname=Switch1", "e0_ip_address_and_subnet_mask=192.168.5.10 255.255.255.0", "e0_shutdown_state=True",
      "ip_default_gateway=192.168.5.1", "executed_ping_192.168.5.2=true",
      "executed_copy_running-config_startup-config=true"},
     "ip_default_gateway", "ip_default_gateway=192.168.5.254", "2950\n"},
    {"Combo3_BracketKey", "xxsim", {"[hostname]Lab_A", "", "", "", "", ""}, false, "", "",
     {"hostname=lab_a"}, "hostname", "hostname=Router", ""},
    {"Combo125_ArgumentBasicip", "xxsim",
     {"hostname=Lab_B", "host_hosta1=192.168.1.10", "host_hosta2=192.168.1.11", "host_hostb1=192.168.2.10",
      "host_hostb2=192.168.2.11", ""},
     false, "", "basicip",
     {"hostname=Lab_B", "host_hosta1=192.168.1.10", "host_hosta2=192.168.1.11", "host_hostb1=192.168.2.10",
      "host_hostb2=192.168.2.11"},
     "host_hostb2", "host_hostb2=192.168.2.10", "basicip\n"},
    // The key is taken as the bank writes it: the setting under its usual
    // spelling does not count.
    {"Series135_KeyTakenAsWritten", "xxsim",
     {"e0_ip_address_and_subnet_mask=10.1.1.1 255.255.255.0", "s0_ip_address_and_subnet_mask=200.1.1.1 255.255.255.0",
      "e0_nat_inside= True", "s0_nat_outide= True", "ip_nat_inside_source_static=10.1.1.10_200.1.1.10", ""},
     false, "", "",
     {"e0_ip_address_and_subnet_mask=10.1.1.1 255.255.255.0", "s0_ip_address_and_subnet_mask=200.1.1.1 255.255.255.0",
      "e0_nat_inside=True", "s0_nat_outide=True", "ip_nat_inside_source_static=10.1.1.10_200.1.1.10"},
     "s0_nat_outide", "s0_nat_outside=True", ""},
    {"Combo131_DialogLab", "xxxmssim", {"dc-01.sim", "", "", "", "", ""}, true, "", "", {"result=Success"},
     "result", "result=Failure", "90042Qdc-01.sim\n"},
    {"Combo28_DragAndDrop", "xxxdnd", {"10", "", "", "", "", ""}, false, "", "", {"result=Success"}, "result",
     "result=Failure", nullptr},
};

void PrintTo(const lab_case& c, std::ostream* os)
{
    *os << c.name;
}

// "key=value" as "[key]value" and back; the value keeps its blanks.
QString in_other_form(const QString& entry)
{
    if (entry.startsWith(u'[')) {
        const qsizetype close = entry.indexOf(u']');
        return entry.mid(1, close - 1) + u'=' + entry.mid(close + 1);
    }
    const qsizetype equals = entry.indexOf(u'=');
    return equals < 0 ? entry : u'[' + entry.left(equals) + u']' + entry.mid(equals + 1);
}

enum class session_kind { right, wrong, unfinished };

// The session's lines for the stand-in program.
QByteArray session_of(const lab_case& c, session_kind kind)
{
    QByteArrayList lines;
    for (const char* line : c.session) {
        const QByteArray setting(line);
        if (kind == session_kind::right || !setting.startsWith(QByteArray(c.spoiled_key) + '='))
            lines.append(setting);
        else if (kind == session_kind::wrong && *c.wrong_line)
            lines.append(c.wrong_line);
    }
    return lines.join('\n');
}

// A quiz run on one lab question with the stand-in lab program installed
// in the program folder under every name a lab starts.
class lab_round_trip_test : public tamsel::testing::lab_test {
protected:
    void SetUp() override
    {
        lab_test::SetUp();
        QDir().mkpath(data_folder());
        for (const char* name : {"testsim.exe", "DragnDrop.exe", "Sims/dlgsim.exe"})
            tamsel::testing::install_program(QStringLiteral(TAMSEL_STAND_IN_LAB),
                                             program_folder() + QString::fromUtf8(name));
    }
    void TearDown() override
    {
        qunsetenv("STAND_IN_LAB_SESSION");
        lab_test::TearDown();
    }

    // Shows the entry afresh (another question came between), presses its
    // launch button and waits until the stand-in program has ended; returns
    // the program's log.
    QString run_lab(int entry, const QByteArray& session)
    {
        const QString ran_file = folder.file(QStringLiteral("stand_in_lab.log"));
        qputenv("STAND_IN_LAB_SESSION", session);
        QFile::remove(ran_file);
        window = quest_window_state{};
        show(entry);
        EXPECT_EQ(cmd_launch_sim(processes, log), std::nullopt);
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(ran_file) && !deadline.hasExpired())
            QThread::msleep(5);
        const QString ran = QString::fromUtf8(folder.read(QStringLiteral("stand_in_lab.log")));
        EXPECT_FALSE(ran.isEmpty()) << "the lab program did not run in the work folder";
        return ran;
    }
    int16 grade_on_next(int entry)
    {
        show_entry(entry);
        return check_answer(1000).last_grade;
    }

    qt_process_starter processes;
};

class LabRoundTrip : public lab_round_trip_test, public ::testing::WithParamInterface<lab_case> {
protected:
    // The case's question as the bank would hold it, in the row's key form or
    // the other one.
    void build_question(const lab_case& c, bool other_form)
    {
        question_record& q = question_table[kLabEntry];
        q.diagrams = {QString(), QString::fromUtf8(c.marker), QString::fromUtf8(c.config), QString()};
        q.exhibits = {QString(), QString(), QString::fromUtf8(c.argument), QString()};
        q.clue = QStringLiteral("enable\r\nconfigure terminal");
        for (int slot = 1; slot <= kAnswerSlots; ++slot) {
            const QString text = QString::fromUtf8(c.entries[slot - 1]);
            q.answers[slot] = other_form ? in_other_form(text) : text;
            q.correct_marks[slot] = c.marked && !text.isEmpty() ? 1 : 0;
        }
    }
    QString run_lab(const QByteArray& session) { return lab_round_trip_test::run_lab(kLabEntry, session); }
    int16 grade_on_next() { return lab_round_trip_test::grade_on_next(kLabEntry); }
};

TEST_P(LabRoundTrip, RightSessionGradesRightOthersWrong)
{
    const lab_case& c = GetParam();
    const QString config = QString::fromUtf8(c.config);
    const bool router = lab_kind_of(QString::fromUtf8(c.marker)) == lab_kind::router;
    QString started_with;
    const QString arguments = c.started_with ? QString::fromUtf8(c.started_with) : "90042Q10\n" + data_folder();
    for (const QString& line : arguments.split(u'\n', Qt::SkipEmptyParts))
        started_with += "arg: " + line + '\n';

    for (int form = 0; form < (router ? 2 : 1); ++form) {
        SCOPED_TRACE(form == 1 ? "the other key form" : "the row's key form");
        build_question(c, form == 1);
        if (!config.isEmpty()) {
            QFile::remove(data_folder() + config);
            ASSERT_TRUE(QFile::copy(QStringLiteral(TAMSEL_LAB_CONFIGS "/") + config, data_folder() + config));
        }

        EXPECT_EQ(run_lab(session_of(c, session_kind::right)), started_with + "ok\n");
        EXPECT_EQ(grade_on_next(), 1) << "right session";
        if (!config.isEmpty()) {
            EXPECT_EQ(folder.read(QStringLiteral("router_config.txt")), (data_folder() + config + "\r\n").toUtf8());
        }

        EXPECT_EQ(run_lab(session_of(c, session_kind::wrong)), started_with + "ok\n");
        EXPECT_EQ(grade_on_next(), 99) << "wrong session";

        if (config.isEmpty()) {
            EXPECT_EQ(run_lab(session_of(c, session_kind::unfinished)), started_with + "ok\n");
            EXPECT_EQ(grade_on_next(), 99) << "unfinished session";
        } else {
            // The base configuration is missing from the data folder: the
            // lab program says so and writes no result.
            ASSERT_TRUE(QFile::remove(data_folder() + config));
            EXPECT_EQ(run_lab(session_of(c, session_kind::right)),
                      started_with + "error: cannot open " + data_folder() + config + '\n');
            EXPECT_FALSE(program_file_exists(QStringLiteral("out.ini")));
            EXPECT_EQ(grade_on_next(), 99) << "no base configuration";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BankRows, LabRoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every lab of every compiled bank, end to end: the question's hand-over
// files and arguments are what its lab program needs to report a solved lab
// (its base configuration found from the work folder), and the result grades
// right; a session that gets one setting wrong grades wrong.
class BankLabRoundTrip : public lab_round_trip_test, public ::testing::WithParamInterface<std::string> {};

TEST_P(BankLabRoundTrip, EveryLabIsSolvedThroughItsProgram)
{
    ASSERT_NO_FATAL_FAILURE(tamsel::testing::load_compiled_bank(GetParam()));
    const QDir data(QStringLiteral(TAMSEL_SOURCE_DIR "/data/kv"));
    for (int entry = 1; entry <= question_count; ++entry) {
        const question_record& q = question_table[entry];
        const lab_kind kind = lab_kind_of(q.diagrams[1]);
        if (kind == lab_kind::none)
            continue;
        SCOPED_TRACE(QStringLiteral("Q%1").arg(entry).toStdString());
        QByteArrayList right, wrong;
        if (kind == lab_kind::router) {
            const QString config = q.diagrams[2].trimmed();
            if (!config.isEmpty() && !QFileInfo::exists(data_folder() + q.diagrams[2])) {
                ASSERT_TRUE(QFile::copy(data.filePath(q.diagrams[2]), data_folder() + q.diagrams[2]))
                    << "cannot copy the base configuration \"" << q.diagrams[2].toStdString()
                    << "\" from data/kv";
            }
            for (const grading_key& key : tamsel::testing::grading_keys_of(q)) {
                right << (key.key + u'=' + key.expected).toUtf8();
                wrong << (key.key + u'=' + (wrong.isEmpty() ? key.expected + u'x' : key.expected)).toUtf8();
            }
        } else {
            right << "result=Success";
            wrong << "result=Failure";
        }
        EXPECT_TRUE(run_lab(entry, right.join('\n')).endsWith(QStringLiteral("ok\n")));
        EXPECT_EQ(grade_on_next(entry), 1) << "right session";
        EXPECT_TRUE(run_lab(entry, wrong.join('\n')).endsWith(QStringLiteral("ok\n")));
        EXPECT_EQ(grade_on_next(entry), 99) << "wrong session";
    }
}

INSTANTIATE_TEST_SUITE_P(Compiled, BankLabRoundTrip,
                         ::testing::ValuesIn(tamsel::testing::compiled_banks_with_labs()),
                         [](const auto& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BankLabRoundTrip);

}  // namespace
