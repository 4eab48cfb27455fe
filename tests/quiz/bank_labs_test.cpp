// Every lab of every compiled bank grades right from the result a correct
// run of its outside program writes, and wrong from a wrong or missing one.

#include "quiz_test_support.h"

#include "model/run_state.h"
#include "quiz/labs.h"
#include "support/grading_keys.h"

#include <QDir>
#include <QFile>

namespace tamsel::testing {
namespace {

class BankLabs : public quiz_test, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        quiz_test::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_compiled_bank(GetParam()));
    }

    // The router lab's out.ini as the lab program writes it after a run.
    void write_out_ini(const QList<quest::grading_key>& keys)
    {
        QByteArray ini = "[general]\r\n";
        for (const auto& k : keys)
            ini += (k.key + u'=' + k.expected + QStringLiteral("\r\n")).toUtf8();
        write_program_file(QStringLiteral("out.ini"), ini);
    }
};

TEST_P(BankLabs, EveryLabGradesRightFromACorrectRunAndWrongOtherwise)
{
    int labs = 0;
    for (int entry = 1; entry <= question_count; ++entry) {
        const question_record& r = question_table[entry];
        const quest::lab_kind kind = quest::lab_kind_of(r.diagrams[1]);
        if (kind == quest::lab_kind::none)
            continue;
        SCOPED_TRACE(QStringLiteral("Q%1").arg(entry).toStdString());
        ++labs;
        current_question = r;
        // Result files of normal size, or none: nothing for the log.
        QStringList problems;
        const auto router = [&] { return quest::grade_router_lab(problems); };
        const auto result_file = [&] { return quest::grade_result_file(kind, problems); };
        QFile::remove(program_folder() + QStringLiteral("out.ini"));
        QDir().mkpath(program_folder() + QStringLiteral("Sims"));
        if (kind == quest::lab_kind::router) {
            const QList<quest::grading_key> keys = grading_keys_of(r);
            ASSERT_FALSE(keys.isEmpty()) << "a router lab grades at least one key";
            EXPECT_EQ(router(), 99) << "no out.ini";
            write_out_ini(keys);
            EXPECT_EQ(router(), 1) << "every key as expected";
            for (int wrong = 0; wrong < keys.size(); ++wrong) {
                QList<quest::grading_key> changed = keys;
                changed[wrong].expected += QStringLiteral("x");
                write_out_ini(changed);
                EXPECT_EQ(router(), 99) << "key " << keys[wrong].key.toStdString() << " wrong";
                changed.removeAt(wrong);
                write_out_ini(changed);
                EXPECT_EQ(router(), 99) << "key " << keys[wrong].key.toStdString() << " missing";
            }
        } else {
            // Drag-and-drop and dialog labs: the program reports Success or
            // Failure, named by the exercise the question hands it.
            EXPECT_FALSE(r.answers[1].trimmed().isEmpty()) << "the exercise is named in answers(1)";
            const QString result = quest::result_file_of(kind);
            write_program_file(result, "[Answer]\r\nresult=Failure\r\n");
            EXPECT_EQ(result_file(), 99);
            write_program_file(result, "[Answer]\r\nresult=Success\r\n");
            EXPECT_EQ(result_file(), 1);
            EXPECT_EQ(result_file(), 99) << "a result is graded once";
        }
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
    EXPECT_GT(labs, 0);
}

INSTANTIATE_TEST_SUITE_P(Compiled, BankLabs, ::testing::ValuesIn(compiled_banks_with_labs()),
                         [](const auto& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BankLabs);

}  // namespace
}  // namespace tamsel::testing
