// Grading: choice and fill-in answers, regrading, the live score, the
// category counts and the lab result files.

#include "model/run_state.h"
#include "platform/ini_reader.h"
#include "quiz/grading.h"
#include "quiz/labs.h"
#include "quiz/quest_driver.h"
#include "quiz_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

using namespace tamsel;
using namespace tamsel::quest;

namespace {

constexpr int kGauge = 1000;

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

class Grading : public tamsel::testing::quiz_test {
protected:
    grade_view grade(int entry, std::array<int16, 7> selections)
    {
        show_entry(entry);
        question_table[entry].selections = selections;
        return check_answer(kGauge);
    }
    grade_view grade_typed(const QString& typed)
    {
        show_entry(3);
        question_table[3].typed_answer = typed;
        return check_answer(kGauge);
    }
};

TEST_F(Grading, ChoiceIsRightOnlyForExactlyTheMarkedSlots)
{
    struct row {
        const char* name;
        int entry;
        std::array<int16, 7> selections;
        int16 grade;
        const char* given;
    } rows[] = {
        {"both marked", 2, {0, 1, 0, 1, 0, 0, 0}, 1, " A C"},
        {"superset", 2, {0, 1, 0, 1, 1, 0, 0}, 99, " A C D"},
        {"subset", 2, {0, 1, 0, 0, 0, 0, 0}, 99, " A"},
        {"empty choice", 2, {}, 99, ""},
        {"radio right", 1, {0, 0, 1, 0, 0, 0, 0}, 1, " B"},
        {"radio wrong", 1, {0, 1, 0, 0, 0, 0, 0}, 99, " A"},
        {"radio none", 1, {}, 99, ""},
        {"a slot beyond the answers", 1, {0, 0, 1, 0, 0, 0, 1}, 99, " B F"},
        {"selection 2 is not a choice", 1, {0, 0, 1, 2, 0, 0, 0}, 1, " B"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        start_run({r.entry});
        const grade_view view = grade(r.entry, r.selections);
        EXPECT_EQ(view.last_grade, r.grade);
        EXPECT_EQ(quiz_run.last_grade, r.grade);
        EXPECT_EQ(quiz_run.given_answers[r.entry], QString::fromUtf8(r.given));
        EXPECT_EQ(question_table[r.entry].answer_state, r.grade == 1 ? kStateRight : kStateWrong);
        EXPECT_EQ(quiz_run.result_flags[r.entry], r.grade == 1 ? QStringLiteral("0") : QStringLiteral("1"));
    }
    // A question without any correct mark is right with no choice made.
    start_run({4});
    question_table[4].correct_marks = {};
    EXPECT_EQ(grade(4, {}).last_grade, 1);
}

// A bank may mark a slot that holds no answer. That slot is never shown, so
// its mark cannot be chosen: the question is graded on the marks of its
// answers, counts one correct answer and shows one letter as correct.
TEST_F(Grading, AMarkOnASlotWithoutAnAnswerTakesNoPart)
{
    start_run({2});
    question_record& q = question_table[2];
    q.correct_marks = {0, 1, 0, 0, 0, 0, 1};
    q.answers[6].clear();
    q.answers[5] = QStringLiteral(" ");
    q.correct_marks[5] = 1;
    EXPECT_EQ(correct_count_of(q), 1);
    EXPECT_EQ(grade(2, {0, 1, 0, 0, 0, 0, 0}).last_grade, 1);
    EXPECT_EQ(grade(2, {0, 1, 0, 1, 0, 0, 0}).last_grade, 99);
}

TEST_F(Grading, FillInIgnoresCaseAndOuterBlanksAndReadsTheEnDashAsAHyphen)
{
    struct row {
        const char* typed;
        int16 grade;
    } rows[] = {
        {"0-1023", 1},        {"  0-1023   ", 1},   {"0 TO 1023", 1}, {"0 to 1023 ", 1},
        {"0 - 1023", 99},     {"0-1023x", 99},      {"1023", 99},     {"", 99},
        {"   ", 99},          {"\t0-1023", 99},     // only blanks are trimmed
        {"0\u20131023", 99},  // the dash of the bank, typed: the bank's copy now has a hyphen
    };
    for (const row& r : rows) {
        const QString typed = QString::fromUtf8(r.typed);
        SCOPED_TRACE(r.typed);
        start_run({3});
        EXPECT_EQ(grade_typed(typed).last_grade, r.grade);
        EXPECT_EQ(quiz_run.given_answers[3], typed) << "kept as typed";
        EXPECT_EQ(current_question.answers[1], QStringLiteral("0-1023")) << "the copy keeps the hyphen";
        EXPECT_EQ(question_table[3].answers[1], QStringLiteral("0\u20131023")) << "the bank entry keeps its dash";
    }
    // Any non-empty slot is accepted, marked or not; an empty slot never is.
    start_run({3});
    question_table[3].answers[4] = QStringLiteral("zero through 1023");
    EXPECT_EQ(grade_typed(QStringLiteral("Zero Through 1023")).last_grade, 1);
}

TEST_F(Grading, RegradingMovesTheCategoryCountOncePerChange)
{
    start_run({1, 2});
    struct step {
        std::array<int16, 7> selections;
        int16 right_counts;
        int16 right_count;
        const char* flag;
    } steps[] = {
        {{0, 0, 1}, 1, 1, "0"},  // right
        {{0, 0, 1}, 1, 1, "0"},  // right again (Back, Next): counted once
        {{0, 1, 0}, 0, 0, "1"},  // now wrong: the category count drops
        {{0, 1, 0}, 0, 0, "1"},  // wrong again: not below 0
        {{0, 0, 1}, 1, 1, "0"},
    };
    int n = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(++n);
        grade(1, s.selections);
        EXPECT_EQ(category_table.right_counts[1], s.right_counts);
        EXPECT_EQ(quiz_run.right_count, s.right_count);
        EXPECT_EQ(quiz_run.result_flags[1], QString::fromUtf8(s.flag));
    }
    // Category 0 counts in category 1's right answers.
    question_table[2].category = 0;
    grade(2, {0, 1, 0, 1});
    EXPECT_EQ(category_table.right_counts[1], 2);
    // A category outside the table changes no counter.
    question_table[2].category = 400;
    question_table[2].answer_state = kStateNotAnswered;
    grade(2, {0, 1, 0, 1});
    EXPECT_EQ(category_table.right_counts[1], 2);
}

TEST_F(Grading, PercentTexts)
{
    struct row {
        int right, graded;
        const char* text;
    } rows[] = {
        {1, 3, " 33.3%"}, {2, 2, " 100%"}, {2, 3, " 66.7%"}, {1, 2, " 50%"},
        {0, 4, " 0%"},    {1, 200, " .5%"}, {1, 2000, " .1%"}, {1999, 2000, " 100%"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(percent_text(r.right, r.graded), QString::fromUtf8(r.text));
    }
}

TEST_F(Grading, ScoreCountsTheRunsGradedPositions)
{
    start_run({1, 2, 3, 4, 5});
    question_table[1].answer_state = kStateRight;
    question_table[2].answer_state = kStateWrong;
    question_table[3].answer_state = kStateWrong;
    question_table[4].answer_state = kStateNotAnswered;
    question_table[5].answer_state = kStateReset;
    score_view view = calculate_score(kGauge);
    EXPECT_EQ(view.score, QStringLiteral(" 1/ 3"));
    EXPECT_EQ(view.percent, std::optional<QString>(" 33.3%"));
    EXPECT_EQ(view.gauge_height, std::optional<int>(667));
    EXPECT_TRUE(view.gauge_visible);
    EXPECT_EQ(quiz_run.right_count, 1);

    question_table[2].answer_state = kStateRight;
    question_table[3].answer_state = kStateRight;
    view = calculate_score(kGauge);
    EXPECT_EQ(view.gauge_height, std::optional<int>(0));
    EXPECT_FALSE(view.gauge_visible) << "below 20 twips";

    // Nothing graded: 0 of 0, percentage and gauge keep their old state.
    start_run({1, 2});
    view = calculate_score(kGauge);
    EXPECT_EQ(view.score, QStringLiteral(" 0/ 0"));
    EXPECT_EQ(view.percent, std::nullopt);
    EXPECT_EQ(view.gauge_height, std::nullopt);
}

TEST_F(Grading, AskedCountsCoverEveryPositionOfTheRun)
{
    category_table.count = 3;
    category_table.asked_counts[2] = 9;
    start_run({1, 2, 3, 4, 6});  // categories 1, 1, 3, 2, 2
    question_table[6].category = 0;
    count_category_totals();
    EXPECT_EQ(category_table.asked_counts[1], 2);
    EXPECT_EQ(category_table.asked_counts[2], 1);
    EXPECT_EQ(category_table.asked_counts[3], 1);

    // A two-part bank with a sub-exam list that names no entry: entry 0.
    test_header.test_id = QStringLiteral("50011");
    settings.chosen_sub_exam = QStringLiteral("intro");
    count_category_totals();
    EXPECT_EQ(category_table.asked_counts[1], 0);
    settings.chosen_sub_exam = QStringLiteral("combo");
    count_category_totals();
    EXPECT_EQ(category_table.asked_counts[1], 2);
}

TEST_F(Grading, AnswerWindowOpensByTheOptions)
{
    start_run({1});
    quiz_run.show_answer_when_right = 1;
    EXPECT_TRUE(grade(1, {0, 0, 1}).show_answer);
    EXPECT_FALSE(grade(1, {0, 1, 0}).show_answer);
    quiz_run.show_answer_when_wrong = 1;
    EXPECT_TRUE(grade(1, {0, 1, 0}).show_answer);
}

TEST_F(Grading, LabsAreGradedFromTheirResultFiles)
{
    const char* missing = nullptr;
    struct row {
        const char* name;
        int entry;
        const char* file;
        const char* contents;
        int16 grade;
        bool deleted;
    } rows[] = {
        {"router: no out.ini", 5, "out.ini", missing, 99, false},
        {"router: every key", 5, "out.ini",
         "[general]\r\nhostname = r1\r\nip_address=10.1.1.1\r\nENABLE=yes\r\n", 1, false},
        {"router: file name in capitals", 5, "OUT.INI", "[General]\nhostname=R1\nip_address=10.1.1.1\nenable=Yes\n", 1,
         false},
        {"router: one key missing", 5, "out.ini", "[general]\r\nhostname=R1\r\nip_address=10.1.1.1\r\n", 99, false},
        {"router: one value wrong", 5, "out.ini", "[general]\r\nhostname=R2\r\nip_address=10.1.1.1\r\nenable=yes\r\n",
         99, false},
        {"router: odd lines", 5, "out.ini",
         "garbage\r\n[general\r\n=\r\nhostname=R1\r\n;note\r\nip_address=10.1.1.1\r\nenable=yes", 1, false},
        {"dnd: missing", 6, "out.ini", missing, 99, false},
        {"dnd: Success", 6, "out.ini", "[Answer]\r\nresult=Success\r\n", 1, true},
        {"dnd: Failure", 6, "out.ini", "[Answer]\r\nresult=Failure\r\n", 99, true},
        {"dnd: lower case success", 6, "out.ini", "[Answer]\r\nresult=success\r\n", 99, true},
        {"dnd: no result key", 6, "out.ini", "[Answer]\r\nscore=10\r\n", 99, true},
        {"dnd: other section", 6, "out.ini", "[general]\r\nresult=Success\r\n", 99, true},
        {"mssim: Success", 7, "Sims/OUT.ini", "[Answer]\r\nresult=Success\r\n", 1, true},
        {"mssim: folder in small letters", 7, "sims/out.ini", "[answer]\r\nRESULT=Success\r\n", 1, true},
        {"mssim: Failure", 7, "Sims/OUT.ini", "[Answer]\r\nresult=Failure\r\n", 99, true},
        {"mssim: missing", 7, "Sims/OUT.ini", missing, 99, false},
        {"mssim: partial file", 7, "Sims/OUT.ini", "[Answ", 99, true},
        {"mssim: out.ini of the program folder is not its file", 7, "out.ini", "[Answer]\r\nresult=Success\r\n",
         99, false},
        {"mssim2: Success", 8, "OUT.ini", "[Answer]\r\nresult=Success\r\n", 1, true},
        {"mssim2: missing", 8, "OUT.ini", missing, 99, false},
        {"mssim2: partial file", 8, "OUT.ini", "[Answer]\r\nresu", 99, true},
        {"mssim2: Failure", 8, "OUT.ini", "[Answer]\r\nresult=Failure\r\n", 99, true},
        {"dnd: partial file", 6, "out.ini", "[Answer]\r\nresult=Succ", 99, true},
        {"winsim without marks: Success", 10, "OUT.ini", "[Answer]\r\nresult=Success\r\n", 1, true},
        {"winsim without marks: Failure", 10, "OUT.ini", "[Answer]\r\nresult=Failure\r\n", 99, true},
        {"winsim without marks: missing", 10, "OUT.ini", missing, 99, false},
        {"winsim without marks: partial file", 10, "OUT.ini", "[Answer]\r\n", 99, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        for (const char* stale : {"out.ini", "OUT.ini", "OUT.INI", "Sims/OUT.ini", "sims/out.ini"})
            QFile::remove(program_dir.file(QString::fromUtf8(stale)));
        if (r.contents)
            write_program_file(QString::fromUtf8(r.file), r.contents);
        start_run({r.entry});
        const grade_view view = grade(r.entry, {});
        EXPECT_EQ(view.last_grade, r.grade);
        EXPECT_EQ(quiz_run.given_answers[r.entry], QString()) << "labs give no letters";
        EXPECT_EQ(program_file_exists(QString::fromUtf8(r.file)), r.contents && !r.deleted);
    }
}

TEST_F(Grading, ResultFileGradesOnceAndMarkedWinSimIgnoresIt)
{
    write_program_file(QStringLiteral("out.ini"), "[Answer]\r\nresult=Success\r\n");
    start_run({6});
    EXPECT_EQ(grade(6, {}).last_grade, 1);
    EXPECT_EQ(grade(6, {}).last_grade, 99) << "no new run of the program, no result";

    // "winsim" with a correct mark: the selections alone decide.
    write_program_file(QStringLiteral("OUT.ini"), "[Answer]\r\nresult=Failure\r\n");
    start_run({9});
    EXPECT_EQ(grade(9, {0, 0, 1}).last_grade, 1);
    EXPECT_EQ(quiz_run.given_answers[9], QStringLiteral(" B"));
    EXPECT_TRUE(program_file_exists(QStringLiteral("OUT.ini")));
    write_program_file(QStringLiteral("OUT.ini"), "[Answer]\r\nresult=Success\r\n");
    EXPECT_EQ(grade(9, {0, 1, 0}).last_grade, 99);
}

// A lab result file that is no regular file, or larger than such a file can
// be, is damaged: graded wrong at once, never waited on or loaded, and named
// for the log.
TEST_F(Grading, AResultFileThatIsNoFileOrTooLargeIsWrongAndNamed)
{
    const QString out_ini = program_folder() + QStringLiteral("out.ini");
    write_program_file(QStringLiteral("out.ini"), "[Answer]\r\nresult=Success\r\n");
    ASSERT_TRUE(QFile(out_ini).resize(100 * 1024 * 1024));  // sparse: no disk is used
    start_run({6});
    grade_view view = grade(6, {});
    EXPECT_EQ(view.last_grade, 99);
    ASSERT_EQ(view.file_problems.size(), 1);
    EXPECT_TRUE(view.file_problems[0].contains(out_ini)) << view.file_problems[0].toStdString();

    for (int entry : {6, 5}) {  // a drag-and-drop lab, a router lab
        SCOPED_TRACE(entry);
        QFile::remove(out_ini);
        const tamsel::testing::named_pipe pipe(out_ini);
        start_run({entry});
        question_table[5].answers[1] = QStringLiteral("[hostname]R1");
        view = grade(entry, {});
        EXPECT_FALSE(pipe.blocked_a_reader());
        EXPECT_EQ(view.last_grade, 99);
        ASSERT_FALSE(view.file_problems.isEmpty());
        EXPECT_TRUE(view.file_problems[0].contains(out_ini));
    }
}

TEST_F(Grading, DamagedResultFilesGradeWrong)
{
    const QByteArray right_keys = "[general]\r\nhostname=R1\r\nip_address=10.1.1.1\r\nenable=yes\r\n";
    struct row {
        const char* name;
        int entry;
        std::function<void(const QString& path)> make;  // makes the result file at path
        const char* file = "out.ini";                     // the lab's result file in the program folder
    } rows[] = {
        {"router: out.ini is a folder", 5, [](const QString& path) { QDir().mkpath(path + "/general"); }},
        {"dnd: out.ini is a folder", 6, [](const QString& path) { QDir().mkpath(path); }},
        {"router: empty", 5, [](const QString& path) { write_bytes(path, {}); }},
        {"router: keys of another lab", 5,
         [](const QString& path) {
             write_bytes(path, "[general]\r\ne0_shutdown_state=False\r\n"
                               "e0_ip_address_and_subnet_mask=192.168.2.2 255.255.255.0\r\n"
                               "executed_ping_192.168.2.1=true\r\n");
         }},
        // Right keys first, then more than any lab program writes: the file
        // is not read at all (and never loaded whole into memory).
        {"router: right keys, then over a megabyte", 5,
         [&](const QString& path) { write_bytes(path, right_keys + QByteArray(kIniFileCap, ';')); }},
        {"router: right keys, then gigabytes", 5,
         [&](const QString& path) {
             write_bytes(path, right_keys);
             QFile f(path);
             ASSERT_TRUE(f.resize(qint64(4) << 30));  // sparse: no disk space taken
         }},
        {"dnd: Success, then gigabytes", 6,
         [](const QString& path) {
             write_bytes(path, "[Answer]\r\nresult=Success\r\n");
             QFile f(path);
             ASSERT_TRUE(f.resize(qint64(4) << 30));
         }},
        {"dialog lab: Sims/OUT.ini is a folder", 7, [](const QString& path) { QDir().mkpath(path); }, "Sims/OUT.ini"},
        {"dialog lab: OUT.ini is a folder", 8, [](const QString& path) { QDir().mkpath(path); }, "OUT.ini"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = program_folder() + QString::fromUtf8(r.file);
        QDir(path).removeRecursively();
        QFile::remove(path);
        start_run({r.entry});
        r.make(path);
        EXPECT_EQ(grade(r.entry, {}).last_grade, 99);
        // The show of the next lab copes with it too.
        show_entry(r.entry);
        quest_window_state window;
        EXPECT_TRUE(prepare_lab(settings.input_kind, static_cast<int16>(r.entry), window.last_lab_entry).isEmpty());
        QDir(path).removeRecursively();
    }
    QDir(program_folder() + "out.ini").removeRecursively();
    QFile::remove(program_folder() + "out.ini");
    write_program_file(QStringLiteral("out.ini"), right_keys);
    start_run({5});
    EXPECT_EQ(grade(5, {}).last_grade, 1) << "the same keys in a file of normal size";
}

TEST_F(Grading, RouterLabWithoutKeysIsRight)
{
    start_run({5});
    for (int slot = 1; slot <= 6; ++slot)
        question_table[5].answers[slot] = slot == 1 ? QStringLiteral("no key") : QString();
    EXPECT_EQ(grade(5, {}).last_grade, 1);
}

}  // namespace
