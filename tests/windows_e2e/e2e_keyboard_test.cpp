// The road of a quiz on 70123 by the keyboard alone, as a person who uses no
// mouse drives it: Enter on the welcome window, the chooser's options by Tab
// and the arrow keys, each question answered in the page (Tab into it, the
// arrow keys or Space, Enter), the answer window closed by its Alt+C, the
// results read, Retake by Space on its button, and the retake's questions
// answered the same way. At each step the control that has the keyboard is
// the one in view where the person expects it; a key never goes to a window
// out of sight (after Retake, Enter on the first question once reached the
// hidden chooser's Start).

#include "e2e_fixture.h"
#include "quiz/page_view.h"
#include "startup/builtin_pictures.h"
#include "windows_startup/window_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

using namespace tamsel;
using e2e::reply;
using tamsel::testing::keyboard_owner;
using tamsel::testing::press_key;

namespace {

bool has_keyboard(const QWidget* window)
{
    const QWidget* owner = keyboard_owner();
    return window && owner && (owner == window || window->isAncestorOf(owner));
}

QString owner_name()
{
    const QWidget* owner = keyboard_owner();
    if (!owner)
        return QStringLiteral("(no control has the keyboard)");
    QString path = owner->objectName().isEmpty() ? QString::fromLatin1(owner->metaObject()->className())
                                                 : owner->objectName();
    if (const QWidget* top = owner->window())
        path += QStringLiteral(" in ") + top->objectName();
    return path;
}

class KeyboardRoad : public tamsel::testing::e2e_test {
protected:
    e2e::program_road& r() { return *road; }

    // Presses Tab until `target` has the keyboard; false when it never comes.
    static bool tab_to(const QWidget* target, int most = 40)
    {
        for (int i = 0; i < most && keyboard_owner() != target; ++i)
            if (!press_key(Qt::Key_Tab))
                return false;
        return keyboard_owner() == target;
    }

    // Presses Tab until `target` has the keyboard, first bringing its page
    // of the tab control to the front by the tab strip and the arrow keys.
    static bool reach(QTabWidget* tabs, const QWidget* target)
    {
        if (!target->isVisible()) {
            if (!tab_to(tabs->tabBar()))
                return false;
            for (int i = 0; i < tabs->count() && !target->isVisible(); ++i)
                press_key(Qt::Key_Right);
        }
        return tab_to(target);
    }

    // Runs a script in the question page and waits for its result.
    QVariant in_page(const QString& script)
    {
        auto value = std::make_shared<std::optional<QVariant>>();
        r().question()->WebBrowser1->run_in_page(script, [value](const QVariant& v) { *value = v; });
        e2e::program_road::wait_until([value] { return value->has_value(); }, 10000);
        return value->value_or(QVariant());
    }

    // A tip of the day that came with the chooser's Load has the keyboard on
    // its OK; Escape closes it and the keyboard goes back to `back_on`.
    void close_tip_by_escape(const QWidget* back_on)
    {
        QWidget* tip = QApplication::activeWindow();
        if (!tip || tip->objectName() != u"TipOfTheDay")
            return;
        EXPECT_EQ(keyboard_owner(), tip->findChild<QPushButton*>(QStringLiteral("ok"))) << owner_name().toStdString();
        QPointer<QWidget> guard(tip);
        ASSERT_TRUE(press_key(Qt::Key_Escape));
        ASSERT_TRUE(e2e::program_road::wait_until([&] { return !guard || !guard->isVisible(); }, 5000));
        EXPECT_TRUE(e2e::program_road::wait_until([&] { return keyboard_owner() == back_on; }, 5000))
            << owner_name().toStdString();
    }

    // Once the answer window is up with its page, it has the keyboard; its
    // Alt+C closes it, and the question window gets the keyboard back.
    void close_next_answer_window_by_keyboard()
    {
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
            quiz_ui::theanswer* window = r().answer();
            if (!window || !r().windows.is_shown(QStringLiteral("theanswer"))
                || window->Text1->state() != quiz_ui::page_view::load_state::loaded)
                return;
            poll->stop();
            ++answer_windows_;
            if (!has_keyboard(window))
                answer_window_faults_ << owner_name();
            press_key(Qt::Key_C, Qt::AltModifier);
        });
        poll->start();
        armed_.emplace_back(poll);
    }

    // Answers the position on screen from the keyboard: Tab into the page,
    // the choice by the arrow keys, Space or typing, then Enter for Next.
    void answer_position(int position, reply how, bool answer_window_expected)
    {
        SCOPED_TRACE(position);
        ASSERT_TRUE(e2e::program_road::wait_until([&] { return r().page_shown(position); }));
        quiz_ui::quest* window = r().question();
        EXPECT_EQ(keyboard_owner(), window->cmd_buttons[0]) << owner_name().toStdString();
        for (int tab = 0; tab < 10 && !has_keyboard(window->WebBrowser1); ++tab)
            ASSERT_TRUE(press_key(Qt::Key_Tab));
        ASSERT_TRUE(has_keyboard(window->WebBrowser1)) << owner_name().toStdString();

        const question_record& q = current_question;
        QList<int> picks;
        for (int slot = 1; slot <= kAnswerSlots; ++slot)
            if ((q.correct_marks[slot] == 1) == (how == reply::right) && !q.answers[slot].trimmed().isEmpty())
                picks << slot;
        const QString kind = in_page(QStringLiteral(
                                         "document.querySelector('input[name=radio1]') ? 'radio'"
                                         " : document.forms['frm'].elements['txt_fill'] ? 'fill' : 'boxes'"))
                                 .toString();
        QString expected;
        if (how == reply::blank) {
            expected = QString();
        } else if (kind == u"radio") {
            // The page's focus is on the first answer: Space takes it, each
            // Down goes on to the next and takes that one.
            const int slot = picks.value(0, 1);
            if (slot == 1)
                press_key(Qt::Key_Space);
            for (int down = 1; down < slot; ++down)
                press_key(Qt::Key_Down);
            expected = QStringLiteral("V%1").arg(slot);
        } else if (kind == u"boxes") {
            if (how == reply::wrong)
                picks = picks.mid(0, 1);
            int at = 1;
            for (int slot : picks) {
                for (; at < slot; ++at)
                    press_key(Qt::Key_Tab);
                press_key(Qt::Key_Space);
                expected += QString::number(slot);
            }
        } else {
            const QString typed = how == reply::right ? q.answers[1].trimmed() : QStringLiteral("no such command");
            for (QChar c : typed)
                QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
            expected = typed;
        }
        const QString chosen = QStringLiteral(
            "(function () { var f = document.forms['frm'];"
            "  if (f.elements['txt_fill']) return f.elements['txt_fill'].value;"
            "  var r = document.querySelector('input[name=radio1]:checked'); if (r) return r.value;"
            "  return Array.from(document.querySelectorAll('input[type=checkbox]:checked'))"
            "    .map(function (b) { return b.value; }).join(''); })()");
        EXPECT_TRUE(e2e::program_road::wait_until([&] { return in_page(chosen).toString() == expected; }, 5000))
            << "chosen " << in_page(chosen).toString().toStdString() << ", meant " << expected.toStdString();
        if (answer_window_expected)
            close_next_answer_window_by_keyboard();
        const int windows_before = answer_windows_;
        ASSERT_TRUE(press_key(Qt::Key_Return));
        if (answer_window_expected) {
            EXPECT_TRUE(e2e::program_road::wait_until(
                [&] { return answer_windows_ > windows_before && !r().windows.is_shown(QStringLiteral("theanswer")); }));
        }
    }

    // Puts the keyboard on a control, as Tab would bring it there.
    static bool focus_on(QWidget* control)
    {
        control->setFocus(Qt::TabFocusReason);
        return e2e::program_road::wait_until([&] { return keyboard_owner() == control; }, 5000);
    }

    // The program started on 70123, a quiz of `count` questions answered
    // wrong, and its results window standing alone.
    finalscore_window* results_of_a_wrong_quiz(int count)
    {
        e2e::program_road& road = start_program(QStringLiteral("70123"));
        if (!road.start() || !road.open_chooser())
            return nullptr;
        close_tip_by_escape(road.chooser()->Command1);
        e2e::quiz_setup setup;
        setup.count = count;
        setup.answer_when_wrong = false;
        if (!road.start_quiz(setup) || !road.answer_run(QList<reply>(count, reply::wrong), false))
            return nullptr;
        finalscore_window* results = road.results();
        if (results && !wait_until([&] { return has_keyboard(results); }, 5000))
            ADD_FAILURE() << "the results window has not the keyboard: " << owner_name().toStdString();
        return results;
    }

    bool answer_window_shown() { return r().windows.is_shown(QStringLiteral("theanswer")); }
    // Quit to Menu was pressed: the welcome window is back, the results gone.
    bool back_at_welcome()
    {
        return r().windows.is_shown(QStringLiteral("Welcome"))
               && !r().windows.is_loaded(QStringLiteral("finalscore"));
    }
    static bool wait_until(const std::function<bool()>& condition, int timeout_ms = 30000)
    {
        return e2e::program_road::wait_until(condition, timeout_ms);
    }

    // The answer page of a line of the results list: true once the answer
    // window is up with its page.
    bool open_listed_answer(finalscore_window* results, int row)
    {
        results->List1->setCurrentRow(row);
        results->show_question_details();
        return wait_until([&] {
            quiz_ui::theanswer* window = r().answer();
            return window && answer_window_shown()
                   && window->Text1->state() == quiz_ui::page_view::load_state::loaded;
        });
    }

    // What Tab (forward) or Shift+Tab did, pressed from the control that has
    // the keyboard until the keyboard is back on it: the controls it went to
    // in turn (a page once, however many of its elements the keys went
    // through), and every widget the focus went to on the way.
    struct tab_round {
        QList<QWidget*> stops;
        QList<QWidget*> focused;
        bool closed = false;  // came back to the control it started from
    };
    static tab_round go_round(bool forward)
    {
        tab_round round;
        QWidget* start = keyboard_owner();
        round.stops << start;
        const auto watch = QObject::connect(qApp, &QApplication::focusChanged,
                                            [&round](QWidget*, QWidget* now) { round.focused << now; });
        for (int key = 0; key < 40 && !round.closed; ++key) {
            QWidget* before = keyboard_owner();
            press_key(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            // In a page the browser engine moves the focus on its own time,
            // among the page's elements or out of the page.
            if (in_a_page(before))
                wait_until([&] { return keyboard_owner() != before; }, 2000);
            QWidget* now = keyboard_owner();
            if (now != round.stops.last())
                round.stops << now;
            round.closed = now == start && round.stops.size() > 1;
        }
        QObject::disconnect(watch);
        return round;
    }
    static bool in_a_page(const QWidget* widget)
    {
        for (const QWidget* w = widget; w; w = w->parentWidget())
            if (qobject_cast<const quiz_ui::page_view*>(w))
                return true;
        return false;
    }
    static std::string names(const QList<QWidget*>& widgets)
    {
        QStringList all;
        for (const QWidget* w : widgets)
            all << (!w ? QStringLiteral("(none)")
                       : QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName());
        return all.join(QStringLiteral(", ")).toStdString();
    }

    // Tab from the control that has the keyboard goes round the window's
    // controls and comes back to it, Shift+Tab goes the same round the other
    // way, and neither ever puts the focus on anything but a control of the
    // window: not its frame, not the frame's area, not another window.
    void expect_tab_round_inside(const QWidget* window)
    {
        ASSERT_TRUE(window);
        ASSERT_TRUE(wait_until([&] { return has_keyboard(window); }, 5000)) << owner_name().toStdString();
        auto outside = [window](const tab_round& round) {
            QList<QWidget*> found;
            for (QWidget* focused : round.focused)
                if (!focused || !window->isAncestorOf(focused))
                    found << focused;
            return found;
        };
        const tab_round forth = go_round(true);
        ASSERT_TRUE(forth.closed) << "Tab went " << names(forth.stops);
        EXPECT_GE(forth.stops.size(), 3) << "Tab went " << names(forth.stops);
        EXPECT_EQ(names(outside(forth)), "") << "Tab went " << names(forth.stops);
        const tab_round back = go_round(false);
        const QList<QWidget*> reversed(forth.stops.rbegin(), forth.stops.rend());
        EXPECT_EQ(names(back.stops), names(reversed));
        EXPECT_EQ(names(outside(back)), "") << "Shift+Tab went " << names(back.stops);
    }

    int answer_windows_ = 0;
    QStringList answer_window_faults_;
    std::vector<std::unique_ptr<QObject>> armed_;
};

TEST_F(KeyboardRoad, AQuizAndItsRetakeByTheKeyboardAlone)
{
    e2e::program_road& road = start_program(QStringLiteral("70123"));
    ASSERT_TRUE(road.start()) << road.failure().toStdString();

    // The welcome window: Enter on Start opens the chooser.
    const QWidget* start = road.welcome()->cmd_start_real;
    ASSERT_TRUE(e2e::program_road::wait_until([&] { return keyboard_owner() == start; }, 5000))
        << owner_name().toStdString();
    ASSERT_TRUE(press_key(Qt::Key_Return));
    ASSERT_TRUE(e2e::program_road::wait_until(
        [&] { return road.windows.is_shown(QStringLiteral("pick_a_quiz")) && !road.windows.is_shown(QStringLiteral("Welcome")); }));
    ui::pick_a_quiz* chooser = road.chooser();
    close_tip_by_escape(chooser->Command1);
    EXPECT_EQ(keyboard_owner(), chooser->Command1) << owner_name().toStdString();

    // The chooser's options: quiz B by the arrow keys, twelve questions
    // typed into the count, the answer window after a wrong answer.
    ASSERT_TRUE(tab_to(chooser->which_quiz[0])) << owner_name().toStdString();
    press_key(Qt::Key_Down);
    EXPECT_TRUE(chooser->which_quiz[1]->isChecked());
    ASSERT_TRUE(tab_to(chooser->howmanyq)) << owner_name().toStdString();
    press_key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QGuiApplication::focusWindow(), '1');
    QTest::keyClick(QGuiApplication::focusWindow(), '2');
    EXPECT_EQ(chooser->howmanyq->text(), QStringLiteral("12"));
    if (!chooser->answer_when_wrong->isChecked()) {
        ASSERT_TRUE(reach(chooser->SSTab1, chooser->answer_when_wrong)) << owner_name().toStdString();
        press_key(Qt::Key_Space);
    }
    EXPECT_TRUE(chooser->answer_when_wrong->isChecked());
    ASSERT_TRUE(reach(chooser->SSTab1, chooser->Command1)) << owner_name().toStdString();
    EXPECT_EQ(chooser->Command1->text(), QStringLiteral("Start Quiz -B-"));
    ASSERT_TRUE(press_key(Qt::Key_Return));

    // Twelve questions, the first right and eleven wrong.
    ASSERT_TRUE(e2e::program_road::wait_until([&] { return road.page_shown(1); }));
    ASSERT_EQ(quiz_run.questions_to_ask, 12);
    for (int p = 1; p <= 12; ++p)
        ASSERT_NO_FATAL_FAILURE(answer_position(p, p == 1 ? reply::right : reply::wrong, p != 1));
    ASSERT_TRUE(road.wait_for_results()) << road.failure().toStdString();
    EXPECT_EQ(answer_windows_, 11);
    EXPECT_TRUE(answer_window_faults_.isEmpty()) << answer_window_faults_.join(u", ").toStdString();

    // The results: the window in front has the keyboard.
    finalscore_window* results = road.results();
    EXPECT_EQ(results->rig->text(), QStringLiteral(" 1"));
    EXPECT_TRUE(has_keyboard(results)) << owner_name().toStdString();
    ASSERT_EQ(results->List1->count(), 11);

    // An answer page from the results list: closed by Alt+C, the keyboard is
    // back in the results window.
    close_next_answer_window_by_keyboard();
    results->List1->setCurrentRow(0);
    results->show_question_details();
    ASSERT_TRUE(e2e::program_road::wait_until(
        [&] { return answer_windows_ == 12 && !road.windows.is_shown(QStringLiteral("theanswer")); }));
    EXPECT_TRUE(answer_window_faults_.isEmpty()) << answer_window_faults_.join(u", ").toStdString();
    EXPECT_TRUE(has_keyboard(results)) << owner_name().toStdString();

    // Retake by Space on its button: the retake's first question has the
    // keyboard on its Next, not the hidden chooser's Start.
    ASSERT_TRUE(tab_to(results->cmd_retake)) << owner_name().toStdString();
    ASSERT_TRUE(press_key(Qt::Key_Space));
    ASSERT_TRUE(e2e::program_road::wait_until(
        [&] { return road.page_shown(1) && !road.windows.is_loaded(QStringLiteral("finalscore")); }));
    ASSERT_EQ(quiz_run.questions_to_ask, 11);
    // The tip of the day over the first question leaves its answers, Next,
    // SCORE and QID in view.
    {
        const QWidget* tip = QApplication::activeWindow();
        ASSERT_TRUE(tip && tip->objectName() == u"TipOfTheDay") << owner_name().toStdString();
        quiz_ui::quest* q = road.question();
        const QRect over = tip->frameGeometry();
        for (const QWidget* kept : {static_cast<const QWidget*>(q->cmd_buttons[0]), static_cast<const QWidget*>(q->score),
                                    static_cast<const QWidget*>(q->qid)})
            EXPECT_FALSE(over.intersects(QRect(kept->mapToGlobal(QPoint(0, 0)), kept->size())))
                << kept->objectName().toStdString();
        const QVariantList boxes = in_page(QStringLiteral(
                                               "Array.from(document.querySelectorAll('input')).map(function (i) {"
                                               "  var r = i.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })"))
                                       .toList();
        EXPECT_FALSE(boxes.isEmpty());
        for (const QVariant& box : boxes) {
            const QVariantList b = box.toList();
            const QRect input(q->WebBrowser1->mapToGlobal(QPoint(b[0].toInt(), b[1].toInt())), QSize(b[2].toInt(), b[3].toInt()));
            EXPECT_FALSE(over.intersects(input)) << "an answer under the tip";
        }
    }
    close_tip_by_escape(road.question()->cmd_buttons[0]);
    EXPECT_EQ(keyboard_owner(), road.question()->cmd_buttons[0]) << owner_name().toStdString();
    EXPECT_FALSE(road.windows.is_shown(QStringLiteral("pick_a_quiz")));

    // The retake answered the same way, every one right now.
    for (int p = 1; p <= 11; ++p)
        ASSERT_NO_FATAL_FAILURE(answer_position(p, reply::right, false));
    ASSERT_TRUE(road.wait_for_results()) << road.failure().toStdString();
    EXPECT_EQ(road.results()->per->text(), QStringLiteral(" 100%"));
    EXPECT_TRUE(has_keyboard(road.results())) << owner_name().toStdString();
    EXPECT_TRUE(road.prompts.prompts().isEmpty()) << road.prompts.transcript().join(u'\n').toStdString();
}

// Enter on a push button that has the keyboard presses it, in the results
// window and in the answer window, as Space does; on any other control of the
// results window, Enter presses its default button, Quit to Menu.
TEST_F(KeyboardRoad, EnterPressesTheFocusedButtonOfTheResultsAndAnswerWindows)
{
    finalscore_window* results = results_of_a_wrong_quiz(3);
    ASSERT_TRUE(results) << r().failure().toStdString();
    const QString report = QDir::current().absoluteFilePath(QStringLiteral("history.70123.PAT.htm"));

    // View/Print Your Score History opens the report.
    ASSERT_TRUE(focus_on(results->Command2)) << owner_name().toStdString();
    const qsizetype opened = r().desktop.history().size();
    ASSERT_TRUE(press_key(Qt::Key_Return));
    ASSERT_EQ(r().desktop.history().size(), opened + 1);
    EXPECT_EQ(r().desktop.history().last().url, QUrl::fromLocalFile(report));
    EXPECT_TRUE(has_keyboard(results)) << owner_name().toStdString();

    // The answer window of a listed question: E-mail, Print, the web link
    // where the page has one, and Close.
    ASSERT_TRUE(open_listed_answer(results, 0));
    quiz_ui::theanswer* answer = r().answer();
    {
        SCOPED_TRACE("E-mail feedback to author");
        ASSERT_TRUE(focus_on(answer->Command1)) << owner_name().toStdString();
        const qsizetype before = r().desktop.history().size();
        ASSERT_TRUE(press_key(Qt::Key_Return));
        ASSERT_EQ(r().desktop.history().size(), before + 1);
        EXPECT_EQ(r().desktop.history().last().url.scheme(), QStringLiteral("mailto"));
    }
    {
        SCOPED_TRACE("Print");
        ASSERT_TRUE(focus_on(answer->Command2)) << owner_name().toStdString();
        const qsizetype before = r().printer.printed().size();
        ASSERT_TRUE(press_key(Qt::Key_Return));
        EXPECT_EQ(r().printer.printed().size(), before + 1);
    }
    if (answer->webcmd->isVisible()) {
        SCOPED_TRACE("Jump to WEB Link");
        ASSERT_TRUE(focus_on(answer->webcmd)) << owner_name().toStdString();
        const qsizetype before = r().desktop.history().size();
        ASSERT_TRUE(press_key(Qt::Key_Return));
        EXPECT_EQ(r().desktop.history().size(), before + 1);
    }
    {
        SCOPED_TRACE("Close");
        ASSERT_TRUE(focus_on(answer->Closeb)) << owner_name().toStdString();
        ASSERT_TRUE(press_key(Qt::Key_Return));
        EXPECT_TRUE(wait_until([&] { return !answer_window_shown(); }, 5000));
        EXPECT_TRUE(wait_until([&] { return has_keyboard(results); }, 5000)) << owner_name().toStdString();
    }

    // Retake starts the retake.
    ASSERT_TRUE(focus_on(results->cmd_retake)) << owner_name().toStdString();
    ASSERT_TRUE(press_key(Qt::Key_Return));
    const QString results_window = QStringLiteral("finalscore");
    ASSERT_TRUE(wait_until([&] { return r().page_shown(1) && !r().windows.is_loaded(results_window); }));
    close_tip_by_escape(r().question()->cmd_buttons[0]);
    // Right this time: the retake takes the chooser's stored options, the
    // answer window after a wrong answer among them.
    ASSERT_TRUE(r().answer_run(QList<reply>(3, reply::right), false)) << r().failure().toStdString();

    // On another control (an option of the list), Enter is Quit to Menu.
    results = r().results();
    ASSERT_TRUE(focus_on(results->whichq[1])) << owner_name().toStdString();
    ASSERT_TRUE(press_key(Qt::Key_Return));
    ASSERT_TRUE(wait_until([&] { return back_at_welcome(); }));

    // Quit to Menu itself, from the results of the next quiz.
    ASSERT_TRUE(r().open_chooser()) << r().failure().toStdString();
    close_tip_by_escape(r().chooser()->Command1);
    e2e::quiz_setup setup;
    setup.count = 2;
    setup.answer_when_wrong = false;
    ASSERT_TRUE(r().start_quiz(setup)) << r().failure().toStdString();
    ASSERT_TRUE(r().answer_run({reply::wrong, reply::right}, false)) << r().failure().toStdString();
    results = r().results();
    ASSERT_TRUE(focus_on(results->Command1)) << owner_name().toStdString();
    ASSERT_TRUE(press_key(Qt::Key_Return));
    EXPECT_TRUE(wait_until([&] { return back_at_welcome(); }));
    EXPECT_TRUE(r().prompts.prompts().isEmpty()) << r().prompts.transcript().join(u'\n').toStdString();
}

// Tab past a window's last control takes the keyboard to its first control,
// Shift+Tab before its first control to its last, and nothing else gets the
// focus on the way (the window's frame did: a screen reader then said the
// window, not the control the keyboard went on to). Every kind of child
// window of the frame, each as the keyboard reaches it on the road of a quiz.
TEST_F(KeyboardRoad, TabAndShiftTabGoRoundEachWindowOnItsControls)
{
    e2e::program_road& road = start_program(QStringLiteral("70123"));
    ASSERT_TRUE(road.start()) << road.failure().toStdString();
    finalscore_window* results = nullptr;
    struct window_on_the_road {
        const char* name;
        std::function<QWidget*()> reach;  // brings the window up with the keyboard in it
    };
    const window_on_the_road windows[] = {
        {"welcome", [&]() -> QWidget* { return road.welcome(); }},
        {"chooser",
         [&]() -> QWidget* {
             if (!road.open_chooser())
                 return nullptr;
             // The tip of the day comes a moment after the chooser.
             wait_until([] { return QApplication::activeWindow()
                                    && QApplication::activeWindow()->objectName() == u"TipOfTheDay"; },
                        3000);
             close_tip_by_escape(road.chooser()->Command1);
             return road.chooser();
         }},
        {"question",
         [&]() -> QWidget* {
             e2e::quiz_setup setup;
             setup.count = 2;
             setup.answer_when_wrong = false;
             if (!road.start_quiz(setup))
                 return nullptr;
             close_tip_by_escape(road.question()->cmd_buttons[0]);
             return road.question();
         }},
        {"diagram", [&]() -> QWidget* { return road.windows.show(QStringLiteral("Diagram")); }},
        {"results",
         [&]() -> QWidget* {
             road.windows.hide(QStringLiteral("Diagram"));
             if (!road.answer_run({reply::wrong, reply::wrong}, false))
                 return nullptr;
             results = road.results();
             return results;
         }},
        {"answer", [&]() -> QWidget* { return results && open_listed_answer(results, 0) ? road.answer() : nullptr; }},
    };
    for (const window_on_the_road& each : windows) {
        SCOPED_TRACE(each.name);
        QWidget* window = each.reach();
        ASSERT_TRUE(window) << road.failure().toStdString();
        ASSERT_NO_FATAL_FAILURE(expect_tab_round_inside(window));
    }
}

// The answer window opens with the keyboard on Close every time, wherever
// the keyboard was when it last closed: Space or Enter there never mails or
// prints by surprise.
TEST_F(KeyboardRoad, TheAnswerWindowOpensWithTheKeyboardOnCloseEveryTime)
{
    finalscore_window* results = results_of_a_wrong_quiz(3);
    ASSERT_TRUE(results) << r().failure().toStdString();
    constexpr int kOpenings = 10;
    for (int opening = 0; opening < kOpenings; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(open_listed_answer(results, opening % 3));
        quiz_ui::theanswer* answer = r().answer();
        EXPECT_EQ(keyboard_owner(), answer->Closeb) << owner_name().toStdString();
        // The user goes on to another control before closing by Alt+C.
        QWidget* left_on = opening % 3 == 0 ? answer->Text1->input_widget()
                           : opening % 3 == 1 ? static_cast<QWidget*>(answer->Command1)
                                              : static_cast<QWidget*>(answer->Command2);
        ASSERT_TRUE(focus_on(left_on)) << owner_name().toStdString();
        ASSERT_TRUE(press_key(Qt::Key_C, Qt::AltModifier));
        ASSERT_TRUE(wait_until([&] { return !answer_window_shown(); }, 5000));
        EXPECT_TRUE(wait_until([&] { return has_keyboard(results); }, 5000)) << owner_name().toStdString();
    }
}

}  // namespace
