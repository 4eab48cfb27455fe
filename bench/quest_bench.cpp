// Time from Next to the next question page loaded in the question window:
// the page's inputs read by script, the answer graded, the next page built
// and written whole into the browser and loaded. The goal is a median of at
// most 30 ms. Nearly all of it is the engine's own load of the written page
// (about 27 ms on a virtual X server); reading the inputs takes about 2 ms,
// grading and building the page a fraction of one. The browser engine starts
// once, with the first page ("first_page_ms"); every later page reuses it.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "model/run_state.h"
#include "platform/app_context.h"
#include "platform/error_log.h"
#include "platform/process_starter.h"
#include "platform/prompter.h"
#include "platform/random_source.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/window_registry.h"
#include "quiz/page_view.h"
#include "quiz/quest3.h"
#include "quiz/quiz_windows.h"
#include "startup/module1_ui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace tamsel;

// The parts of the page prefix the question window needs: the document's
// start and the answer form left open.
const char* const kPrefix =
    "<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>Question</title>\r\n</head>\r\n"
    "<body bgcolor=\"#FFFFFF\" text=\"#000000\">\r\n<form name=\"frm\" id=\"frm\" onsubmit=\"return false;\">\r\n";

class bare_window final : public ui::managed_window {
public:
    using ui::managed_window::managed_window;
};

// 100 questions of ordinary length: radio buttons, check boxes and fill-in
// boxes, with a picture and an exhibit link; a run of 2000 positions over
// them.
void set_up_run(const QString& folder)
{
    reset_shared_state();
    test_header.test_id = QStringLiteral("90042");
    test_header.test_name = QStringLiteral("Benchmark Test");
    test_header.test_release = QStringLiteral("1.0");
    settings.program_folder = folder + u'/';
    settings.data_folder = folder + QStringLiteral("/kv/");
    program.student_name = QStringLiteral("BENCH");
    category_table.count = 3;
    quiz_run.quiz_start = 1;
    quiz_run.quiz_stride = 1;
    quiz_run.questions_to_ask = 2000;
    quiz_run.radio_for_single = -1;
    quiz_run.random_answer_order = 1;
    quiz_run.live_scoring = 1;
    quiz_run.back_button_enabled = 1;
    quiz_run.quiz_choice = 1;
    for (int e = 1; e <= 100; ++e) {
        question_record& q = question_table[e];
        q.question_id = static_cast<int16>(e);
        q.category = static_cast<int16>(1 + e % 3);
        q.question_text = QStringLiteral("Which statement about the spanning tree protocol on the switches "
                                         "shown in <img src=\"topo.png\"> is true?");
        q.explanation = QStringLiteral("The switch with the lowest bridge id becomes the root bridge.");
        q.reference = QStringLiteral("See https://www.example.com/stp");
        q.question_kind = e % 3 == 0 ? QStringLiteral("fill_in") : QStringLiteral("multi_answer");
        for (int s = 1; s <= 5; ++s)
            q.answers[s] = QStringLiteral("Answer %1 of question %2, a sentence of ordinary length").arg(s).arg(e);
        q.correct_marks[2] = 1;
        if (e % 2 == 0)
            q.correct_marks[4] = 1;
        q.exhibits[1] = QStringLiteral("show_spanning_tree.txt");
        q.answer_state = kStateNotAnswered;
    }
    for (int p = 1; p <= 2000; ++p)
        quiz_run.ask_order[p] = static_cast<int16>(1 + (p - 1) % 100);
    for (int id = 1; id <= kMaxQuestions; ++id)
        quiz_run.result_flags[id] = QStringLiteral("0");
}

bool process_until(const std::function<bool()>& done, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void BM_NextToPageLoaded(benchmark::State& state)
{
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("kv")));
    {
        QFile prefix(folder.filePath(QStringLiteral("q_bottom.ini")));
        prefix.open(QIODevice::WriteOnly);
        prefix.write(kPrefix);
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(folder.filePath(QStringLiteral("kv/topo.png")));
    }
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    set_up_run(folder.path());

    ui::window_registry windows;
    ui::scripted_prompter prompts;
    ui::recording_shell desktop;
    ui::recording_process_starter processes;
    memory_settings_store store;
    error_log log;
    system_clock clock;
    clock_random_source random;
    quiz_ui::recording_page_printer printer;
    quiz_ui::quiz_services services{clock, random, printer};
    ui::app_context context{windows, prompts, desktop, processes, store, log, QString(), folder.path() + u'/', 1};
    startup::register_startup_windows(context);
    windows.add(QStringLiteral("pick_a_quiz"), ui::placement::child, [&windows] { return new bare_window(windows); });
    quiz_ui::register_quiz_windows(context, services);
    windows.show(QStringLiteral("MDI_MAIN"));

    auto* window = qobject_cast<quiz_ui::quest*>(windows.show(QStringLiteral("quest")));
    auto page_shown = [&](int position) {
        return quiz_run.current_position == position
               && window->WebBrowser1->state() == quiz_ui::page_view::load_state::loaded && !window->reading_page();
    };
    QElapsedTimer first;
    first.start();
    window->show_quest();
    if (!process_until([&] { return page_shown(1); }, 30000)) {
        state.SkipWithError("the first page did not load");
        return;
    }
    const double first_page_ms = first.nsecsElapsed() / 1e6;

    std::vector<double> times;
    for (auto _ : state) {
        const int next = quiz_run.current_position + 1;
        if (next > 1999) {
            state.SkipWithError("the run is too short for this many iterations");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        window->cmd_buttons_Click(0);
        if (!process_until([&] { return page_shown(next); }, 10000)) {
            state.SkipWithError("a page did not load");
            break;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p90_ms"] = times[times.size() * 9 / 10];
        state.counters["first_page_ms"] = first_page_ms;
    }
    for (const QString& name : windows.loaded())
        windows.unload(name);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(previous);
    reset_shared_state();
}
BENCHMARK(BM_NextToPageLoaded)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // The browser engine's sandbox cannot run as root (a build container).
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
