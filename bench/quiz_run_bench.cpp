// One scripted quiz run through the program's real windows, in a fresh
// process, as a user runs it: start-up, welcome, the chooser (left idle until
// the browser engine has started, as a user reads it), a quiz of the
// edition's first test with every fourth answer wrong (the answer window
// opens and is closed), the Diagram window of question 24 opened and closed,
// the results window and its history report.
//
// Reports: the time from the chooser's Start to the first question page;
// how long the engine took to start in the idle chooser; the Diagram
// window's opening; Next to the next page; the proportional memory (PSS) of
// the whole process tree (the program and the engine's processes, shared
// pages counted once) at its highest, sampled at every page; the number of
// renderer processes.
//
//   tamsel_quiz_run_bench [questions] [test id] [--cold]    default: 60 70123
//     --cold   Start at once, before the engine has started (the engine's
//              cold start inside the first page)
//
// Prints one "name value unit" line a figure, for tools/bench.sh.

#include "model/run_state.h"
#include "quiz/diagram_window.h"
#include "quiz/page_engine.h"
#include "tests/support/process_tree.h"
#include "tests/windows_e2e/road.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

using namespace tamsel;

[[noreturn]] void give_up(const QString& why)
{
    std::fprintf(stderr, "quiz run benchmark: %s\n", qPrintable(why));
    std::exit(1);
}

void figure(const char* name, double value, const char* unit)
{
    std::printf("%-40s %10.2f %s\n", name, value, unit);
}

// The question whose Diagram window is timed: question 24, whose diagram is
// a picture of the data folder.
constexpr int kDiagramQuestion = 24;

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
    std::vector<QString> positional;
    bool cold = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == u"--cold")
            cold = true;
        else
            positional.push_back(argument);
    }
    const int questions = positional.size() > 0 ? std::max(2, positional[0].toInt()) : 60;
    const QString test_id = positional.size() > 1 ? positional[1] : QStringLiteral("70123");
    e2e::road_application("tamsel_quiz_run_bench");

    QTemporaryDir work;
    QTemporaryDir settings_folder;
    QTemporaryDir program_folder;
    if (!work.isValid() || !settings_folder.isValid() || !program_folder.isValid()
        || !e2e::install_program_folder(program_folder.path()))
        give_up(QStringLiteral("no temporary folders"));
    QDir::setCurrent(work.path());

    std::vector<double> next_ms;
    double first_page_ms = 0;
    double warm_up_ms = 0;
    double diagram_ms = 0;
    qint64 peak_pss_kb = 0;
    int peak_renderers = 0;
    const auto sample = [&] {
        peak_pss_kb = std::max(peak_pss_kb, testing::tree_pss_kb(getpid()));
        peak_renderers = std::max(peak_renderers, testing::renderer_processes(getpid()));
    };
    {
        e2e::program_road road(test_id, program_folder.path(), settings_folder.path(),
                               [](const QString& what) { give_up(QStringLiteral("unexpected message: ") + what); });
        if (!road.start() || !road.open_chooser())
            give_up(road.failure());
        if (!cold) {
            // The user reads the chooser; the engine starts meanwhile.
            quiz_ui::page_engine& engine = quiz_ui::page_engine::program_engine();
            QElapsedTimer idle;
            idle.start();
            if (!road.wait_until([&] { return engine.warmed_up(); }))
                give_up(QStringLiteral("the engine did not start in the chooser: ") + engine.why());
            warm_up_ms = idle.nsecsElapsed() / 1e6;
        }
        e2e::quiz_setup setup;
        setup.quiz = 6;  // the whole bank in order
        setup.count = questions;
        QElapsedTimer first;
        first.start();
        if (!road.start_quiz(setup))
            give_up(road.failure());
        first_page_ms = first.nsecsElapsed() / 1e6;
        sample();
        for (int p = 1; p <= quiz_run.questions_to_ask; ++p) {
            if (current_question.question_id == kDiagramQuestion && road.question()->diagrambutton[0]->isVisible()) {
                QElapsedTimer opening;
                opening.start();
                road.question()->diagrambutton[0]->click();
                auto* diagram = road.windows.find_as<quiz_ui::Diagram>(QStringLiteral("Diagram"));
                if (!diagram || !road.windows.is_shown(QStringLiteral("Diagram")) || diagram->picture_size().isEmpty())
                    give_up(QStringLiteral("the Diagram window did not show its picture"));
                diagram->repaint();
                diagram_ms = opening.nsecsElapsed() / 1e6;
                diagram->Command1->click();
            }
            const e2e::reply how = p % 4 == 0 ? e2e::reply::wrong : e2e::reply::right;
            QElapsedTimer next;
            next.start();
            if (!road.answer_position(p, how, how == e2e::reply::wrong))
                give_up(road.failure());
            if (p == quiz_run.questions_to_ask)
                break;
            if (!road.wait_until([&] { return road.page_shown(p + 1); }))
                give_up(QStringLiteral("position %1 did not show").arg(p + 1));
            // A wrong answer's time includes the answer window the user reads.
            if (how == e2e::reply::right)
                next_ms.push_back(next.nsecsElapsed() / 1e6);
            sample();
        }
        if (!road.wait_for_results())
            give_up(road.failure());
        sample();
        if (road.runs_counted() != 1)
            give_up(QStringLiteral("the run was not counted"));
    }

    std::sort(next_ms.begin(), next_ms.end());
    std::printf("quiz run: test %s, %d questions, the answer window after every fourth%s\n", qPrintable(test_id),
                questions, cold ? ", Start before the engine had started" : "");
    figure("quiz_run_first_page", first_page_ms, "ms");
    if (!cold)
        figure("quiz_run_engine_start_in_chooser", warm_up_ms, "ms");
    if (diagram_ms > 0)
        figure("quiz_run_diagram_window", diagram_ms, "ms");
    if (!next_ms.empty()) {
        figure("quiz_run_next_to_next_page_median", next_ms[next_ms.size() / 2], "ms");
        figure("quiz_run_next_to_next_page_p90", next_ms[next_ms.size() * 9 / 10], "ms");
        figure("quiz_run_next_to_next_page_max", next_ms.back(), "ms");
    }
    figure("quiz_run_peak_tree_pss", peak_pss_kb / 1024.0, "MiB");
    figure("quiz_run_renderer_processes", peak_renderers, "");
    e2e::end_road_application();
    return 0;
}
