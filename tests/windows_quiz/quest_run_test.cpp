// Quiz runs through the question window: answers ticked in the page are read
// on Next and Back, graded and scored; the answer window holds Next back; a
// run ends once, by its last Next, by End and Grade inside the answer wait,
// or by the timer; labs are graded from the stand-in lab program's result.

#include "quest_window_fixture.h"
#include "quiz/answer_page.h"
#include "quiz/file_output.h"
#include "quiz/diagram_window.h"
#include "quiz/results_file.h"
#include "windows_startup/window_fixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFileInfo>
#include <QTest>

namespace tamsel::testing {
namespace {

// Results file the fixture's folder holds for this run; tests that finish normally read it back,
// and tests that end by the timer or the close box check it was never created.
const QString kResultsFile = QStringLiteral("90077.STUDENT.results");

// Splits CRLF text into lines and drops the one empty element a final "\r\n" leaves. For example
// "a\r\nb\r\n" splits to a, b and "", and "" is removed. Only that last element goes, so
// "a\r\n\r\n" gives a and "". An empty input splits to one "", which is removed, giving an empty
// list.
QStringList lines_of(const QByteArray& text)
{
    QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

using quest_run_test = quest_window_test;

// Three questions run in the order 3, 1, 2 (fill-in, radio button, check box), so question_table
// is indexed by question number and not by position. The first page is question 3.
TEST_F(quest_run_test, AnswersTickedInThePageAreReadGradedAndScoredThroughNextAndBack)
{
    quiz_ui::quest* window = start_run({3, 1, 2});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), u"Tamsel Practice Test for Window Fixture - Question  1 of 3");
    EXPECT_EQ(settings.input_kind, u"Fill_In");
    // The first question keeps the status line of the window's Load.
    EXPECT_EQ(window->whatdoin->text(), u"Tamsel Practice Test Engine   -Quiz A-   Window Fixture v3.2");

    // The fill-in text is read from the page when Next is clicked, stored in typed_answer and
    // graded wrong. The score then reads right over graded, here 0 of 1.
    type_fill_in(QStringLiteral("255.255.255.1"));
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_EQ(question_table[3].typed_answer, u"255.255.255.1");
    EXPECT_EQ(question_table[3].answer_state, kStateWrong);
    EXPECT_EQ(window->score->text(), u" 0/ 1");
    EXPECT_EQ(window->Percent_Right->text(), u" 0%");

    EXPECT_EQ(settings.input_kind, u"Radio_Button");
    // From the second question on, the status line no longer keeps the Load's text.
    EXPECT_EQ(window->whatdoin->text(), u"Quiz A      Window Fixture v3.2");
    check_radio(2);
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(3));
    // check_radio(2) stores 1 at index 2 of selections, so answer slots count from 1.
    EXPECT_EQ(question_table[1].selections[2], 1);
    EXPECT_EQ(question_table[1].answer_state, kStateRight);
    EXPECT_EQ(window->score->text(), u" 1/ 2");
    EXPECT_EQ(window->Percent_Right->text(), u" 50%");

    // Back stores the boxes ticked so far without grading them, and the
    // question before shows its stored choice again.
    EXPECT_EQ(settings.input_kind, u"Check_Box");
    // check_box(1) sets index 1 of question 2's selections. Back then stores that without grading,
    // so the state stays not answered.
    check_box(1);
    window->cmd_buttons_Click(1);
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_EQ(question_table[2].selections, (std::array<int16, 7>{0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(question_table[2].answer_state, kStateNotAnswered);
    // The radio at index 1 of the page's list is the second answer, the one stored for question 1
    // earlier.
    EXPECT_TRUE(run_script(window->WebBrowser1,
                           QStringLiteral("document.querySelectorAll('input[name=\"radio1\"]')[1].checked"))
                    .toBool());

    // Graded right a second time: counted once.
    window->cmd_buttons_Click(0);
    // Question 1 is graded right again on this Next, but the score still shows 1 of 2. Grading the
    // same question twice counts it once in both the right count and the graded count.
    ASSERT_TRUE(wait_for_page(3));
    EXPECT_EQ(window->score->text(), u" 1/ 2");
    // The box ticked before Back is shown ticked again on return.
    EXPECT_TRUE(run_script(window->WebBrowser1, QStringLiteral("document.forms['frm'].elements['ans1'].checked"))
                    .toBool());
    // Boxes 1 and 3 are now ticked, which is answer " A C". This Next is the run's last, so it
    // opens the final score instead of another page.
    check_box(3);
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_until([&] { return shown(QStringLiteral("finalscore")); }));

    // After the run the question window is unloaded, and the position is the run's length, 3.
    // Questions 1 and 2 were graded right and question 3 wrong, which gives a right count of 2.
    EXPECT_FALSE(windows.is_loaded(QStringLiteral("quest")));
    EXPECT_EQ(quiz_run.current_position, 3);
    EXPECT_EQ(quiz_run.right_count, 2);
    EXPECT_EQ(quiz_run.given_answers[2], u" A C");
    EXPECT_EQ(store.get(QStringLiteral("tamsel"), QStringLiteral("90077"), QStringLiteral("num_times"), QStringLiteral("0")),
              u"1");
    // The results file has 2000 CRLF lines, and line n holds question n+1. The expected first
    // field is 1 only for question 3, which was graded wrong, and 0 for questions 1 and 2, which
    // were graded right.
    const QStringList results = lines_of(folder.read(kResultsFile));
    ASSERT_EQ(results.size(), 2000);
    EXPECT_EQ(results[0], u" 0, 1");
    EXPECT_EQ(results[1], u" 0, 2");
    EXPECT_EQ(results[2], u" 1, 3");
    // The results window is loaded exactly once for the run.
    EXPECT_EQ(results_loads, 1);
}

// The scripted random values drive the shuffle of question 1's answers, which random_answers turns
// on.
TEST_F(quest_run_test, ShuffledAnswersAreGradedInTheOrderThePageShows)
{
    random = scripted_random_source({0.99, 0.0, 0.5, 0.3});
    quiz_ui::quest* window = start_run({1, 2}, {.random_answers = 1});
    ASSERT_TRUE(window);
    // Reads the text of each radio's table row, in the order the page shows them.
    const QStringList shown = run_script(window->WebBrowser1,
                                         QStringLiteral("Array.from(document.querySelectorAll('input[name=\"radio1\"]'))"
                                                        ".map(function (i) { return i.closest('tr').innerText.trim(); })"))
                                  .toStringList();
    ASSERT_EQ(shown.size(), 4);
    int correct = 0;
    for (int slot = 1; slot <= 4; ++slot) {
        // After shuffling, question_table[1].answers is in the shown order: each row ends with the
        // answer text now stored at its slot.
        EXPECT_TRUE(shown[slot - 1].endsWith(question_table[1].answers[slot])) << shown[slot - 1].toStdString();
        if (question_table[1].correct_marks[slot] == 1)
            correct = slot;
    }
    ASSERT_NE(correct, 0);
    // Unshuffled, the correct answer "show ip route" is B, which is slot 2. So a correct slot of 2
    // would mean nothing moved.
    EXPECT_NE(correct, 2) << "the answers were not shuffled";
    EXPECT_TRUE(shown[correct - 1].endsWith(QStringLiteral("show ip route")));
    // Choosing the shown position of the correct answer must grade right, so grading uses the
    // shuffled table and not the original order.
    check_radio(correct);
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_EQ(question_table[1].answer_state, kStateRight);
}

// With show_answer_when_wrong set, radio 1 (A) is a wrong answer, so Next opens the answer window.
TEST_F(quest_run_test, NextWaitsWhileTheAnswerWindowIsOpenAndNextClosesIt)
{
    quiz_ui::quest* window = start_run({1, 2}, {.show_answer_when_wrong = 1});
    ASSERT_TRUE(window);
    check_radio(1);
    bool waited = false;
    // The action runs while cmd_buttons_Click(0) below has not returned: the answer window is
    // shown with its page loaded, and the first Next is still held.
    when([&] { return shown(QStringLiteral("theanswer")) && answer()->Text1->state() == quiz_ui::page_view::load_state::loaded; },
         [&] {
             waited = true;
             // Spins events for 300 ms so that a Next that was not held would have time to move
             // the position.
             wait_until([] { return false; }, 300);
             EXPECT_EQ(quiz_run.current_position, 1) << "Next went on while the answer window was open";
             EXPECT_EQ(answer()->windowTitle(), u"The Answer");
             const QString text = page_text(answer()->Text1);
             EXPECT_TRUE(text.contains(QStringLiteral("Incorrect."))) << text.toStdString();
             EXPECT_TRUE(text.contains(QStringLiteral("Your answer was: A"))) << text.toStdString();
             EXPECT_TRUE(answer()->webcmd->isVisibleTo(answer()));
             EXPECT_EQ(answer()->answer_web_link(), u"https://www.example.com/routing");
             // Clicking Next in the question window during the wait closes the answer window. The
             // held Next then goes on to page 2.
             question()->cmd_buttons_Click(0);
         });
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_TRUE(waited);
    EXPECT_FALSE(shown(QStringLiteral("theanswer")));
    // Next is enabled again once the answer window has gone.
    EXPECT_TRUE(window->cmd_buttons[0]->isEnabled());
    EXPECT_EQ(question_table[1].answer_state, kStateWrong);
}

TEST_F(quest_run_test, EachQuestionShownLeavesTheKeyboardOnNext)
{
    // After every page load, including the first one and the one Back brings, the keyboard focus
    // lands on Next.
    quiz_ui::quest* window = start_run({1, 2, 3});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->focusWidget(), window->cmd_buttons[0]);
    check_radio(2);
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_EQ(window->focusWidget(), window->cmd_buttons[0]);
    // Back as well.
    window->cmd_buttons_Click(1);
    ASSERT_TRUE(wait_for_page(1));
    EXPECT_EQ(window->focusWidget(), window->cmd_buttons[0]);
}

// Closing the Diagram window, by its Close button, by Alt+C or by Enter,
// gives the keyboard back to the question window: it is the active window
// again with the focus on Next, and the next Enter goes on to the next
// question.
TEST_F(quest_run_test, ClosingTheDiagramWindowGivesTheKeyboardBackToTheQuestion)
{
    // The run is started with real keyboard focus. Each way of closing the Diagram window below is
    // tried in turn on the same question.
    quiz_ui::quest* window = start_run_with_keyboard({1, 2});
    ASSERT_TRUE(window);
    struct way {
        const char* name;
        std::function<void()> close;
    };
    const way ways[] = {
        {"Close", [this] { windows.find_as<quiz_ui::Diagram>(QStringLiteral("Diagram"))->Command1->click(); }},
        {"Alt+C", [] { press_key(Qt::Key_C, Qt::AltModifier); }},
        {"Enter", [] { press_key(Qt::Key_Return); }},
    };
    for (const way& w : ways) {
        SCOPED_TRACE(w.name);
        window->diagrambutton[0]->click();
        ASSERT_TRUE(shown(QStringLiteral("Diagram")));
        auto* diagram = windows.find_as<quiz_ui::Diagram>(QStringLiteral("Diagram"));
        // Waits until the keyboard is inside the Diagram window, so that Alt+C and Enter reach it
        // and not the question window.
        ASSERT_TRUE(wait_until([&] { return keyboard_owner() && diagram->isAncestorOf(keyboard_owner()); }, 5000));
        w.close();
        // A mnemonic presses its button after a moment, as a click looks.
        EXPECT_TRUE(wait_until([&] { return !shown(QStringLiteral("Diagram")); }, 2000));
        EXPECT_EQ(keyboard_owner(), window->cmd_buttons[0]);
        EXPECT_EQ(windows.mdi_area()->activeSubWindow(), windows.sub_window(QStringLiteral("quest")));
    }
    // Once all three closes have been tried, Enter must still reach Next and load question 2.
    ASSERT_TRUE(press_key(Qt::Key_Return));
    EXPECT_TRUE(wait_for_page(2));
}

// The page's script puts its focus on the first answer, but while the
// keyboard is on Next the page draws no focus ring there; Tab into the page
// shows the ring where the keyboard then is, and Space there chooses it.
TEST_F(quest_run_test, ThePageShowsAFocusRingOnlyWhereTheKeyboardIs)
{
    quiz_ui::quest* window = start_run_with_keyboard({1, 2});
    ASSERT_TRUE(window);
    // Reports the page's focused element as its tag, its value and its computed outline style.
    // "none" means no focus ring is drawn and "auto" means one is.
    const QString ring = QStringLiteral(
        "(function () { var e = document.activeElement;"
        "  return e.tagName + ' ' + (e.value || '') + ' ' + getComputedStyle(e).outlineStyle; })()");
    // On load the page's script has focused the first answer (value V1), but no ring is drawn
    // while the keyboard is on Next.
    EXPECT_EQ(run_script(window->WebBrowser1, ring).toString(), QStringLiteral("INPUT V1 none"));

    auto in_page = [&] { return keyboard_owner() && window->WebBrowser1->isAncestorOf(keyboard_owner()); };
    // Presses Tab at most 8 times until a widget inside the browser owns the keyboard. It gives
    // false if a press fails or the page is never reached.
    auto tab_into_page = [&] {
        for (int tab = 0; tab < 8 && !in_page(); ++tab)
            if (!press_key(Qt::Key_Tab))
                return false;
        return in_page();
    };
    auto ring_becomes = [&](const QString& wanted) {
        // Polls for up to 5 s, because the page's style changes only after the key event has been
        // handled.
        return wait_until([&] { return run_script(window->WebBrowser1, ring).toString() == wanted; }, 5000);
    };
    ASSERT_TRUE(tab_into_page());
    EXPECT_TRUE(ring_becomes(QStringLiteral("INPUT V1 auto")))
        << run_script(window->WebBrowser1, ring).toString().toStdString();
    // Space on the focused first answer checks it.
    press_key(Qt::Key_Space);
    EXPECT_TRUE(wait_until(
        [&] {
            return run_script(window->WebBrowser1,
                              QStringLiteral("document.querySelector('input[value=V1]').checked"))
                .toBool();
        },
        5000));

    // Enter in the page goes on: the next page comes with the keyboard on
    // Next, and no ring where the page's script put its focus.
    press_key(Qt::Key_Return);
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_EQ(keyboard_owner(), window->cmd_buttons[0]);
    EXPECT_TRUE(ring_becomes(QStringLiteral("INPUT 1 none")))
        << run_script(window->WebBrowser1, ring).toString().toStdString();

    // Back into the page and out to Next by the mouse: no ring either.
    ASSERT_TRUE(tab_into_page());
    EXPECT_TRUE(ring_becomes(QStringLiteral("INPUT 1 auto")));
    // A mouse-reason focus on Next must remove the ring, just as the keyboard leaving the page
    // does.
    window->cmd_buttons[0]->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(ring_becomes(QStringLiteral("INPUT 1 none")));
}

// An Alt key in the question window leaves the keyboard where it is: the
// Alt key itself (the menu bar's until Escape), a letter that is no one's, a
// menu's letter (the keyboard back on Next when the menu closes). An answer's letter with Alt chooses
// that answer, and the keyboard goes to it.
TEST_F(quest_run_test, AltKeysLeaveTheKeyboardWhereItIsButAnAnswersLetterChoosesIt)
{
    quiz_ui::quest* window = start_run_with_keyboard({1, 2});
    ASSERT_TRUE(window);
    QPushButton* next = window->cmd_buttons[0];
    // Without a window manager, a menu that closes leaves no window with
    // the keyboard; the desktop gives it back to the window under the menu.
    auto escape = [&] {
        if (!QGuiApplication::focusWindow())
            window->window()->activateWindow();
        ASSERT_TRUE(wait_until([] { return QGuiApplication::focusWindow() != nullptr; }, 5000));
        press_key(Qt::Key_Escape);
    };
    struct alt_case {
        const char* name;
        std::function<void()> keys;
    } cases[] = {
        {"Alt alone, reported with its own modifier, and Escape out of the menu bar",
         [&] {
             // The Alt key alone gives the menu bar the keyboard, and Escape hands it back.
             QTest::keyPress(QGuiApplication::focusWindow(), Qt::Key_Alt, Qt::AltModifier);
             QTest::keyRelease(QGuiApplication::focusWindow(), Qt::Key_Alt);
             escape();
         }},
        {"Alt+Z", [] { press_key(Qt::Key_Z, Qt::AltModifier); }},
        {"Alt+O, the Options menu, closed by Escape",
         [&] {
             press_key(Qt::Key_O, Qt::AltModifier);
             // Alt+O opens the Options menu as a popup. The first Escape closes the popup, and the
             // second takes the keyboard out of the menu bar.
             ASSERT_TRUE(wait_until([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
             escape();
             ASSERT_TRUE(wait_until([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
             // The menu bar keeps the keyboard until a second Escape.
             escape();
         }},
    };
    for (const alt_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with Next owning the keyboard, and checks that it still does after 100
        // ms of events.
        next->setFocus();
        ASSERT_TRUE(wait_until([&] { return keyboard_owner() == next; }, 5000));
        c.keys();
        process_events_for(100);
        EXPECT_EQ(keyboard_owner(), next)
            << (keyboard_owner() ? keyboard_owner()->metaObject()->className() : "nothing");
    }

    next->setFocus();
    ASSERT_TRUE(wait_until([&] { return keyboard_owner() == next; }, 5000));
    // B is an answer's letter: Alt+B checks answer B (input V2) and moves the keyboard into the
    // page. It does not go to the next question.
    press_key(Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(wait_until([&] { return keyboard_in_page(); }, 5000));
    EXPECT_TRUE(wait_until([&] { return input_checked(QStringLiteral("V2")); }, 5000));
    EXPECT_EQ(quiz_run.current_position, 1);
}

// A screen reader names each answer input by its letter and its answer's
// text; what the page shows stays as it was.
TEST_F(quest_run_test, EachAnswerInputIsNamedByItsLetterAndText)
{
    quiz_ui::quest* window = start_run({1, 2});
    ASSERT_TRUE(window);
    // Joins every input's aria-label with "|".
    const QString names = QStringLiteral(
        "Array.from(document.querySelectorAll('input')).map(function (i) {"
        "  return i.getAttribute('aria-label'); }).join('|')");
    // Each label is the answer's letter, a dot and its text. The visible text keeps its tab
    // between letter and text.
    EXPECT_EQ(run_script(window->WebBrowser1, names).toString(),
              QStringLiteral("A. show running-config|B. show ip route|C. show interfaces|D. show vlan"));
    EXPECT_TRUE(page_text(window->WebBrowser1).contains(QStringLiteral("A.\tshow running-config")))
        << page_text(window->WebBrowser1).toStdString();
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    // The second question's five answers get labels the same way.
    EXPECT_EQ(run_script(window->WebBrowser1, names).toString(),
              QStringLiteral("A. OSPF|B. RIP|C. IS-IS|D. EIGRP|E. BGP"));
}

TEST_F(quest_run_test, AMaximisedQuestionWindowStaysMaximisedAcrossTheAnswerWindow)
{
    quiz_ui::quest* window = start_run({1, 2}, {.show_answer_when_wrong = 1});
    ASSERT_TRUE(window);
    QMdiSubWindow* frame = windows.sub_window(QStringLiteral("quest"));
    ASSERT_NE(frame, nullptr);
    // Maximises the question window's sub-window before the wrong answer opens the answer window.
    frame->showMaximized();
    process_events_for(20);
    ASSERT_TRUE(frame->isMaximized());
    check_radio(1);
    bool answered = false;
    when([&] { return shown(QStringLiteral("theanswer")) && answer()->Text1->state() == quiz_ui::page_view::load_state::loaded; },
         [&] {
             answered = true;
             // While the answer window is open, the question window stays maximised and the answer
             // window itself is not maximised.
             EXPECT_TRUE(frame->isMaximized()) << "the answer window took the question window's state";
             EXPECT_FALSE(windows.sub_window(QStringLiteral("theanswer"))->isMaximized());
             answer()->Closeb->click();
         });
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    ASSERT_TRUE(answered);
    // Events run for 20 ms so that a late state change would show before the last check.
    process_events_for(20);
    EXPECT_TRUE(frame->isMaximized());
}

TEST_F(quest_run_test, FeedbackMailWithoutAMailProgramIsReportedWithItsAddress)
{
    quiz_ui::quest* window = start_run({1, 2}, {.show_answer_when_wrong = 1});
    ASSERT_TRUE(window);
    check_radio(1);
    // The address the feedback prompt and log line are expected to end with.
    const QString address = tamsel::theanswer::feedback_addressee();
    when([&] { return shown(QStringLiteral("theanswer")) && answer()->Text1->state() == quiz_ui::page_view::load_state::loaded; },
         [&] {
             // Inside the answer wait, the mail type is set and the desktop's open call is made to
             // fail, and an OK is queued for the prompt. Clicking Command1 then has no way to
             // send. Closeb closes the answer window so the held Next can go on.
             program.mail_type = QStringLiteral("outlook");
             desktop.set_result(false);
             prompts.then_answer(ui::answer::ok);
             answer()->Command1->click();
             answer()->Closeb->click();
         });
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    ASSERT_EQ(prompts.prompts().size(), 1);
    const QString text = prompts.prompts().front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("no mail program"))) << text.toStdString();
    // The prompt names the failure and ends with a newline followed by the address. The log line
    // carries the same address.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n") + address)) << text.toStdString();
    EXPECT_TRUE(log_lines().join(u'\n').contains(QStringLiteral("Module1433 - No mail program of the desktop took the "
                                                                "message: ") + address));
}

TEST_F(quest_run_test, EndAndGradeInsideTheAnswerWaitEndsTheRunOnce)
{
    quiz_ui::quest* window = start_run({1, 2, 3}, {.show_answer_when_wrong = 1});
    ASSERT_TRUE(window);
    check_radio(1);
    when([&] { return shown(QStringLiteral("theanswer")) && answer()->Text1->state() == quiz_ui::page_view::load_state::loaded; },
         [&] { question()->menu_quittest->trigger(); });
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_until([&] { return shown(QStringLiteral("finalscore")); }));
    // The interrupted Next must not show another question or end the run again.
    wait_until([] { return false; }, 500);

    // The results window is loaded once, and the position is the run's length even though only
    // question 1 was shown.
    EXPECT_EQ(results_loads, 1);
    EXPECT_FALSE(windows.is_loaded(QStringLiteral("quest")));
    EXPECT_EQ(quiz_run.current_position, 3);
    EXPECT_EQ(store.get(QStringLiteral("tamsel"), QStringLiteral("90077"), QStringLiteral("num_times"), QStringLiteral("0")),
              u"1");
    const QStringList results = lines_of(folder.read(kResultsFile));
    ASSERT_EQ(results.size(), 2000);
    // Question 1 was answered A and graded wrong, so its expected first field is 1.
    EXPECT_EQ(results[0], u" 1, 1");
}

// The run's flags that cannot be saved (here a write that breaks off, as on
// a full disk): the old file stays, the user is told once, and the run goes
// on to its results.
TEST_F(quest_run_test, FlagsThatCannotBeSavedAreToldOnceAndTheRunGoesOn)
{
    // The old file's content must survive the failed write.
    folder.write(kResultsFile, "old flags\r\n");
    // Every write to a path ending ".results" breaks off. The OK is queued for the one expected
    // not-saved message.
    quiz_files::set_write_fault([](const QString& path) { return path.endsWith(u".results"); });
    prompts.then_answer(ui::answer::ok, quest::results_not_saved_message(kResultsFile));
    quiz_ui::quest* window = start_run({1, 2, 3});
    ASSERT_TRUE(window);
    question()->menu_quittest->trigger();
    const bool reached = wait_until([&] { return shown(QStringLiteral("finalscore")); });
    // The fault is cleared before any assertion, so a failing check cannot leave it set for later
    // tests.
    quiz_files::set_write_fault({});
    ASSERT_TRUE(reached);
    // No queued answer is left over, so the message was shown, and shown exactly once.
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(results_loads, 1);
    EXPECT_EQ(folder.read(kResultsFile), "old flags\r\n");
}

TEST_F(quest_run_test, TimerShowsTheTimeLeftThenExpiresWithoutWritingTheResults)
{
    quiz_ui::quest* window = start_run({1, 2}, {.timed_minutes = 1});
    ASSERT_TRUE(window);
    // Half of the one-minute limit has passed. The time left shows as " .5 min." in the title and
    // the label, and both time labels are visible.
    clock.advance_seconds(30);
    window->Timer1_Timer();
    EXPECT_EQ(window->windowTitle(), u"Practice Test for Window Fixture - Question  1 of 2 ---  Time Left: .5 min.");
    EXPECT_EQ(window->lbltime->text(), u" .5 min.");
    EXPECT_TRUE(window->lbltime->isVisibleTo(window));
    EXPECT_TRUE(window->lbltimeleft->isVisibleTo(window));

    // 30 + 31 = 61 s, past the 60 s limit, so this tick ends the run.
    clock.advance_seconds(31);
    prompts.then_answer(ui::answer::ok, QStringLiteral("Time has expired"));
    window->Timer1_Timer();
    ASSERT_TRUE(wait_until([&] { return shown(QStringLiteral("finalscore")); }));
    // The transcript pairs the prompt's title with its text.
    EXPECT_EQ(prompts.transcript(), QStringList{QStringLiteral("Tamsel Practice Zedud|Time has expired")});
    // An expired run sets timed_quiz to 99. It writes no results file and leaves num_times at "0",
    // though the final score still loads once.
    EXPECT_EQ(quiz_run.timed_quiz, 99);
    EXPECT_FALSE(windows.is_loaded(QStringLiteral("quest")));
    EXPECT_FALSE(QFileInfo::exists(folder.file(kResultsFile)));
    EXPECT_EQ(store.get(QStringLiteral("tamsel"), QStringLiteral("90077"), QStringLiteral("num_times"), QStringLiteral("0")),
              u"0");
    EXPECT_EQ(results_loads, 1);
}

TEST_F(quest_run_test, CloseBoxAsksFirstAndYesEndsTheProgramWithoutWritingTheRun)
{
    quiz_ui::quest* window = start_run({1, 2});
    ASSERT_TRUE(window);
    // No leaves the window loaded and does not end the program.
    prompts.then_answer(ui::answer::no, QStringLiteral("Are you sure you want to exit?"));
    window->close();
    EXPECT_TRUE(windows.is_loaded(QStringLiteral("quest")));
    EXPECT_EQ(end_calls, 0);

    // Yes ends the program once, and writes neither the results file nor num_times.
    prompts.then_answer(ui::answer::yes, QStringLiteral("Are you sure you want to exit?"));
    window->close();
    EXPECT_EQ(end_calls, 1);
    EXPECT_FALSE(QFileInfo::exists(folder.file(kResultsFile)));
    EXPECT_EQ(store.get(QStringLiteral("tamsel"), QStringLiteral("90077"), QStringLiteral("num_times"), QStringLiteral("0")),
              u"0");
}

TEST_F(quest_run_test, DragAndDropLabIsGradedFromTheStandInProgramsResult)
{
    install_lab_program(QStringLiteral("DragnDrop.exe"));
    // The session value the test puts in the environment for the lab program.
    qputenv("STAND_IN_LAB_SESSION", "result=Success");

    quiz_ui::quest* window = start_run({4, 6});
    ASSERT_TRUE(window);
    EXPECT_EQ(settings.input_kind, u"Drag_Drop");
    // A Drag_Drop question shows button 3 and hides button 2.
    EXPECT_TRUE(window->cmd_buttons[3]->isVisibleTo(window));
    EXPECT_FALSE(window->cmd_buttons[2]->isVisibleTo(window));

    window->cmd_buttons_Click(3);
    // The click returns after the program has run, because its log is read straight after. The
    // program got two arguments, the second being the data folder.
    EXPECT_EQ(lab_program_log(), "arg: 90077Q7\narg: " + data_folder() + "\nok\n");
    EXPECT_TRUE(QFileInfo::exists(program_folder() + QStringLiteral("out.ini")));

    // Next grades the lab right from the program's result and removes out.ini.
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_EQ(question_table[4].answer_state, kStateRight);
    EXPECT_EQ(window->score->text(), u" 1/ 1");
    EXPECT_FALSE(QFileInfo::exists(program_folder() + QStringLiteral("out.ini")));

    // The program has gone: the user is told where it was looked for, the
    // start is logged and the run goes on.
    ASSERT_TRUE(QFile::remove(program_folder() + QStringLiteral("DragnDrop.exe")));
    // With the program file removed, button 3 shows this one prompt with the full path it looked
    // at. It logs one line naming launch_dnd(), and the run carries on.
    prompts.then_answer(ui::answer::ok, QStringLiteral("The lab program \"DragnDrop.exe\" could not be started. "
                                                       "It was looked for at \"")
                                            + program_folder() + QStringLiteral("DragnDrop.exe\"."));
    window->cmd_buttons_Click(3);
    EXPECT_EQ(prompts.prompts().size(), 1);
    ASSERT_EQ(log_lines().size(), 1);
    EXPECT_TRUE(log_lines()[0].contains(QStringLiteral("launch_dnd()"))) << log_lines()[0].toStdString();
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_until([&] { return shown(QStringLiteral("finalscore")); }));
    // Question 6's lab never ran, so Next grades it wrong and the right count stays 1.
    EXPECT_EQ(question_table[6].answer_state, kStateWrong);
    EXPECT_EQ(quiz_run.right_count, 1);
}

TEST_F(quest_run_test, RouterLabStartedFromTheWorkFolderIsGradedAndAMissingSimulatorIsTold)
{
    // A repair lab with a base configuration in the data folder, then a lab
    // whose simulator is missing.
    question_record& repair = question_table[6];
    // In each question, diagrams slot 1 names "xxsim" and slot 2 of question 6 names a base
    // configuration file. Each answer slot is a name=value line the lab result is graded against.
    repair.diagrams = {QString(), QStringLiteral("xxsim"), QStringLiteral("vesk_intro_6_1.txt"), QString()};
    repair.answers = {QString(), QStringLiteral("e0_shutdown_state=false"),
                      QStringLiteral("e0_ip_address_and_subnet_mask=192.168.2.2 255.255.255.0"),
                      QStringLiteral("executed_ping_192.168.2.1=true"), QString(), QString(), QString()};
    question_record& other = question_table[4];
    other.diagrams = {QString(), QStringLiteral("xxsim"), QString(), QString()};
    other.answers = {QString(), QStringLiteral("[hostname]Lab_A"), QString(), QString(), QString(), QString(), QString()};
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAMSEL_LAB_CONFIGS "/vesk_intro_6_1.txt"),
                            data_folder() + QStringLiteral("vesk_intro_6_1.txt")));
    install_lab_program(QStringLiteral("testsim.exe"));
    // The session reports False where the answer expects false; the test expects question 6 to be
    // graded right all the same.
    qputenv("STAND_IN_LAB_SESSION", "e0_shutdown_state=False\nexecuted_ping_192.168.2.1=true");

    quiz_ui::quest* window = start_run({6, 4});
    ASSERT_TRUE(window);
    EXPECT_EQ(settings.input_kind, u"Sim");
    EXPECT_TRUE(window->cmd_buttons[2]->isVisibleTo(window));
    // Button 2 starts the simulator without arguments, so its log holds only "ok".
    window->cmd_buttons_Click(2);
    EXPECT_EQ(lab_program_log(), "ok\n");
    // router_config.txt in the fixture's folder holds the base configuration's full path in the
    // data folder, ended by CRLF.
    EXPECT_EQ(folder.read(QStringLiteral("router_config.txt")), (data_folder() + "vesk_intro_6_1.txt\r\n").toUtf8());
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_EQ(question_table[6].answer_state, kStateRight);

    ASSERT_TRUE(QFile::remove(program_folder() + QStringLiteral("testsim.exe")));
    prompts.then_answer(ui::answer::ok);
    // With testsim.exe removed, button 2 shows one prompt naming the program and its full path,
    // and logs one line.
    window->cmd_buttons_Click(2);
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_TRUE(prompts.prompts()[0].text.contains(QStringLiteral("\"testsim.exe\"")));
    EXPECT_TRUE(prompts.prompts()[0].text.contains(program_folder() + QStringLiteral("testsim.exe")));
    ASSERT_EQ(log_lines().size(), 1);
    EXPECT_TRUE(log_lines()[0].contains(QStringLiteral(" - cmd_launch_sim() - quest3 - 429 - "))) << log_lines()[0].toStdString();
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_until([&] { return shown(QStringLiteral("finalscore")); }));
    // Question 4 was never run, so it is graded wrong and the right count stays 1.
    EXPECT_EQ(question_table[4].answer_state, kStateWrong);
    EXPECT_EQ(quiz_run.right_count, 1);
}

TEST_F(quest_run_test, APageThatFailsToLoadKeepsTheAnswerStoredBefore)
{
    // Too large for a written page: the browser refuses it.
    question_table[1].question_text = QString(3 * 1024 * 1024, u'x');
    // Answer 2 is stored before the run. Earlier tests show it is question 1's right answer.
    question_table[1].selections[2] = 1;
    quiz_ui::quest* window = start_run({1, 2});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->WebBrowser1->state(), quiz_ui::page_view::load_state::failed);
    ASSERT_FALSE(log_lines().isEmpty());
    // The failed load is logged under set_wow_question_html().
    EXPECT_TRUE(log_lines().last().contains(QStringLiteral("set_wow_question_html()")))
        << log_lines().last().toStdString();

    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    // With the page failed, Next keeps the stored selection instead of reading answers from the
    // page, and grades it right.
    EXPECT_EQ(question_table[1].selections, (std::array<int16, 7>{0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(question_table[1].answer_state, kStateRight);
}

}  // namespace
}  // namespace tamsel::testing
