#include "quiz_test_support.h"

#include "banks/bank_registry.h"
#include "fixture_quiz.h"
#include "model/run_state.h"
#include "quiz/file_output.h"
#include "quiz/labs.h"
#include "quiz/quest_driver.h"
#include "startup/startup_core.h"

#include <QFile>
#include <QFileInfo>

namespace tamsel::testing {

void quiz_test::SetUp()
{
    shared_state_test::SetUp();
    quiz_files::set_write_fault({});
    ASSERT_FALSE(fixture_quiz::load_test_bank().has_value());
    startup::number_question_table();
    settings.program_folder = program_folder();
    settings.data_folder = data_folder();
    settings.font_size = 12;
    settings.font_name = QStringLiteral("Arial");
    for (int n = 1; n <= kAnswerSlots; ++n)
        settings.option_labels[n] = QString(QChar(u'A' + n - 1)) + QStringLiteral(".\t");
    settings.feedback_address = QStringLiteral("qc_kv@example.com");
    settings.page_guard_html = QStringLiteral("<!--guard-->");
    program.data_file_name = QStringLiteral("kv.dat");
    program.student_name = QStringLiteral("STUDENT");
    program.verdict_position = QStringLiteral("top");
    quiz_run.radio_for_single = -1;
    quiz_run.quiz_choice = 1;
}

void quiz_test::TearDown()
{
    quiz_files::set_write_fault({});
    shared_state_test::TearDown();
}

void lab_test::SetUp()
{
    quiz_test::SetUp();
    test_header.test_id = QStringLiteral("90042");
    write_program_file(QStringLiteral("q_bottom.ini"), "<form name=frm>\r\n");
}

void lab_test::show(int entry)
{
    start_run({entry});
    quest::show_quest(window, random, log);
}

std::vector<std::string> compiled_banks_with_labs()
{
    return compiled_bank_names([](const banks::bank_module& bank) {
        const auto& d = *bank.definition;
        for (int i = 0; i < d.question_total; ++i)
            if (quest::lab_kind_of(banks::literal(d.questions[i].diagrams[0])) != quest::lab_kind::none)
                return true;
        return false;
    });
}

void quiz_test::start_run(std::initializer_list<int> entries)
{
    quiz_run.quiz_start = 1;
    quiz_run.quiz_stride = 1;
    quiz_run.current_position = 0;
    quiz_run.questions_to_ask = static_cast<int16>(entries.size());
    int p = 0;
    for (int entry : entries) {
        quiz_run.ask_order[++p] = static_cast<int16>(entry);
        question_table[entry].answer_state = kStateNotAnswered;
    }
    for (int id = 1; id <= kMaxQuestions; ++id)
        quiz_run.result_flags[id] = QStringLiteral("0");
}

void quiz_test::show_entry(int entry)
{
    quiz_run.current_entry = static_cast<int16>(entry);
    quiz_run.answer_count = quest::answer_count_of(question_table[entry]);
    quest::fix_answer_order(static_cast<int16>(entry), {0, 1, 2, 3, 4, 5, 6});
    settings.correct_count = quest::correct_count_of(current_question);
    settings.input_kind = quest::decide_input_kind(current_question, quiz_run.radio_for_single,
                                                   settings.correct_count > 1 ? 0 : -1);
}

void quiz_test::write_program_file(const QString& name, const QByteArray& contents) const
{
    program_dir.write(name, contents);
}

bool quiz_test::program_file_exists(const QString& name) const
{
    return QFileInfo::exists(program_dir.file(name));
}

void expect_golden(const QString& name, const QString& text)
{
    const QString path = QStringLiteral(TAMSEL_QUIZ_GOLDEN "/") + name;
    if (qEnvironmentVariableIntValue("TAMSEL_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        out.write(text.toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "missing golden file " << path.toStdString();
    const QString expected = QString::fromUtf8(in.readAll());
    EXPECT_EQ(text, expected) << "page differs from " << path.toStdString();
}

}  // namespace tamsel::testing
