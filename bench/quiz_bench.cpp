// Time of the question window's per-question work: building a question page
// (and a whole show with its prefix file), grading an answer with the score
// recount over a full run, and building an answer page. Each must stay well
// under a millisecond.

#include "model/run_state.h"
#include "platform/error_log.h"
#include "platform/random_source.h"
#include "quiz/answer_page.h"
#include "quiz/grading.h"
#include "quiz/question_page.h"
#include "quiz/quest_driver.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace tamsel;

// A run of 100 positions over entries 1..100: single, multi and fill-in
// questions of ordinary length, with a picture, an exhibit and a reference.
void set_up_run()
{
    reset_shared_state();
    test_header.test_id = QStringLiteral("90042");
    test_header.test_name = QStringLiteral("Benchmark Test");
    test_header.test_release = QStringLiteral("1.0");
    settings.data_folder = QStringLiteral("/opt/tamsel/kv/");
    settings.font_size = 12;
    settings.font_name = QStringLiteral("Times New Roman");
    for (int n = 1; n <= kAnswerSlots; ++n)
        settings.option_labels[n] = QString(QChar(u'A' + n - 1)) + QStringLiteral(".\t");
    category_table.count = 3;
    quiz_run.quiz_start = 1;
    quiz_run.quiz_stride = 1;
    quiz_run.questions_to_ask = 100;
    quiz_run.radio_for_single = -1;
    for (int e = 1; e <= 100; ++e) {
        question_record& q = question_table[e];
        q.question_id = static_cast<int16>(e);
        q.category = static_cast<int16>(1 + e % 3);
        q.question_text = QStringLiteral("Which statement about the spanning tree protocol on the switches "
                                         "shown in <img src=\"topo%1.gif\"> is true?").arg(e);
        q.explanation = QStringLiteral("The switch with the lowest bridge id becomes the root bridge; "
                                       "ports toward it become root ports.");
        q.reference = QStringLiteral("See https://www.example.com/stp and http://www.example.com/rstp");
        q.question_kind = e % 3 == 0 ? QStringLiteral("fill_in") : QStringLiteral("multi_answer");
        for (int s = 1; s <= 5; ++s)
            q.answers[s] = QStringLiteral("Answer %1 of question %2, a sentence of ordinary length").arg(s).arg(e);
        q.correct_marks[2] = 1;
        if (e % 2 == 0)
            q.correct_marks[4] = 1;
        q.exhibits[1] = QStringLiteral("show_spanning_tree.txt");
        q.diagrams[1] = QStringLiteral("stp.gif");
        q.answer_state = kStateNotAnswered;
        quiz_run.ask_order[e] = static_cast<int16>(e);
        quiz_run.result_flags[e] = QStringLiteral("0");
    }
}

void show_entry(int entry, random_source& random)
{
    quiz_run.current_entry = static_cast<int16>(entry);
    quiz_run.current_position = static_cast<int16>(entry);
    quiz_run.answer_count = quest::answer_count_of(question_table[entry]);
    quest::fix_answer_order(static_cast<int16>(entry), quest::draw_shown_order(question_table[entry],
                                                                                quiz_run.answer_count, 1, random));
    settings.correct_count = quest::correct_count_of(current_question);
    settings.input_kind = quest::decide_input_kind(current_question, quiz_run.radio_for_single,
                                                   settings.correct_count > 1 ? 0 : -1);
}

void BM_BuildQuestionPage(benchmark::State& state)
{
    set_up_run();
    clock_random_source random;
    show_entry(static_cast<int>(state.range(0)), random);
    for (auto _ : state) {
        question_record copy = current_question;
        benchmark::DoNotOptimize(html_question::build_question_html(copy));
    }
}
// 1: radio buttons, 2: check boxes, 3: fill-in
BENCHMARK(BM_BuildQuestionPage)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_ShowQuestion(benchmark::State& state)
{
    set_up_run();
    QTemporaryDir folder;
    QFile prefix(folder.filePath(QStringLiteral("q_bottom.ini")));
    if (!prefix.open(QIODevice::WriteOnly))
        state.SkipWithError("no temporary folder");
    prefix.write("<html>\r\n<head><title>Question</title></head>\r\n<body>\r\n<form name=\"frm\">\r\n");
    prefix.close();
    settings.program_folder = folder.path() + u'/';
    quiz_run.random_answer_order = 1;
    clock_random_source random;
    error_log log(folder.filePath(QStringLiteral("error.log")));
    quest::quest_window_state window;
    for (auto _ : state) {
        quiz_run.current_position = 0;
        benchmark::DoNotOptimize(quest::show_quest(window, random, log));
    }
}
BENCHMARK(BM_ShowQuestion)->Unit(benchmark::kMicrosecond);

void BM_GradeAnswer(benchmark::State& state)
{
    set_up_run();
    clock_random_source random;
    const int entry = static_cast<int>(state.range(0));
    show_entry(entry, random);
    question_table[entry].selections = {0, 0, 1, 0, 1};
    question_table[entry].typed_answer = QStringLiteral("  answer 1 of question 3, a sentence of ordinary length ");
    for (auto _ : state)
        benchmark::DoNotOptimize(quest::check_answer(1440));
}
// 2: a choice question, 3: a fill-in question
BENCHMARK(BM_GradeAnswer)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_BuildAnswerPage(benchmark::State& state)
{
    set_up_run();
    quiz_run.current_entry = 2;
    for (auto _ : state) {
        QString body = quest::show_answer_page().body;
        benchmark::DoNotOptimize(theanswer::set_wow_explanation_html(body));
    }
}
BENCHMARK(BM_BuildAnswerPage)->Unit(benchmark::kMicrosecond);

}  // namespace
