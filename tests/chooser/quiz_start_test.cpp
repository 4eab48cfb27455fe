#include "chooser/categ_file.h"
#include "chooser/quiz_start.h"
#include "platform/file_writes.h"
#include "platform/text_files.h"
#include "quiz/results_file.h"
#include "startup/user_files.h"
#include "chooser_test_support.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamsel;
using namespace tamsel::pick_a_quiz;
using tamsel::testing::asked_entries;
using tamsel::testing::every_nth;
using tamsel::testing::make_plain_bank;
using tamsel::testing::pinned_random;

namespace {

// Flags " f, i" lines for the results flags file, ids in `flagged` set to 1.
QByteArray results_file(const std::set<int>& flagged)
{
    QByteArray text;
    for (int i = 1; i <= 2000; ++i)
        text += " " + QByteArray::number(flagged.count(i) ? 1 : 0) + ", " + QByteArray::number(i) + "\r\n";
    return text;
}

std::set<int> flagged_entries()
{
    std::set<int> flagged;
    for (int i = 1; i <= 2000; ++i)
        if (quiz_run.result_flags[i] == u"1")
            flagged.insert(i);
    return flagged;
}

// The questions the results flags file at path flags.
std::set<int> flags_in(const QString& path)
{
    std::set<int> ids;
    const std::array<QString, kListSlots> flags = user_files::read_results_flags(path);
    for (int id = 1; id <= kMaxQuestions; ++id)
        if (flags[id] != u"0")
            ids.insert(id);
    return ids;
}

// Runs `what` in a process of its own, as another copy of the program
// would; true when it ran and succeeded.
bool as_another_copy(const std::function<bool()>& what)
{
    const pid_t other = ::fork();
    if (other == 0)
        ::_exit(what() ? 0 : 1);
    int status = 0;
    return other > 0 && ::waitpid(other, &status, 0) == other && WIFEXITED(status)
           && WEXITSTATUS(status) == 0;
}

// Clears the step observer a test set, however the test ends.
struct step_observer_cleared {
    ~step_observer_cleared() { text_files::set_step_observer({}); }
};

class QuizStart : public tamsel::testing::chooser_test {
protected:
    chooser_choices choose(int option, const QString& count)
    {
        chooser_choices c;
        c.which_quiz = option;
        c.count_text = count;
        c.student_name = QStringLiteral("bob");
        c.random_questions = false;
        return c;
    }

    // A new case of a table: the shared state and a bank of 48 questions
    // anew, and nothing left of the case before at the results flags file
    // name, its kept-aside copies or the case's log.
    void new_case(const QString& name)
    {
        reset_shared_state();
        make_plain_bank(48);
        const QString kept = name + QStringLiteral(".damaged");
        for (const QString& file : {name, kept, kept + QStringLiteral("-2"), QStringLiteral("case.log")})
            QFile::remove(folder.file(file));
    }
};

TEST_F(QuizStart, OrderOfAnOrdinaryRun)
{
    const struct {
        const char* name;
        int bank;
        int option;
        const char* count;
        std::vector<double> draws;  // empty: bank order
        std::vector<int> asked;
    } cases[] = {
        {"Quiz B, count 10", 48, 2, "10", {}, every_nth(2, 4, 10)},
        {"Quiz D, whole quiz", 48, 4, "12", {}, every_nth(4, 4, 12)},
        {"Ask ALL, full count", 20, 5, "20", {}, every_nth(1, 1, 20)},
        {"Ask ALL, smaller count", 20, 5, "5", {}, every_nth(1, 1, 5)},
        {"Final Exam, smaller count, random", 20, 6, "5", {0.5, 0.0, 0.99, 0.25, 0.75}, {2, 11, 20, 6, 16}},
        {"Quiz A, random", 20, 1, "5", {0.99, 0.0, 0.5, 0.2, 0.4}, {5, 13, 1, 17, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_shared_state();
        make_plain_bank(c.bank);
        chooser_choices choices = choose(c.option, QString::fromLatin1(c.count));
        choices.random_questions = !c.draws.empty();
        auto s = services(c.draws.empty() ? random_source{} : pinned_random(c.draws));
        const start_outcome outcome = command1_click(choices, s);
        EXPECT_EQ(outcome.action, start_action::show_first_question);
        EXPECT_EQ(settings.question_set_mode, QStringLiteral("ALL"));
        EXPECT_EQ(asked_entries(), c.asked);
        EXPECT_EQ(quiz_run.current_position, 0);
        EXPECT_EQ(quiz_run.current_entry, 0);
    }
}

TEST_F(QuizStart, StateSetFromTheChoices)
{
    make_plain_bank(48);
    question_table[7].typed_answer = QStringLiteral("old");
    category_table.asked_counts[100] = 3;
    category_table.asked_counts[101] = 3;
    quiz_run.right_count = 9;
    chooser_choices choices = choose(3, "4");
    choices.timed_quiz = true;
    choices.minutes_text = QStringLiteral("45");
    choices.answer_when_right = true;
    choices.answer_when_wrong = false;
    choices.random_answers = false;
    choices.show_answer_count = false;
    choices.embed_media_player = true;
    choices.show_category_names = false;
    choices.back_button = false;
    choices.live_scoring = false;
    auto s = services();
    command1_click(choices, s);

    EXPECT_EQ(quiz_run.quiz_choice, 3);
    EXPECT_EQ(quiz_run.quiz_start, 3);
    EXPECT_EQ(quiz_run.quiz_stride, 4);
    EXPECT_EQ(quiz_run.questions_to_ask, 4);
    EXPECT_EQ(quiz_run.timed_quiz, 1);
    EXPECT_EQ(quiz_run.time_limit_minutes, 45);
    EXPECT_EQ(quiz_run.quiz_start_time, QDateTime(QDate(2024, 5, 6), QTime(10, 30)));
    EXPECT_EQ(quiz_run.show_answer_when_right, 1);
    EXPECT_EQ(quiz_run.show_answer_when_wrong, 0);
    EXPECT_EQ(quiz_run.random_question_order, 0);
    EXPECT_EQ(quiz_run.random_answer_order, 0);
    EXPECT_EQ(quiz_run.show_answer_count, 0);
    EXPECT_EQ(settings.embed_media_player, 1);
    EXPECT_EQ(settings.show_category_names, 0);
    EXPECT_EQ(quiz_run.back_button_enabled, 0);
    EXPECT_EQ(quiz_run.live_scoring, 0);
    EXPECT_EQ(quiz_run.ask_saved_wrong, 99);
    EXPECT_EQ(quiz_run.right_count, 0);
    EXPECT_TRUE(question_table[7].typed_answer.isEmpty());
    EXPECT_EQ(category_table.asked_counts[100], 0);
    EXPECT_EQ(category_table.asked_counts[101], 3);
    // Entries 1 .. stride x count are "not yet answered", and so are the
    // entries asked.
    EXPECT_EQ(question_table[16].answer_state, kStateNotAnswered);
    EXPECT_EQ(question_table[17].answer_state, 0);
}

TEST_F(QuizStart, CountAndMinutesTextsOutOfRangeKeepTheValueBefore)
{
    const struct {
        const char* text;
        int count;    // previous count 12
        int minutes;  // previous minutes 45
    } cases[] = {
        {"7", 7, 7},        {" 7 ", 7, 7},     {"2.5", 2, 2},   {"3.5", 4, 4},     {"abc", 12, 45},
        {"", 12, 45},       {"12abc", 12, 45}, {"0", 12, 1},    {"-5", 12, 1},     {"3000", 12, 3000},
        {"99999", 12, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        reset_shared_state();
        make_plain_bank(48);
        quiz_run.time_limit_minutes = 45;
        chooser_choices choices = choose(1, QString::fromLatin1(c.text));
        choices.minutes_text = QString::fromLatin1(c.text);
        auto s = services();
        command1_click(choices, s);
        EXPECT_EQ(quiz_run.questions_to_ask, c.count);
        EXPECT_EQ(quiz_run.time_limit_minutes, c.minutes);
    }
    // No value before: at least one minute.
    reset_shared_state();
    make_plain_bank(48);
    chooser_choices choices = choose(1, "3");
    choices.minutes_text = QStringLiteral("soon");
    auto s = services();
    command1_click(choices, s);
    EXPECT_EQ(quiz_run.time_limit_minutes, 1);
}

TEST_F(QuizStart, UserNameIsCleanedSavedAndNamesTheFiles)
{
    const struct {
        QString typed;
        QString name;
    } cases[] = {
        {QStringLiteral("a.b c!"), QStringLiteral("A B C ")},
        {QStringLiteral("***"), QStringLiteral("   ")},
        {QString(), QStringLiteral("STUDENT")},
        {QStringLiteral("\u0418\u0432\u0430\u043d"), QStringLiteral("\u0418\u0412\u0410\u041d")},
    };
    // Another user whose name differs only in letters beyond A-Z has flags
    // of his own, which must not be read.
    folder.write(user_files::results_file_name("70123", QStringLiteral("\u041f\u0415\u0422\u0420")),
                 results_file({10}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        reset_shared_state();
        make_plain_bank(20);
        folder.write(user_files::results_file_name("70123", c.name), results_file({6}));
        chooser_choices choices = choose(1, "1");
        choices.student_name = c.typed;
        auto s = services();
        command1_click(choices, s);
        EXPECT_EQ(program.student_name, c.name);
        EXPECT_EQ(read_setting(store, setting_key::studentname), c.name);
        // The flags of that user's file were read.
        EXPECT_EQ(flagged_entries(), (std::set<int>{1, 6}));
    }
}

TEST_F(QuizStart, SavedWrongAsksTheFlaggedQuestionsOfTheQuizOrAnOrdinaryRun)
{
    const struct {
        const char* name;
        std::set<int> flagged;
        bool random;
        const char* mode;
        std::vector<int> asked;
    } cases[] = {
        {"flags in Quiz B", {3, 6, 10, 30}, false, "SAVED_WRONG", {6, 10, 30}},
        {"flags in Quiz B, random order does not shuffle", {3, 6, 10, 30}, true, "SAVED_WRONG", {6, 10, 30}},
        {"no flag in Quiz B", {1, 3}, false, "ALL", every_nth(2, 4, 12)},
        {"no file", {}, false, "ALL", every_nth(2, 4, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_shared_state();
        make_plain_bank(48);
        QFile::remove(QStringLiteral("70123.BOB.results"));
        if (!c.flagged.empty())
            folder.write(QStringLiteral("70123.BOB.results"), results_file(c.flagged));
        chooser_choices choices = choose(2, "12");
        choices.ask_wrong = true;
        choices.random_questions = c.random;
        auto s = services(pinned_random({0.7, 0.1, 0.4}));
        const start_outcome outcome = command1_click(choices, s);
        EXPECT_EQ(outcome.action, start_action::show_first_question);
        EXPECT_TRUE(outcome.message.isEmpty());
        EXPECT_EQ(settings.question_set_mode, QString::fromLatin1(c.mode));
        EXPECT_EQ(asked_entries(), c.asked);
    }
}

// A results flags file with CR alone, LF or CR LF line ends is sound: its
// flags are asked, nothing is logged and the file stays where it is.
TEST_F(QuizStart, AResultsFileOfAnyLineEndIsSound)
{
    for (const char* line_end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(QByteArray(line_end).toHex().toStdString());
        reset_shared_state();
        make_plain_bank(48);
        error_log case_log(folder.file(QStringLiteral("case.log")));
        const QByteArray text = results_file({6, 30}).replace("\r\n", line_end);
        folder.write(QStringLiteral("70123.BOB.results"), text);
        chooser_choices choices = choose(2, "12");
        choices.ask_wrong = true;
        start_services s{store, case_log, {}, {}, compiled_bank_finder()};
        const start_outcome outcome = command1_click(choices, s);
        EXPECT_EQ(settings.question_set_mode, QStringLiteral("SAVED_WRONG"));
        EXPECT_EQ(asked_entries(), (std::vector<int>{6, 30}));
        EXPECT_TRUE(case_log.appended().isEmpty()) << case_log.appended().join(u'\n').toStdString();
        EXPECT_TRUE(outcome.notices.isEmpty());
        EXPECT_EQ(folder.read(QStringLiteral("70123.BOB.results")), text);
        QFile::remove(folder.file(QStringLiteral("case.log")));
    }
}

// A results flags file that is not one the program wrote is read as far as
// it goes, then kept aside under a name of its own before the run's end can
// write over it: logged, and the user is told once. A later damaged file
// never replaces an earlier kept copy.
TEST_F(QuizStart, ADamagedResultsFileIsKeptAsideLoggedAndTold)
{
    const QString name = QStringLiteral("70123.BOB.results");
    const QByteArray cut_short = results_file({6}).left(300);
    const QByteArray other = "not a results file\r\n";
    int kept = 0;
    for (const QByteArray& damaged : {cut_short, other}) {
        ++kept;
        reset_shared_state();
        make_plain_bank(48);
        error_log case_log(folder.file(QStringLiteral("case.log")));
        folder.write(name, damaged);
        chooser_choices choices = choose(2, "12");
        choices.ask_wrong = true;
        start_services s{store, case_log, {}, {}, compiled_bank_finder()};
        const start_outcome outcome = command1_click(choices, s);
        const QString aside = name + (kept == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-2"));
        EXPECT_FALSE(QFileInfo::exists(folder.file(name)));
        EXPECT_EQ(folder.read(aside), damaged);
        ASSERT_EQ(case_log.appended().size(), 1);
        EXPECT_TRUE(case_log.appended()[0].contains(aside)) << case_log.appended()[0].toStdString();
        EXPECT_EQ(outcome.notices, QStringList{text_files::kept_aside_message(name, aside)});
        if (kept == 1) {
            EXPECT_EQ(asked_entries(), (std::vector<int>{6})) << "the flags of the cut file are still asked";
        }
        QFile::remove(folder.file(QStringLiteral("case.log")));
    }
    EXPECT_EQ(folder.read(name + QStringLiteral(".damaged")), cut_short);
}

// A damaged results flags file is kept aside at the start, and another copy
// of the program may write a new one before this run ends. The run's end
// sets in the file as it is then what the run changed and the flags the
// damaged file had set; the other copy's flags stay, and so do those past
// the damaged file's cut. With nothing at the name then, the run's flags
// are written alone.
TEST_F(QuizStart, ARunThatReadADamagedResultsFileKeepsTheFlagsAnotherCopyWroteSince)
{
    const QString name = QStringLiteral("70123.BOB.results");
    const std::set<int> in_damaged = {30, 40};
    QList<QByteArray> lines = results_file(in_damaged).split('\n');
    const QByteArray cut_short = lines.mid(0, 1000).join('\n') + "\n 0, 1";
    const struct {
        const char* name;
        std::optional<std::set<int>> other_copy;  // what the other copy wrote since; nullopt: nothing
    } cases[] = {
        {"another copy ended a run since", std::set<int>{3, 1500}},
        {"nothing at the name", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new_case(name);
        folder.write(name, cut_short);
        error_log case_log(folder.file(QStringLiteral("case.log")));
        chooser_choices choices = choose(2, "2");
        start_services s{store, case_log, {}, {}, compiled_bank_finder()};
        const start_outcome outcome = command1_click(choices, s);
        ASSERT_EQ(outcome.notices.size(), 1);
        ASSERT_FALSE(QFileInfo::exists(folder.file(name)));
        const std::vector<int> asked = asked_entries();
        ASSERT_EQ(asked.size(), 2u);
        for (const int id : {3, 30, 40, 1500})
            ASSERT_TRUE(std::find(asked.begin(), asked.end(), id) == asked.end()) << id;
        if (c.other_copy)
            folder.write(name, results_file(*c.other_copy));

        // The run misses its first question and gets its second right.
        quiz_run.result_flags[asked[0]] = QStringLiteral("1");
        quiz_run.result_flags[asked[1]] = QStringLiteral("0");
        ASSERT_FALSE(quest::write_results_file(case_log).has_value());

        std::set<int> expected = in_damaged;
        expected.insert(asked[0]);
        if (c.other_copy)
            expected.insert(c.other_copy->begin(), c.other_copy->end());
        std::set<int> saved;
        const std::array<QString, kListSlots> flags = user_files::read_results_flags(folder.file(name));
        for (int id = 1; id <= kMaxQuestions; ++id)
            if (flags[id] != u"0")
                saved.insert(id);
        EXPECT_EQ(saved, expected);
        EXPECT_EQ(folder.read(name + QStringLiteral(".damaged")), cut_short);
        QFile::remove(folder.file(QStringLiteral("case.log")));
    }
}

// A results flags file damaged while a run waits on its page (the run
// started on no file) is kept aside at the run's end before the new file is
// written: logged, told once, and the flags it had set as far as it can be
// read are written with the run's, as after a damaged file at the start.
TEST_F(QuizStart, AFlagsFileDamagedWhileARunWaitsIsKeptAsideAtTheRunsEnd)
{
    const QString name = QStringLiteral("70123.BOB.results");
    const QString kept = name + QStringLiteral(".damaged");
    const QByteArray sound = results_file({10, 1500});
    const QList<QByteArray> lines = sound.split('\n');
    tamsel::testing::temporary_folder outside;
    outside.write(QStringLiteral("theirs"), sound);
    enum class laid { bytes, far_too_large, link };
    const struct {
        const char* name;
        QByteArray contents;
        laid how;
        std::set<int> readable;  // the flags the damaged file still gives
    } rows[] = {
        {"cut short at 1,000 lines", lines.mid(0, 1000).join('\n') + "\n 0, 1", laid::bytes, {10}},
        {"cut mid-line", sound.left(sound.indexOf(" 1, 1500") + 3), laid::bytes, {10, 1500}},
        {"4,000 lines", sound + results_file({20}), laid::bytes, {10, 1500}},
        {"NUL bytes first", QByteArray(8, '\0') + "\r\n" + lines.mid(1).join('\n'), laid::bytes, {10, 1500}},
        {"garbage", "not a results file\r\n\x01\xff\xfe\r\n", laid::bytes, {}},
        {"empty", "", laid::bytes, {}},
        {"far too large", sound, laid::far_too_large, {}},
        {"a link to a flags file", {}, laid::link, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        new_case(name);
        error_log case_log(folder.file(QStringLiteral("case.log")));
        chooser_choices choices = choose(1, "1");
        start_services s{store, case_log, {}, {}, compiled_bank_finder()};
        ASSERT_TRUE(command1_click(choices, s).notices.isEmpty());
        ASSERT_EQ(asked_entries().size(), 1u);
        const int asked = question_table[asked_entries()[0]].question_id;
        ASSERT_EQ(r.readable.count(asked), 0u);

        // While the run waits on its page, the file is put in place damaged.
        if (r.how == laid::link) {
            ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("theirs")), folder.file(name)));
        } else {
            folder.write(name, r.contents);
            if (r.how == laid::far_too_large) {
                ASSERT_TRUE(QFile(folder.file(name)).resize(2 * user_files::kResultsFileCap));  // sparse
            }
        }
        // The run's question is left blank and the run ends.
        QString notice;
        ASSERT_FALSE(quest::write_results_file(case_log, &notice).has_value());

        std::set<int> expected = r.readable;
        expected.insert(asked);
        EXPECT_EQ(flags_in(folder.file(name)), expected);
        EXPECT_EQ(folder.read(name).count("\r\n"), 2000);
        ASSERT_TRUE(QFileInfo::exists(folder.file(kept)) || QFileInfo(folder.file(kept)).isSymLink());
        if (r.how == laid::link) {
            EXPECT_TRUE(QFileInfo(folder.file(kept)).isSymLink());
            EXPECT_EQ(outside.read(QStringLiteral("theirs")), sound);
        } else if (r.how == laid::far_too_large) {
            EXPECT_EQ(QFileInfo(folder.file(kept)).size(), 2 * user_files::kResultsFileCap);
        } else {
            EXPECT_EQ(folder.read(kept), r.contents);
        }
        EXPECT_FALSE(QFileInfo::exists(folder.file(kept + QStringLiteral("-2"))));
        EXPECT_EQ(notice, text_files::kept_aside_message(name, kept));
        ASSERT_EQ(case_log.appended().size(), 1) << case_log.appended().join(u'\n').toStdString();
        EXPECT_TRUE(case_log.appended()[0].contains(kept));
    }
}

// A damaged results flags file that a start read is kept aside only if it
// is still the file at the name once the folder's lock is held. Here the
// set-aside is held back between the read and the rename (a slow disk, a
// busy machine) while another copy writes the name: the start reads the
// file as it is then, a sound file is never moved, and every flag stays.
TEST_F(QuizStart, ASetAsideHeldBackWhileAnotherCopyWritesNeverMovesItsFile)
{
    const QString name = QStringLiteral("70123.BOB.results");
    const QString kept = name + QStringLiteral(".damaged");
    const QByteArray damaged = results_file({10}).left(1000 * 7);
    const QByteArray damaged_again = results_file({20}).left(2000 * 6);
    const struct {
        const char* name;
        std::function<bool()> other_copy;     // what it does while the set-aside is held back
        std::optional<QByteArray> kept_bytes;  // what lies at ".damaged" at the end
        bool start_keeps_it;                   // the start still finds a damaged file to keep aside
        std::set<int> flags;                   // the file's flags at the end, besides this run's
    } rows[] = {
        {"another copy ends its run on the damaged file",
         [] {
             // It started on no file and missed question 45.
             for (int id = 1; id <= kMaxQuestions; ++id)
                 quiz_run.result_flags[id] = quiz_run.result_flags_read[id] = QStringLiteral("0");
             quiz_run.result_flags[45] = QStringLiteral("1");
             error_log other_log(QStringLiteral("other.log"));
             return !quest::write_results_file(other_log).has_value();
         },
         damaged, false, {10, 45}},
        {"another copy puts a sound file in its place",
         [name] { return file_writes::write_whole(name, results_file({7})).ok(); }, std::nullopt, false, {7}},
        {"another damaged file is put in its place",
         [name, damaged_again] { return file_writes::write_whole(name, damaged_again).ok(); },
         damaged_again, true, {20}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        new_case(name);
        folder.write(name, damaged);
        error_log case_log(folder.file(QStringLiteral("case.log")));
        chooser_choices choices = choose(1, "1");
        start_services s{store, case_log, {}, {}, compiled_bank_finder()};
        bool held = false;
        bool other_wrote = false;
        const step_observer_cleared cleared;
        text_files::set_step_observer([&](QStringView step, const QString& path) {
            if (step != u"keep aside" || path != name || held)
                return;
            held = true;
            other_wrote = as_another_copy(r.other_copy);
        });
        const start_outcome outcome = command1_click(choices, s);
        text_files::set_step_observer({});
        ASSERT_TRUE(held) << "the start never came to keep the damaged file aside";
        ASSERT_TRUE(other_wrote);
        EXPECT_EQ(outcome.notices.size(), r.start_keeps_it ? 1 : 0);
        EXPECT_EQ(case_log.appended().size(), r.start_keeps_it ? 1 : 0)
            << case_log.appended().join(u'\n').toStdString();
        ASSERT_EQ(asked_entries().size(), 1u);
        const int asked = question_table[asked_entries()[0]].question_id;
        ASSERT_EQ(r.flags.count(asked), 0u);

        // The run's question is left blank and the run ends.
        QString notice;
        ASSERT_FALSE(quest::write_results_file(case_log, &notice).has_value());
        EXPECT_TRUE(notice.isEmpty());

        std::set<int> expected = r.flags;
        expected.insert(asked);
        EXPECT_EQ(flags_in(folder.file(name)), expected);
        if (r.kept_bytes) {
            EXPECT_EQ(folder.read(kept), *r.kept_bytes);
        } else {
            EXPECT_FALSE(QFileInfo::exists(folder.file(kept)));
        }
        EXPECT_FALSE(QFileInfo::exists(folder.file(kept + QStringLiteral("-2"))));
    }
}

// What lies at the results flags file's name and is no regular file, or is
// far larger than such a file can be, is never waited on or loaded: it is
// damaged, kept aside, logged and told, and no flag is taken from it.
TEST_F(QuizStart, AResultsFileThatIsNoFileOrTooLargeIsKeptAside)
{
    const QString name = QStringLiteral("70123.BOB.results");
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "named pipe" : "100 MB");
        reset_shared_state();
        make_plain_bank(48);
        QFile::remove(folder.file(QStringLiteral("error.log")));
        std::optional<tamsel::testing::named_pipe> fifo;
        if (pipe) {
            fifo.emplace(folder.file(name));
        } else {
            folder.write(name, results_file({6}));
            ASSERT_TRUE(QFile(folder.file(name)).resize(100 * 1024 * 1024));  // sparse: no disk is used
        }
        chooser_choices choices = choose(2, "12");
        choices.ask_wrong = true;
        error_log case_log(folder.file(QStringLiteral("case.log")));
        start_services s{store, case_log, {}, {}, compiled_bank_finder()};
        const start_outcome outcome = command1_click(choices, s);
        if (fifo) {
            EXPECT_FALSE(fifo->blocked_a_reader());
        }
        const QString aside = name + (pipe ? QStringLiteral(".damaged-2") : QStringLiteral(".damaged"));
        EXPECT_EQ(settings.question_set_mode, QStringLiteral("ALL"));
        EXPECT_TRUE(QFileInfo::exists(folder.file(aside)));
        EXPECT_FALSE(QFileInfo::exists(folder.file(name)));
        ASSERT_EQ(case_log.appended().size(), 1);
        EXPECT_TRUE(case_log.appended()[0].contains(aside));
        EXPECT_EQ(outcome.notices.size(), 1);
        QFile::remove(folder.file(QStringLiteral("case.log")));
    }
}

TEST_F(QuizStart, RetakeKeepsTheMissedQuestionsOfTheRetakenQuiz)
{
    const struct {
        const char* name;
        int quiz_choice;
        std::vector<int> asked;
    } cases[] = {
        {"Quiz C", 3, {3, 7, 11}},
        {"Quiz A", 1, {5}},
        {"Final Exam", 6, {3, 5, 7, 12, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_shared_state();
        make_plain_bank(40);
        quiz_run.quiz_choice = static_cast<int16>(c.quiz_choice);
        quiz_run.retake_request = static_cast<int16>(c.quiz_choice);
        const int missed[] = {3, 5, 7, 12, 11, 2500, 0};
        quiz_run.missed_count = 7;
        for (int k = 0; k < 7; ++k)
            quiz_run.missed_list[k + 1] = static_cast<int16>(missed[k]);
        chooser_choices choices = choose(1, "10");
        choices.random_questions = true;
        auto s = services(pinned_random({0.9}));
        const std::optional<start_outcome> outcome = retake_on_load(choices, s);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->action, start_action::show_first_question);
        EXPECT_EQ(choices.which_quiz, c.quiz_choice);
        EXPECT_TRUE(choices.ask_wrong);
        EXPECT_EQ(settings.question_set_mode, QStringLiteral("IMMEDIATE_WRONG"));
        EXPECT_EQ(asked_entries(), c.asked);
        EXPECT_EQ(quiz_run.missed_count, 0);
        EXPECT_EQ(quiz_run.retake_missed, 1);
        EXPECT_EQ(quiz_run.retake_request, 0);
    }
}

TEST_F(QuizStart, RetakeWithNothingMissedShowsTheMessage)
{
    make_plain_bank(40);
    quiz_run.quiz_choice = 2;
    quiz_run.retake_request = 2;
    chooser_choices choices = choose(1, "10");
    auto s = services();
    const std::optional<start_outcome> outcome = retake_on_load(choices, s);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->action, start_action::no_wrong_questions);
    EXPECT_EQ(outcome->message, QStringLiteral("You did not get any wrong."));

    quiz_run.retake_request = 0;
    EXPECT_FALSE(retake_on_load(choices, s).has_value());
    EXPECT_EQ(quiz_run.retake_missed, 0);
}

TEST_F(QuizStart, CategoryStartAsksTheChosenCategoriesWithCategoryZeroAsOne)
{
    make_plain_bank(12, {"Alpha", "Beta", "Gamma"}, [](int i) { return i % 3; });
    chooser_choices choices = choose(2, "3");
    choices.ask_wrong = true;
    auto s = services();
    const start_outcome outcome = cmd_start_cat_quiz_click(choices, {" alpha "}, s);
    EXPECT_EQ(outcome.action, start_action::show_first_question);
    EXPECT_EQ(choices.which_quiz, 5);
    EXPECT_EQ(choices.count_text, QStringLiteral("12"));
    EXPECT_FALSE(choices.ask_wrong);
    EXPECT_EQ(category_table.category_mode, -1);
    EXPECT_EQ(settings.question_set_mode, QStringLiteral("CATEGORIES"));
    EXPECT_EQ(asked_entries(), (std::vector<int>{1, 3, 4, 6, 7, 9, 10, 12}));

    // Random order shuffles among the chosen questions only.
    reset_shared_state();
    make_plain_bank(12, {"Alpha", "Beta", "Gamma"}, [](int i) { return i % 3; });
    choices = choose(1, "3");
    choices.random_questions = true;
    auto r = services(pinned_random({0.99, 0.5, 0.0}));
    cmd_start_cat_quiz_click(choices, {"Beta"}, r);
    std::vector<int> asked = asked_entries();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int>{2, 5, 8, 11}));
}

TEST_F(QuizStart, CategoryStartWithAnEmptyListIsRefused)
{
    make_plain_bank(12);
    category_table.chosen[2] = -1;
    category_table.chosen[60] = -1;
    chooser_choices choices = choose(2, "3");
    choices.ask_wrong = true;
    auto s = services();
    const start_outcome outcome = cmd_start_cat_quiz_click(choices, {}, s);
    EXPECT_EQ(outcome.action, start_action::refused);
    EXPECT_EQ(outcome.message, QStringLiteral("You must select at least one category"));
    EXPECT_EQ(category_table.category_mode, -1);
    EXPECT_EQ(category_table.chosen[2], 0);
    EXPECT_EQ(category_table.chosen[60], -1);
    EXPECT_EQ(choices.which_quiz, 5);
    EXPECT_FALSE(choices.ask_wrong);
    EXPECT_TRUE(settings.question_set_mode.isEmpty());  // nothing was started
    EXPECT_TRUE(program.student_name.isEmpty());
}

TEST_F(QuizStart, CategoryFileRunAsksItsMissedQuestionsInOrder)
{
    QStringList names;
    for (int c = 1; c <= 12; ++c)
        names << QStringLiteral("C%1").arg(c);
    make_plain_bank(240, names, [](int i) { return i % 12 + 1; });
    folder.write(QStringLiteral("70123.BOB.categ.results"), "True\r\n 1, 3, 12;\r\n 2\r\n 17\r\n 230\r\n");
    folder.write(QStringLiteral("70123.BOB.results"), results_file({8, 230}));
    chooser_choices choices = choose(2, "60");
    choices.ask_wrong = true;
    auto s = services();
    const start_outcome outcome = command1_click(choices, s);
    EXPECT_EQ(outcome.action, start_action::show_first_question);
    EXPECT_EQ(settings.question_set_mode, QStringLiteral("CATEG_WRONG"));
    EXPECT_EQ(category_table.category_mode, -1);
    EXPECT_EQ(asked_entries(), (std::vector<int>{17, 230}));
    // The saved flags of questions not asked stay as they were.
    EXPECT_EQ(flagged_entries(), (std::set<int>{8, 17, 230}));
}

TEST_F(QuizStart, ARandomQuizNeverDrawsAnEntryPastTheBank)
{
    // 229 questions: 57 per quiz. Quiz D's 58th index would be entry 232.
    for (int option : {4, 1}) {
        SCOPED_TRACE(option);
        reset_shared_state();
        make_plain_bank(229);
        quiz_run.questions_to_ask = 57;
        chooser_choices choices = choose(option, "57");
        choices.random_questions = true;
        auto s = services(pinned_random({0.9999, 0.999, 0.5}));
        command1_click(choices, s);
        const std::vector<int> asked = asked_entries();
        ASSERT_EQ(asked.size(), 57u);
        const std::set<int> distinct(asked.begin(), asked.end());
        EXPECT_EQ(distinct.size(), 57u);
        for (int entry : asked) {
            EXPECT_GE(entry, 1);
            EXPECT_LE(entry, 229);
            EXPECT_EQ((entry - option) % 4, 0);
        }
        if (option == 1) {
            EXPECT_TRUE(distinct.count(229));  // Quiz A's 58th question can still be drawn
        }
    }
}

TEST_F(QuizStart, OnlyTheQuestionsAskedStartAsNotAnsweredRight)
{
    struct setup {
        const char* name;
        std::function<start_outcome(chooser_choices&, start_services&)> start;
        int option;
        const char* count;
        bool ask_wrong;
        bool random;
        std::set<int> saved;  // flags in the results flags file
    };
    const setup cases[] = {
        {"random part of all questions", &command1_click, 5, "5", false, true, {19}},
        {"categories", [](chooser_choices& c, start_services& s) { return cmd_start_cat_quiz_click(c, {"Beta"}, s); },
         5, "20", false, false, {19}},
        {"saved wrong", &command1_click, 2, "5", true, false, {6, 10, 19}},
        {"retake", [](chooser_choices& c, start_services& s) { return *retake_on_load(c, s); }, 1, "5", false, false,
         {19}},
        {"category file", &command1_click, 1, "5", true, false, {19}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_shared_state();
        make_plain_bank(20, {"Alpha", "Beta"}, [](int i) { return i <= 10 ? 1 : 2; });
        QFile::remove(QStringLiteral("70123.BOB.categ.results"));
        folder.write(QStringLiteral("70123.BOB.results"), results_file(c.saved));
        if (std::string(c.name) == "retake") {
            quiz_run.retake_request = 5;
            quiz_run.quiz_choice = 5;
            quiz_run.missed_count = 2;
            quiz_run.missed_list[1] = 14;
            quiz_run.missed_list[2] = 3;
        }
        if (std::string(c.name) == "category file")
            folder.write(QStringLiteral("70123.BOB.categ.results"), "True\r\n 2;\r\n 2\r\n 12\r\n 8\r\n");
        chooser_choices choices = choose(c.option, QString::fromLatin1(c.count));
        choices.ask_wrong = c.ask_wrong;
        choices.random_questions = c.random;
        auto s = services(pinned_random({0.95, 0.6, 0.3}));
        c.start(choices, s);

        const std::vector<int> asked = asked_entries();
        ASSERT_FALSE(asked.empty());
        std::set<int> expected(asked.begin(), asked.end());
        expected.insert(c.saved.begin(), c.saved.end());
        EXPECT_EQ(flagged_entries(), expected);
        for (int entry : asked)
            EXPECT_EQ(question_table[entry].answer_state, kStateNotAnswered);
    }
}

TEST_F(QuizStart, ACategoryFileWithoutPositionsCountsAsAbsent)
{
    const struct {
        const char* name;
        QByteArray categ_file;
        std::set<int> saved;
        const char* mode;
        std::vector<int> asked;
        int log_lines;
    } cases[] = {
        {"missed count 0, flags saved", "True\r\n 1;\r\n 0\r\n", {6, 10}, "SAVED_WRONG", {6, 10}, 0},
        {"missed count 0, no flags", "True\r\n 1;\r\n 0\r\n", {}, "ALL", every_nth(2, 4, 5), 0},
        {"ids beyond the bank", "True\r\n 1;\r\n 2\r\n 900\r\n 901\r\n", {6}, "SAVED_WRONG", {6}, 0},
        {"damaged", "Maybe\r\n 1;\r\n 1\r\n 3\r\n", {}, "ALL", every_nth(2, 4, 5), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_shared_state();
        make_plain_bank(20);
        error_log case_log(folder.file(QStringLiteral("case.log")));
        folder.write(QStringLiteral("70123.BOB.categ.results"), c.categ_file);
        folder.write(QStringLiteral("70123.BOB.results"), results_file(c.saved));
        chooser_choices choices = choose(2, "5");
        choices.ask_wrong = true;
        start_services s{store, case_log, {}, {}, compiled_bank_finder()};
        const start_outcome outcome = command1_click(choices, s);
        EXPECT_EQ(outcome.action, start_action::show_first_question);
        EXPECT_EQ(settings.question_set_mode, QString::fromLatin1(c.mode));
        EXPECT_EQ(category_table.category_mode, 0);
        EXPECT_EQ(asked_entries(), c.asked);
        EXPECT_EQ(case_log.appended().size(), c.log_lines);
        QFile::remove(folder.file(QStringLiteral("case.log")));
    }
}

// A category-quiz file that cannot be used is kept aside, logged and told,
// before the results window of the run can write over it.
TEST_F(QuizStart, ADamagedCategoryFileIsKeptAside)
{
    make_plain_bank(20);
    const QString name = QStringLiteral("70123.BOB.categ.results");
    folder.write(name, "Maybe\r\n 1;\r\n 1\r\n 3\r\n");
    chooser_choices choices = choose(2, "5");
    choices.ask_wrong = true;
    auto s = services();
    const start_outcome outcome = command1_click(choices, s);
    EXPECT_EQ(settings.question_set_mode, QStringLiteral("ALL"));
    EXPECT_FALSE(QFileInfo::exists(folder.file(name)));
    EXPECT_EQ(folder.read(name + QStringLiteral(".damaged")), "Maybe\r\n 1;\r\n 1\r\n 3\r\n");
    ASSERT_EQ(log.appended().size(), 1);
    EXPECT_TRUE(log.appended()[0].contains(name + QStringLiteral(".damaged")));
    EXPECT_EQ(outcome.notices, QStringList{text_files::kept_aside_message(name, name + QStringLiteral(".damaged"))});
}

}  // namespace
