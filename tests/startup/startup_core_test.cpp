#include "model/run_state.h"
#include "startup/startup_core.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <optional>

using namespace tamsel;

namespace {

class StartupCore : public tamsel::testing::shared_state_test {};

TEST_F(StartupCore, RoundsTheCountAndSetsTheDefaultQuizSize)
{
    struct row {
        int16 bank;
        int16 rounded;
        int16 to_ask;
    };
    for (const row& r : {row{248, 248, 62}, row{229, 228, 57}, row{227, 224, 56}, row{213, 212, 53}}) {
        SCOPED_TRACE(r.bank);
        question_count = r.bank;
        startup::round_question_count();
        EXPECT_EQ(question_count, r.rounded);
        EXPECT_EQ(startup::default_questions_to_ask(), r.to_ask);
    }
}

TEST_F(StartupCore, NumbersEveryEntryIntoQuizzesAToD)
{
    question_table[229].question_text = QStringLiteral("kept");
    startup::number_question_table();
    EXPECT_EQ(question_table[2000].question_id, 2000);
    EXPECT_EQ(question_table[0].question_id, 0);
    const std::pair<int, int16> quizzes[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {228, 4}, {2000, 4}};
    for (const auto& [entry, quiz] : quizzes)
        EXPECT_EQ(question_table[entry].quiz_number, quiz) << "entry " << entry;
    EXPECT_EQ(question_table[229].question_text, QStringLiteral("kept"));
}

TEST_F(StartupCore, EditionNameAndFeedbackAddress)
{
    EXPECT_EQ(startup::edition_name_of(QStringLiteral("kv.dat")), QStringLiteral("kv"));
    EXPECT_EQ(startup::edition_name_of(QStringLiteral("pxi_ab.dat")), QStringLiteral("ab"));
    EXPECT_EQ(startup::feedback_address_for(QStringLiteral("kv")), QStringLiteral("qc_kv@example.com"));
}

// A first line far longer than any buffer: one line, not a piece and a rest.
const std::string kLongOemCode(5000, 'Z');

struct oem_case {
    const char* name;
    std::optional<QByteArray> contents;  // nullopt: no file
    int16 is_oem;
    const char* code;
    const char* contact;
    int errors;
};

class OemFile : public tamsel::testing::shared_state_test,
                public ::testing::WithParamInterface<oem_case> {};

TEST_P(OemFile, SetsThePartnerRecord)
{
    const auto& c = GetParam();
    tamsel::testing::work_folder work;
    if (c.contents)
        work.write("oem.oem", *c.contents);
    const auto errors = startup::read_oem_file(work.file("oem.oem"));
    EXPECT_EQ(oem_info.is_oem, c.is_oem);
    EXPECT_EQ(oem_info.oem_code, QString::fromUtf8(c.code));
    EXPECT_EQ(oem_info.oem_contact, QString::fromUtf8(c.contact));
    EXPECT_EQ(errors.size(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OemFile,
    ::testing::Values(
        oem_case{"missing", std::nullopt, 0, "", "", 0},
        oem_case{"ziduzir", QByteArray("ZIDUZIR\r\nhelp@reseller.example\r\n"), 1, "ZIDUZIR",
                 "help@reseller.example", 0},
        oem_case{"maker_any_case_with_blanks", QByteArray("RESELL\n  tamsel \n"), 0, "RESELL", "  tamsel ", 0},
        oem_case{"later_lines_ignored", QByteArray("A\nTAMSEL\nthird\n"), 0, "A", "TAMSEL", 0},
        oem_case{"cr_alone_ends_lines", QByteArray("RESELL\rTAMSEL\rthird\r"), 0, "RESELL", "TAMSEL", 0},
        oem_case{"too_large", QByteArray("ZIDUZIR\r\nhelp@reseller.example\r\n") + QByteArray(70000, 'x'), 0, "", "", 1},
        // Only blanks are trimmed: a tab after the maker's name makes an OEM.
        oem_case{"tab_is_no_blank", QByteArray("RESELL\nTAMSEL\t\n"), 1, "RESELL", "TAMSEL\t", 0},
        oem_case{"long_first_line", QByteArray::fromStdString(kLongOemCode) + "\r\nTAMSEL\r\n", 0,
                 kLongOemCode.c_str(), "TAMSEL", 0},
        oem_case{"one_line", QByteArray("ZIDUZIR\n"), 1, "ZIDUZIR", "", 1},
        oem_case{"empty", QByteArray(), 1, "", "", 2},
        oem_case{"binary", QByteArray("\x00\x01\x02\x03", 4), 1, "", "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupCore, ANamedPipeForOemFileIsLoggedNotWaitedOn)
{
    tamsel::testing::work_folder work;
    const tamsel::testing::named_pipe pipe(work.file("oem.oem"));
    const auto errors = startup::read_oem_file(work.file("oem.oem"));
    EXPECT_FALSE(pipe.blocked_a_reader());
    EXPECT_EQ(oem_info.is_oem, 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].description.contains(QStringLiteral("oem.oem")));
}

TEST_F(StartupCore, TitleWordAndCaption)
{
    test_header.test_name = QStringLiteral("ZENK - HP-UX Test #1");
    EXPECT_EQ(startup::welcome_caption(), QStringLiteral(" Practice Test for: ZENK - HP-UX Test #1"));
    oem_info.is_oem = 1;
    oem_info.oem_code = QStringLiteral("ziduzir");
    EXPECT_EQ(startup::welcome_caption(), QStringLiteral("Dorvix Practice Test for: ZENK - HP-UX Test #1"));
    oem_info.is_oem = 0;
    EXPECT_EQ(startup::title_word(), QString());
}

TEST_F(StartupCore, FeedbackLinkAfterMoreThanThreeRuns)
{
    memory_settings_store store;
    EXPECT_FALSE(startup::feedback_link(store, "70123").shown);
    write_setting(store, setting_key::num_times, " 3", "70123");
    EXPECT_FALSE(startup::feedback_link(store, "70123").shown);
    write_setting(store, setting_key::num_times, " 4", "70123");
    EXPECT_TRUE(startup::feedback_link(store, "70123").shown);
    EXPECT_EQ(startup::feedback_link(store, "70123").caption, QString());
    write_setting(store, setting_key::survey_done, "yes", "70123");
    EXPECT_EQ(startup::feedback_link(store, "70123").caption, QStringLiteral("Update Feedback"));
    write_setting(store, setting_key::num_times, "damaged", "70123");
    EXPECT_FALSE(startup::feedback_link(store, "70123").shown);
}

TEST_F(StartupCore, WriteProbe)
{
    tamsel::testing::work_folder work;
    error_log log;
    EXPECT_EQ(startup::write_probe(work.path(), log), startup::probe_result::created);
    EXPECT_EQ(work.read("file.wrt"), "TEST\n");
    EXPECT_EQ(startup::write_probe(work.path(), log), startup::probe_result::already_there);
    EXPECT_TRUE(log.appended().isEmpty());

    // A folder that cannot hold the probe: its path names a file.
    work.write("not_a_folder", "x");
    EXPECT_EQ(startup::write_probe(work.file("not_a_folder"), log), startup::probe_result::failed);
    EXPECT_EQ(log.appended().size(), 1);
}


// A dangling link at the probe's name is not written through: its target is
// never made; the link is kept aside (logged) and the probe is our own file.
TEST_F(StartupCore, WriteProbeKeepsADanglingLinkAsideAndNeverMakesItsTarget)
{
    tamsel::testing::work_folder work;
    tamsel::testing::temporary_folder outside;
    ASSERT_TRUE(QFile::link(outside.file("made-by-us"), work.file("file.wrt")));
    error_log log;
    EXPECT_EQ(startup::write_probe(work.path(), log), startup::probe_result::created);
    EXPECT_FALSE(QFileInfo::exists(outside.file("made-by-us")));
    EXPECT_FALSE(QFileInfo(work.file("file.wrt")).isSymLink());
    EXPECT_EQ(work.read("file.wrt"), "TEST\n");
    EXPECT_TRUE(QFileInfo(work.file("file.wrt.damaged")).isSymLink());
    ASSERT_EQ(log.appended().size(), 1);
    EXPECT_TRUE(log.appended()[0].contains(QStringLiteral("symbolic link")));
}

// Only a file of the program's own at the probe's name is "already there":
// a named pipe or a link to another file is kept aside as ".damaged"
// (logged) and the probe written, without waiting on the pipe.
TEST_F(StartupCore, WriteProbeTakesOnlyAFileOfItsOwnAsAlreadyThere)
{
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "named pipe" : "link to a file");
        tamsel::testing::work_folder work;
        tamsel::testing::temporary_folder outside;
        outside.write("theirs", "theirs");
        std::optional<tamsel::testing::named_pipe> fifo;
        if (pipe)
            fifo.emplace(work.file("file.wrt"));
        else
            ASSERT_TRUE(QFile::link(outside.file("theirs"), work.file("file.wrt")));
        error_log log;
        EXPECT_EQ(startup::write_probe(work.path(), log), startup::probe_result::created);
        EXPECT_EQ(work.read("file.wrt"), "TEST\n");
        EXPECT_EQ(outside.read("theirs"), "theirs");
        EXPECT_TRUE(QFileInfo::exists(work.file("file.wrt.damaged")));
        ASSERT_EQ(log.appended().size(), 1);
        EXPECT_TRUE(log.appended()[0].contains(QStringLiteral("file.wrt.damaged")));
        if (fifo) {
            EXPECT_FALSE(fifo->blocked_a_reader());
        }
    }
}

}  // namespace
