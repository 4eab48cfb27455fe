// The question page as a screen reader reads it: through Qt's accessibility
// interface, the tree that the desktop's accessibility bridge (AT-SPI) hands
// to assistive technology. The program itself must make the browser engine
// serve its pages there: nothing in this test's environment asks for it.
//
// The engine reads its settings once, when it starts, so this program holds
// only tests that start it themselves.

#include "quest_window_fixture.h"
#include "platform/window_access.h"
#include "quiz/page_engine.h"
#include "windows_startup/window_fixture.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <utility>

using namespace tamsel;
using tamsel::testing::keyboard_owner;
using tamsel::testing::press_key;

namespace {

struct node {
    QAccessible::Role role;
    QString name;
    QObject* object;
    QAccessible::State state;
    QAccessibleInterface* face;
};

// Every node of the tree below `face` that a screen reader is offered: those
// not marked invisible or off the screen, with their children. A node that
// is out of sight hides its whole branch.
void collect_shown(QAccessibleInterface* face, QList<node>& out, int depth = 0)
{
    if (!face || !face->isValid() || depth > 60 || out.size() > 5000)
        return;
    const QAccessible::State state = face->state();
    if (state.invisible || state.offscreen)
        return;
    out.append({face->role(), face->text(QAccessible::Name), face->object(), state, face});
    for (int i = 0; i < face->childCount(); ++i)
        collect_shown(face->child(i), out, depth + 1);
}

QList<node> shown_tree(QObject* below = qApp)
{
    QList<node> nodes;
    collect_shown(QAccessible::queryAccessibleInterface(below), nodes);
    return nodes;
}

QString simplified(const QString& text)
{
    return QString(text).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// The names of the shown nodes of one role.
QStringList names_of(const QList<node>& nodes, QAccessible::Role role)
{
    QStringList names;
    for (const node& n : nodes)
        if (n.role == role)
            names << simplified(n.name);
    return names;
}

bool any_text_contains(const QList<node>& nodes, const QString& text)
{
    for (const node& n : nodes)
        if (simplified(n.name).contains(text))
            return true;
    return false;
}

int count_texts_containing(const QList<node>& nodes, const QString& text)
{
    int count = 0;
    for (const node& n : nodes)
        if (simplified(n.name).contains(text))
            ++count;
    return count;
}

// The controls shown in a window that say they have the keyboard (the
// window itself aside), by their names.
QStringList focused_controls(QWidget* window)
{
    QStringList names;
    for (const node& n : shown_tree(window))
        if (n.state.focused && n.object != window)
            names << simplified(n.name);
    return names;
}

// The first shown node of a role whose name starts with `name`.
QAccessibleInterface* shown_node(QObject* below, QAccessible::Role role, const QString& name)
{
    for (const node& n : shown_tree(below))
        if (n.role == role && simplified(n.name).startsWith(name))
            return n.face;
    return nullptr;
}

// What the program told assistive technology of the keyboard while the test
// watched: "Next" where it told that the keyboard is on Next, the text of a
// stand-in where it told that the keyboard came to one, which says a page.
class keyboard_tellings {
public:
    explicit keyboard_tellings(QWidget* next) : next_(next)
    {
        ui::observe_tellings([this](QAccessibleEvent& event) {
            if (event.type() != QAccessible::Focus)
                return;
            QAccessibleInterface* face = event.accessibleInterface();
            QObject* where = face ? face->object() : event.object();
            if (where && where == next_)
                told_ << QStringLiteral("Next");
            else if (where && face && where->objectName() == u"stand_in")
                told_ << face->text(QAccessible::Name);
        });
    }
    ~keyboard_tellings() { ui::observe_tellings({}); }
    QStringList take() { return std::exchange(told_, {}); }

private:
    QPointer<QWidget> next_;
    QStringList told_;
};

class PageAccess : public tamsel::testing::quest_window_test {
protected:
    void SetUp() override
    {
        // Whatever the calling shell set: no accessibility variable of Qt or
        // of the engine, no engine switch for it.
        for (const char* name : {"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                                 "QT_ACCESSIBILITY"})
            qunsetenv(name);
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        flags.replace("--force-renderer-accessibility", "");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        quest_window_test::SetUp();
    }
    void TearDown() override
    {
        QAccessible::setActive(false);
        quest_window_test::TearDown();
    }

    // What the screen reader finds of the question on screen (below
    // `window`, the whole program by default), once the engine has given
    // the page's tree: its text and its inputs.
    struct page_reading {
        QList<node> nodes;
        bool complete = false;
    };
    page_reading read_page(int entry, QAccessible::Role input_role, const QStringList& input_names,
                           QObject* window = qApp)
    {
        page_reading reading;
        const QString question = simplified(question_table[entry].question_text);
        reading.complete = wait_until([&] {
            reading.nodes = shown_tree(window);
            if (!any_text_contains(reading.nodes, question))
                return false;
            const QStringList inputs = names_of(reading.nodes, input_role);
            for (const QString& name : input_names)
                if (!inputs.contains(name))
                    return false;
            return true;
        });
        return reading;
    }

    bool answer_page_loaded() const
    {
        return shown(QStringLiteral("theanswer"))
               && answer()->Text1->state() == quiz_ui::page_view::load_state::loaded;
    }

    // A screen reader runs before the first page is written: the engine
    // has started (and turns its pages' trees on as Qt's accessibility
    // comes on), then the accessibility bridge turns Qt's accessibility on.
    bool screen_reader_reads()
    {
        quiz_ui::page_engine::program_engine().warm_up();
        if (!wait_until([] { return quiz_ui::page_engine::program_engine().warmed_up(); }))
            return false;
        QAccessible::setActive(true);
        return true;
    }

    static QStringList lettered_answers(int entry, int count)
    {
        QStringList names;
        for (int slot = 1; slot <= count; ++slot)
            names << QStringLiteral("%1. %2")
                         .arg(QChar(u'A' + slot - 1))
                         .arg(simplified(question_table[entry].answers[slot]));
        return names;
    }
};

TEST_F(PageAccess, AScreenReaderReadsTheQuestionAndEveryAnswerByItsNameAndNotTheWarmUp)
{
    ASSERT_EQ(quiz_ui::page_engine::program_engine().state(), quiz_ui::page_engine::status::not_loaded)
        << "the engine must start in this test";
    // The engine started ahead of need, as the chooser starts it.
    quiz_ui::page_engine::program_engine().warm_up();
    ASSERT_TRUE(wait_until([] { return quiz_ui::page_engine::program_engine().warmed_up(); }));
    quiz_ui::quest* window = start_run({1, 2, 3});
    ASSERT_TRUE(window);
    ASSERT_TRUE(page_shown(1));

    // A screen reader starts: the accessibility bridge turns Qt's
    // accessibility on.
    QAccessible::setActive(true);

    struct position {
        int entry;
        QAccessible::Role input_role;
        QStringList input_names;
    };
    const position positions[] = {
        {1, QAccessible::RadioButton, lettered_answers(1, 4)},
        {2, QAccessible::CheckBox, lettered_answers(2, 5)},
        // The fill-in box is named by what to type.
        {3, QAccessible::EditableText, {QStringLiteral("Type the answer into the box")}},
    };
    int at = 1;
    for (const position& p : positions) {
        SCOPED_TRACE(p.entry);
        if (at > 1) {
            window->cmd_buttons[0]->click();
            ASSERT_TRUE(wait_for_page(at));
        }
        const page_reading reading = read_page(p.entry, p.input_role, p.input_names);
        QStringList seen;
        for (const node& n : reading.nodes)
            if (!n.name.trimmed().isEmpty())
                seen << QStringLiteral("%1:%2").arg(int(n.role)).arg(simplified(n.name));
        EXPECT_TRUE(reading.complete) << "the reader found: " << seen.join(u" | ").toStdString();
        EXPECT_EQ(names_of(reading.nodes, p.input_role), p.input_names);
        // Each answer is read once, by its input: not again by the letter
        // and the text the page shows beside it.
        if (p.input_role != QAccessible::EditableText) {
            for (int slot = 1; slot <= p.input_names.size(); ++slot) {
                const QString answer = simplified(question_table[p.entry].answers[slot]);
                EXPECT_EQ(count_texts_containing(reading.nodes, answer), 1)
                    << "answer " << slot << "; the reader found: " << seen.join(u" | ").toStdString();
            }
        }
        ++at;
    }

    // The warm-up's window is off the screen: nothing of it is offered.
    const QList<node> nodes = shown_tree();
    QWidget* warm_up = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"engine_warm_up")
            warm_up = w;
    ASSERT_TRUE(warm_up) << "no warm-up window: the test no longer looks at it";
    for (const node& n : nodes) {
        auto* widget = qobject_cast<QWidget*>(n.object);
        EXPECT_FALSE(widget && (widget == warm_up || warm_up->isAncestorOf(widget)))
            << "a node of the warm-up window is offered: " << n.name.toStdString();
    }
    // Only the frame is a window shown to the reader; the inputs it finds
    // are those of the page on screen.
    QStringList windows_shown;
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; i < application->childCount(); ++i) {
        QAccessibleInterface* top = application->child(i);
        if (top && !top->state().invisible && !top->state().offscreen)
            windows_shown << (top->object() ? top->object()->objectName() : QStringLiteral("?"));
    }
    EXPECT_EQ(windows_shown, QStringList{QStringLiteral("MDI_MAIN")});
    EXPECT_TRUE(names_of(nodes, QAccessible::RadioButton).isEmpty());
    EXPECT_TRUE(names_of(nodes, QAccessible::CheckBox).isEmpty());
}

// While the keyboard is on a button beside the page,
// that button alone says it has the keyboard: not the answer that the page's
// script focused as it loaded, not the answer page's document.
TEST_F(PageAccess, OnlyTheControlWithTheKeyboardSaysItHasIt)
{
    ASSERT_TRUE(screen_reader_reads());
    quiz_ui::quest* window = start_run_with_keyboard({1, 2}, {.show_answer_when_wrong = 1});
    ASSERT_TRUE(window);
    ASSERT_TRUE(read_page(1, QAccessible::RadioButton, lettered_answers(1, 4), window).complete);
    const QStringList next{QStringLiteral("Next ->")};
    wait_until([&] { return focused_controls(window) == next; }, 5000);
    EXPECT_EQ(focused_controls(window), next);

    // Tab into the page: the first answer has the keyboard, Next no longer.
    for (int tab = 0; tab < 8 && !keyboard_in_page(); ++tab)
        ASSERT_TRUE(press_key(Qt::Key_Tab));
    ASSERT_TRUE(keyboard_in_page());
    const QString first = lettered_answers(1, 1).first();
    EXPECT_TRUE(wait_until([&] { return focused_controls(window).contains(first); }, 5000))
        << focused_controls(window).join(u" | ").toStdString();
    EXPECT_FALSE(focused_controls(window).contains(next.first()));

    // A wrong answer: the answer window comes with the keyboard on Close.
    press_key(Qt::Key_Space);
    ASSERT_TRUE(wait_until([&] { return input_checked(QStringLiteral("V1")); }, 5000));
    QStringList answer_focused{QStringLiteral("not looked at")};
    when([&] { return answer_page_loaded() && keyboard_owner() == answer()->Closeb; },
         [&] {
             const QStringList close{QStringLiteral("Close")};
             wait_until([&] { return focused_controls(answer()) == close; }, 5000);
             answer_focused = focused_controls(answer());
             answer()->Closeb->click();
         });
    window->cmd_buttons[0]->click();
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_EQ(answer_focused, QStringList{QStringLiteral("Close")});
}

// The answer window opens with the keyboard on Close, and Close is
// described by the page it closes, so that a screen reader says the verdict
// and the explanation with it. A hidden window's Close tells of no page:
// the next window would otherwise open saying the last question's answer.
TEST_F(PageAccess, TheAnswerWindowsCloseIsDescribedByItsPage)
{
    ASSERT_TRUE(screen_reader_reads());
    quiz_ui::quest* window = start_run({1, 2, 3}, {.show_answer_when_wrong = 1});
    ASSERT_TRUE(window);
    for (int position = 1; position <= 2; ++position) {
        SCOPED_TRACE(position);
        const int entry = quiz_run.ask_order[position];
        const QString question = simplified(question_table[entry].question_text).left(30);
        QString described = QStringLiteral("not looked at");
        QString before_load = QStringLiteral("not looked at");
        const auto description = [&] { return answer()->Closeb->accessibleDescription(); };
        QElapsedTimer since_shown;
        when([&] { return shown(QStringLiteral("theanswer")); },
             [&] {
                 before_load = description();
                 since_shown.start();
             });
        when([&] {
                 return shown(QStringLiteral("theanswer")) && since_shown.isValid()
                        && (description().contains(question) || since_shown.elapsed() > 8000);
             },
             [&] {
                 described = description();
                 answer()->Closeb->click();
             });
        window->cmd_buttons[0]->click();  // no answer: a wrong one
        ASSERT_TRUE(wait_for_page(position + 1));
        EXPECT_TRUE(described.startsWith(u"Incorrect. ")) << described.toStdString();
        EXPECT_TRUE(described.contains(question)) << described.toStdString();
        EXPECT_FALSE(described.contains(u'\n'));
        EXPECT_TRUE(before_load.isEmpty() || before_load.contains(question)) << before_load.toStdString();
        EXPECT_EQ(answer()->Closeb->accessibleDescription(), QString());
    }
}

// Orca's focus action on an answer (it moves onto a form control in browse
// mode) puts the keyboard on that answer: Space then chooses it, and does
// not press Next.
TEST_F(PageAccess, TheFocusActionOnAnAnswerPutsTheKeyboardOnIt)
{
    ASSERT_TRUE(screen_reader_reads());
    quiz_ui::quest* window = start_run_with_keyboard({1, 2});
    ASSERT_TRUE(window);
    struct answer_case {
        int position;
        QAccessible::Role role;
        int slot;
    };
    const answer_case cases[] = {{1, QAccessible::RadioButton, 2}, {2, QAccessible::CheckBox, 3}};
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.position);
        if (c.position > 1) {
            window->cmd_buttons[0]->click();
            ASSERT_TRUE(wait_for_page(c.position));
            window->cmd_buttons[0]->setFocus();
        }
        ASSERT_TRUE(wait_until([&] { return keyboard_owner() == window->cmd_buttons[0]; }, 5000));
        const int entry = quiz_run.ask_order[c.position];
        const QStringList answers = lettered_answers(entry, c.slot);
        ASSERT_TRUE(read_page(entry, c.role, answers, window).complete);
        QAccessibleInterface* input = shown_node(window, c.role, answers.last());
        ASSERT_TRUE(input && input->actionInterface());
        const QString focus = QAccessibleActionInterface::setFocusAction();
        ASSERT_TRUE(input->actionInterface()->actionNames().contains(focus));
        input->actionInterface()->doAction(focus);

        EXPECT_TRUE(wait_until([&] { return keyboard_in_page(); }, 5000))
            << "the keyboard stayed on "
            << (keyboard_owner() ? keyboard_owner()->objectName().toStdString() : "nothing");
        // The page gets its focus back on the element it held before the
        // focus moves on to the answer, a few milliseconds apart: a user
        // presses Space once the reader has said the answer, that is once
        // the page's focus is on it.
        const QString on_answer =
            QStringLiteral("document.hasFocus() && document.activeElement === document.querySelectorAll('input')[%1]")
                .arg(c.slot - 1);
        EXPECT_TRUE(wait_until([&] { return run_script(window->WebBrowser1, on_answer).toBool(); }, 5000))
            << "the page's focus never came to the answer";
        press_key(Qt::Key_Space);
        // That answer alone is chosen.
        const QString chosen =
            QStringLiteral("(function () { var inputs = document.querySelectorAll('input'), n = 0;"
                           "  for (var i = 0; i < inputs.length; ++i) if (inputs[i].checked) ++n;"
                           "  return n + ' ' + inputs[%1].checked; })()")
                .arg(c.slot - 1);
        const auto chosen_now = [&] { return run_script(window->WebBrowser1, chosen).toString(); };
        EXPECT_TRUE(wait_until([&] { return chosen_now() == u"1 true"; }, 5000))
            << chosen_now().toStdString();
        EXPECT_EQ(quiz_run.current_position, c.position) << "Space pressed Next";
    }
}

// The answer page's document is named as the question page's is, and a
// picture of a page by the diagram it shows.
TEST_F(PageAccess, TheAnswerPageAndItsPicturesHaveNames)
{
    ASSERT_TRUE(screen_reader_reads());
    quiz_ui::quest* window = start_run({1, 2}, {.show_answer_when_wrong = 1});
    ASSERT_TRUE(window);
    EXPECT_TRUE(
        wait_until([&] { return shown_node(window, QAccessible::WebDocument, QStringLiteral("Question")); }));
    QStringList documents{QStringLiteral("not looked at")};
    QStringList pictures;
    when([&] { return answer_page_loaded(); },
         [&] {
             wait_until([&] { return !names_of(shown_tree(answer()), QAccessible::Graphic).isEmpty(); });
             const QList<node> nodes = shown_tree(answer());
             documents = names_of(nodes, QAccessible::WebDocument);
             pictures = names_of(nodes, QAccessible::Graphic);
             answer()->Closeb->click();
         });
    check_radio(1);
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_EQ(documents, QStringList{QStringLiteral("Answer")});
    EXPECT_EQ(pictures, QStringList{QStringLiteral("Diagram 1")});
}

// The typed-answer box is inside a group named by the question, as the
// answers are on the other pages: a screen reader says the question as the
// keyboard comes into the box, then the box by its name.
TEST_F(PageAccess, TheTypedAnswerBoxIsInAGroupNamedByTheQuestion)
{
    ASSERT_TRUE(screen_reader_reads());
    quiz_ui::quest* window = start_run({3});
    ASSERT_TRUE(window);
    const QString box_name = QStringLiteral("Type the answer into the box");
    ASSERT_TRUE(read_page(3, QAccessible::EditableText, {box_name}, window).complete);
    const QString question = QStringLiteral("1.) ") + simplified(question_table[3].question_text);
    QAccessibleInterface* box = shown_node(window, QAccessible::EditableText, box_name);
    ASSERT_TRUE(box);
    QStringList around;
    QAccessibleInterface* group = nullptr;
    for (QAccessibleInterface* up = box->parent(); up && !group && around.size() < 20; up = up->parent()) {
        around << QStringLiteral("%1:%2").arg(int(up->role())).arg(simplified(up->text(QAccessible::Name)));
        if (simplified(up->text(QAccessible::Name)) == question)
            group = up;
    }
    ASSERT_TRUE(group) << "around the box: " << around.join(u" | ").toStdString();
    EXPECT_EQ(group->role(), QAccessible::Grouping);
}

// The page that Next, Back or the answer window's Close opens comes behind
// the button with the keyboard, where a screen reader says nothing of it:
// assistive technology is told that the keyboard came to a stand-in of Next
// that says the new page, once, while the keyboard stays on Next, after the
// keyboard's move to Next and without telling of Next again; and not once
// the keyboard has left Next.
TEST_F(PageAccess, NextTellsOfEachNewPageOnce)
{
    ASSERT_TRUE(screen_reader_reads());
    quiz_ui::quest* window = start_run_with_keyboard({1, 3, 2}, {.show_answer_when_wrong = 1});
    ASSERT_TRUE(window);
    QPushButton* next = window->cmd_buttons[0];
    const auto page_told = [](int position, int entry) {
        return QStringLiteral("Question %1 of 3. %1.) %2").arg(position).arg(simplified(question_table[entry].question_text));
    };
    // Next may wait a moment after the keyboard came to it: a screen reader
    // says the button first.
    const auto settled = [] {
        QTest::qWait(qMax(quiz_ui::quest::kTellSettleMs, quiz_ui::quest::kTellShownMs) + 600);
    };
    keyboard_tellings told(next);
    settled();
    told.take();

    // A right answer: no answer window, the keyboard stays on Next.
    check_radio(2);
    ASSERT_TRUE(press_key(Qt::Key_N, Qt::AltModifier));
    ASSERT_TRUE(wait_for_page(2));
    settled();
    EXPECT_EQ(told.take(), QStringList{page_told(2, 3)});
    EXPECT_EQ(keyboard_owner(), next);

    // The keyboard leaves Next and comes back: Next is itself alone.
    for (int tab = 0; tab < 8 && !keyboard_in_page(); ++tab)
        ASSERT_TRUE(press_key(Qt::Key_Tab));
    ASSERT_TRUE(keyboard_in_page());
    next->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(wait_until([&] { return keyboard_owner() == next; }, 5000));
    settled();
    EXPECT_EQ(told.take(), QStringList());

    // Back: the keyboard comes to Next with the page before.
    ASSERT_TRUE(press_key(Qt::Key_K, Qt::AltModifier));
    ASSERT_TRUE(wait_until([&] { return quiz_run.current_position == 1 && page_shown(1); }));
    settled();
    EXPECT_EQ(told.take(), QStringList{page_told(1, 1)});
    EXPECT_EQ(keyboard_owner(), next);

    // Next again, then a wrong answer: the answer window's Close brings the
    // keyboard back to Next with the third page.
    next->click();
    ASSERT_TRUE(wait_for_page(2));
    settled();
    EXPECT_EQ(told.take(), QStringList{page_told(2, 3)});
    when([&] { return answer_page_loaded() && keyboard_owner() == answer()->Closeb; },
         [&] {
             told.take();
             answer()->Closeb->click();
         });
    type_fill_in(QStringLiteral("wrong"));
    next->click();
    ASSERT_TRUE(wait_for_page(3));
    settled();
    // Next, back in front, may be told first; the page comes after it.
    const QStringList after_close = told.take();
    EXPECT_EQ(after_close.count(page_told(3, 2)), 1) << after_close.join(u'|').toStdString();
    EXPECT_TRUE(after_close.endsWith(page_told(3, 2))) << after_close.join(u'|').toStdString();
    EXPECT_EQ(keyboard_owner(), next);
}

}  // namespace
