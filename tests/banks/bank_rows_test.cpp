// Every compiled bank that has a row table (tests/banks/shapes/<module>.tsv)
// against its rows, question by question; every file a compiled bank names
// is in the data folder.

#include "banks/bank_registry.h"
#include "shape_rows.h"
#include "support/test_support.h"

#include "fixture_7.h"
#include "model/run_state.h"

#include <QDir>
#include <QFileInfo>

using namespace tamsel;
using tamsel::testing::shape_row;

namespace {

const QString kShapes = QStringLiteral(TAMSEL_SOURCE_DIR "/tests/banks/shapes/");
const QString kDataFolder = QStringLiteral(TAMSEL_SOURCE_DIR "/data/kv/");

std::vector<std::string> banks_with_rows()
{
    return tamsel::testing::compiled_bank_names([](const banks::bank_module& bank) {
        return QFileInfo::exists(kShapes + bank.module.toString() + QStringLiteral(".tsv"));
    });
}

class BankRows : public tamsel::testing::shared_state_test, public ::testing::WithParamInterface<std::string> {};

TEST_P(BankRows, EveryQuestionMatchesItsRow)
{
    const QString module = QString::fromStdString(GetParam());
    QStringList problems;
    const auto rows = tamsel::testing::read_shape_rows(kShapes + module + QStringLiteral(".tsv"), &problems);
    ASSERT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(tamsel::testing::load_compiled_bank(GetParam()));
    ASSERT_EQ(static_cast<int>(rows.size()), static_cast<int>(question_count)) << "one row a question";
    for (std::size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].q, static_cast<int>(i) + 1) << "rows are numbered 1..N";
    const QStringList bad = tamsel::testing::check_shape_rows(rows);
    EXPECT_TRUE(bad.isEmpty()) << bad.size() << " mismatches:\n" << bad.join(u'\n').toStdString();
}

// Nothing the question window would offer as a picture or an exhibit is
// missing from the data folder. Names are matched blanks included; letter
// case only where no file has the exact name, as the program resolves them.
class BankFiles : public tamsel::testing::shared_state_test, public ::testing::WithParamInterface<std::string> {};

TEST_P(BankFiles, EveryNamedFileIsInTheDataFolder)
{
    ASSERT_NO_FATAL_FAILURE(tamsel::testing::load_compiled_bank(GetParam()));
    const QStringList files = QDir(kDataFolder).entryList(QDir::Files);
    const auto present = [&](const QString& name) { return files.contains(name, Qt::CaseInsensitive); };
    static const QStringList markers{QStringLiteral("xxsim"), QStringLiteral("xxxdnd"), QStringLiteral("xxxmssim"),
                                     QStringLiteral("xxxmssim2"), QStringLiteral("winsim")};
    QStringList missing;
    for (int i = 1; i <= question_count; ++i) {
        const auto& r = question_table[i];
        for (int k = 1; k <= kPictureSlots; ++k) {
            const QString& picture = r.diagrams[k];
            if (!picture.trimmed().isEmpty() && !markers.contains(picture) && !present(picture))
                missing << QStringLiteral("Q%1 diagrams(%2) \"%3\"").arg(i).arg(k).arg(picture);
            const QString& exhibit = r.exhibits[k];
            if (exhibit.toUpper().contains(QStringLiteral(".TXT")) && !present(exhibit))
                missing << QStringLiteral("Q%1 exhibits(%2) \"%3\"").arg(i).arg(k).arg(exhibit);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "not in data/kv/:\n" << missing.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Compiled, BankRows, ::testing::ValuesIn(banks_with_rows()),
                         [](const auto& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BankRows);
INSTANTIATE_TEST_SUITE_P(Compiled, BankFiles, ::testing::ValuesIn(tamsel::testing::compiled_bank_names()),
                         [](const auto& info) { return info.param; });

// The checker itself: a question that drifts from its row is named with the
// column that differs. Question 1 of the 7-question fixture bank is a
// multi-answer question with slots 1 and 2 marked, category 2, clue empty.
shape_row fixture_row()
{
    shape_row row;
    row.q = 1;
    row.link = 1;
    row.kind = QStringLiteral("M");
    row.slot_pattern = QStringLiteral("TTT---");
    row.marks = QStringLiteral("1,2");
    row.category = QStringLiteral("2");
    row.clue = QStringLiteral("E");
    row.reference = QStringLiteral("L");
    return row;
}

struct drift_case {
    const char* name;
    void (*change)(shape_row&);
    const char* message;
};

class RowChecker : public tamsel::testing::shared_state_test, public ::testing::WithParamInterface<drift_case> {
protected:
    void SetUp() override
    {
        shared_state_test::SetUp();
        ASSERT_FALSE(fixture_7::load_test_bank());
    }
};

TEST_F(RowChecker, AcceptsTheRowOfTheQuestion)
{
    const QStringList bad = tamsel::testing::check_shape_rows({fixture_row()});
    EXPECT_TRUE(bad.isEmpty()) << bad.join(u'\n').toStdString();
}

TEST_P(RowChecker, NamesTheQuestionAndTheColumn)
{
    shape_row row = fixture_row();
    GetParam().change(row);
    const QStringList bad = tamsel::testing::check_shape_rows({row});
    ASSERT_EQ(bad.size(), 1) << bad.join(u'\n').toStdString();
    EXPECT_TRUE(bad[0].startsWith(QString::fromUtf8(GetParam().message))) << bad[0].toStdString();
}

const drift_case kDrifts[] = {
    {"kind", [](shape_row& r) { r.kind = QStringLiteral("S"); }, "Q1 kind:"},
    {"unwritten_slot", [](shape_row& r) { r.slot_pattern = QStringLiteral("TT----"); }, "Q1 slots: slot 3"},
    {"blank_slot", [](shape_row& r) { r.slot_pattern = QStringLiteral("TTTb--"); }, "Q1 slots: slot 4"},
    {"marks", [](shape_row& r) { r.marks = QStringLiteral("1"); }, "Q1 marks: want 1, got 1,2"},
    {"mark_count", [](shape_row& r) { r.marks = QStringLiteral("?3"); }, "Q1 marks: want 3"},
    {"category", [](shape_row& r) { r.category = QStringLiteral("0"); }, "Q1 category:"},
    {"sub_exam", [](shape_row& r) { r.sub_exam = QStringLiteral("icnd"); }, "Q1 sub_exam:"},
    {"clue", [](shape_row& r) { r.clue = QStringLiteral("B"); }, "Q1 clue:"},
    {"reference", [](shape_row& r) { r.reference = QStringLiteral("W"); }, "Q1 reference:"},
    {"reference_chapter", [](shape_row& r) { r.reference = QStringLiteral("L: chapter 4"); }, "Q1 reference:"},
    {"picture", [](shape_row& r) { r.diagram1 = QStringLiteral("net 1.gif "); }, "Q1 diagram1:"},
    {"exhibit", [](shape_row& r) { r.exhibits = QStringLiteral(";2950"); }, "Q1 exhibits: slot 2"},
    {"marker", [](shape_row& r) { r.marker = QStringLiteral("xxxdnd"); }, "Q1 diagram1:"},
    {"exercise", [](shape_row& r) { r.exercise = QStringLiteral("10"); }, "Q1 exercise:"},
    {"lab_key", [](shape_row& r) { r.lab_keys = QStringLiteral("`hostname`"); }, "Q1 lab_keys: slot 1"},
    {"length_note", [](shape_row& r) { r.notes = QStringLiteral("explanation 350 characters"); }, "Q1 notes:"},
    {"pieces_note", [](shape_row& r) { r.notes = QStringLiteral("question text in 2 pieces"); }, "Q1 notes:"},
    {"shared_note", [](shape_row& r) { r.notes = QStringLiteral("same explanation as Q2"); }, "Q1 notes:"},
};

INSTANTIATE_TEST_SUITE_P(Drift, RowChecker, ::testing::ValuesIn(kDrifts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LetterPattern, InitialsJoinedByEllipses)
{
    EXPECT_EQ(tamsel::testing::letter_pattern(QStringLiteral("show ip route")), QStringLiteral("s\u2026i\u2026r"));
    EXPECT_EQ(tamsel::testing::letter_pattern(QStringLiteral("  copy  run start ")), QStringLiteral("c\u2026r\u2026s"));
    EXPECT_EQ(tamsel::testing::letter_pattern(QStringLiteral("enable")), QStringLiteral("e"));
}

}  // namespace
