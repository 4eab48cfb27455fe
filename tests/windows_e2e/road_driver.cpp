// A program that runs the road of one quiz by itself, so that a test can end
// it from outside in the middle of a run (SIGKILL), as a crash or a power cut
// ends the real program, or let it run to its end. The current directory is
// the work folder.
//
//   e2e_road_driver <program folder> <settings folder> <test id> <quiz> <replies>
//
// replies: one letter a position, "r" right, "w" wrong, "b" blank. Prints
// "position <n>" when the page of position n is shown, then "question <id>"
// (the id of the question on it), "told <text>" for each message box the
// run showed once the results are there, "results" when the results window
// stands alone, and exits 0 once it has ended as the program ends; anything
// going wrong is printed as "failed: ..." with exit code 2.
//
// E2E_HOLD_AT=<n>: the page of position n stays on screen, unanswered,
// until a line comes on the standard input (as a user who takes a while;
// another copy may run meanwhile). E2E_MESSAGES=<k>: the run shows k
// message boxes, each answered OK (none unless set).

#include "model/question_record.h"
#include "tests/windows_e2e/road.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace {

[[noreturn]] void give_up(const QString& why)
{
    std::printf("failed: %s\n", qPrintable(why));
    std::fflush(stdout);
    std::_Exit(2);
}

void say(const QString& what)
{
    std::printf("%s\n", qPrintable(what));
    std::fflush(stdout);
}

// A line has come on the standard input (or it was closed).
bool line_on_input()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0)
        return false;
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1)
        if (c == '\n')
            return true;
    return true;
}

// The quiz of the command line, up to the results window.
void run(char** argv)
{
    using namespace tamsel;
    const QString replies = QString::fromLocal8Bit(argv[5]);
    const int hold_at = qEnvironmentVariableIntValue("E2E_HOLD_AT");
    e2e::program_road road(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[1]),
                           QString::fromLocal8Bit(argv[2]), [](const QString& what) { give_up(what); });
    for (int k = qEnvironmentVariableIntValue("E2E_MESSAGES"); k > 0; --k)
        road.prompts.then_answer(ui::answer::ok);
    e2e::quiz_setup setup;
    setup.quiz = QByteArray(argv[4]).toInt();
    setup.count = static_cast<int>(replies.size());
    setup.answer_when_wrong = false;
    if (!road.start() || !road.open_chooser() || !road.start_quiz(setup))
        give_up(road.failure());
    for (int p = 1; p <= replies.size(); ++p) {
        if (!road.wait_until([&] { return road.page_shown(p); }))
            give_up(QStringLiteral("position %1 did not show").arg(p));
        say(QStringLiteral("position %1").arg(p));
        say(QStringLiteral("question %1").arg(question_table[road.asked_entries()[p - 1]].question_id));
        if (p == hold_at && !road.wait_until(line_on_input, 600000))
            give_up(QStringLiteral("no line came to let position %1 go").arg(p));
        const QChar letter = replies[p - 1];
        const e2e::reply how = letter == u'r' ? e2e::reply::right : letter == u'w' ? e2e::reply::wrong : e2e::reply::blank;
        if (!road.answer_position(p, how, false))
            give_up(road.failure());
    }
    if (!road.wait_for_results())
        give_up(road.failure());
    for (const ui::recorded_prompt& told : road.prompts.prompts())
        say(QStringLiteral("told ") + told.text);
    say(QStringLiteral("results"));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        give_up(QStringLiteral("usage: e2e_road_driver <program folder> <settings folder> <test id> <quiz> <replies>"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tamsel::e2e::road_application("e2e_road_driver");
    run(argv);
    tamsel::e2e::end_road_application();
    return 0;
}
