// The question page as a screen reader reads it: through Qt's accessibility
// interface, the tree that the desktop's accessibility bridge (AT-SPI) hands
// to assistive technology. The program itself must make the browser engine
// serve its pages there: nothing in this test's environment asks for it.
//
// The engine reads its settings once, when it starts, so this program holds
// only tests that start it themselves.

#include "quest_window_fixture.h"
#include "quiz/page_engine.h"
#include "windows_startup/window_fixture.h"

#include <QAccessible>
#include <QRegularExpression>

using namespace tamsel;

namespace {

struct node {
    QAccessible::Role role;
    QString name;
    QObject* object;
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
    out.append({face->role(), face->text(QAccessible::Name), face->object()});
    for (int i = 0; i < face->childCount(); ++i)
        collect_shown(face->child(i), out, depth + 1);
}

QList<node> shown_tree()
{
    QList<node> nodes;
    collect_shown(QAccessible::queryAccessibleInterface(qApp), nodes);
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

    // What the screen reader finds of the question on screen, once the
    // engine has given the page's tree: its text and its inputs.
    struct page_reading {
        QList<node> nodes;
        bool complete = false;
    };
    page_reading read_page(int entry, QAccessible::Role input_role, const QStringList& input_names)
    {
        page_reading reading;
        const QString question = simplified(question_table[entry].question_text);
        reading.complete = wait_until([&] {
            reading.nodes = shown_tree();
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

}  // namespace
