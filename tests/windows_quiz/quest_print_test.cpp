// The print dialog, the program's own (Qt's print dialog), opened from the
// answer window's Print and from the question window's File > Print
// Question, on a desktop without a window manager: the offscreen platform,
// like such a desktop, makes no window active when a dialog closes. However
// the dialog is closed (Escape, Cancel, Print), the frame is the active
// window again with the keyboard on the control the dialog was opened from,
// and the next keys go there. The same for every other window or box the
// question window opens, and a screen reader is told the control.

#include "quest_window_fixture.h"
#include "platform/window_access.h"
#include "quiz/diagram_window.h"
#include "quiz/exhibit_window.h"
#include "startup/about1.h"
#include "windows_startup/window_fixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>

namespace tamsel::testing {
namespace {

enum class close_by { escape, cancel, print };

struct way {
    const char* name;
    close_by how;
};
const way ways[] = {{"Escape", close_by::escape}, {"Cancel", close_by::cancel}, {"Print", close_by::print}};

std::string name_of(const QObject* w)
{
    return w ? w->objectName().toStdString() : std::string("nothing");
}

std::string owner_name()
{
    const QWidget* w = keyboard_owner();
    return w ? w->objectName().toStdString() : std::string("no control has the keyboard");
}

// Where assistive technology was last told the keyboard is. A stand-in that
// tells of the page counts as Next, the page's teller.
QPointer<QObject>& page_teller()
{
    static QPointer<QObject> next;
    return next;
}

QPointer<QObject>& told_focus()
{
    static QPointer<QObject> told;
    return told;
}

void record_told_focus(QAccessibleEvent& event)
{
    if (event.type() != QAccessible::Focus)
        return;
    QObject* where = event.accessibleInterface() ? event.accessibleInterface()->object() : event.object();
    // A stand-in of Next tells of Next's page.
    if (where && where->objectName() == u"stand_in")
        where = page_teller();
    told_focus() = where;
}

class quest_print_test : public quest_window_test {
protected:
    void SetUp() override
    {
        quest_window_test::SetUp();
        // The windows print through the program's printer and its dialog.
        quiz_ui::register_quiz_windows(context, dialog_services);
    }

    // Closes each print dialog, once it is up and has the keyboard, the way
    // asked. Print writes the page to a file of the work folder.
    void close_dialogs_by(close_by how)
    {
        closing_.stop();
        closing_.setInterval(5);
        QObject::disconnect(&closing_, nullptr, nullptr, nullptr);
        QObject::connect(&closing_, &QTimer::timeout, [this, how] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || QApplication::activeWindow() != dialog)
                return;
            ++dialogs_closed;
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            switch (how) {
            case close_by::escape:
                press_key(Qt::Key_Escape);
                break;
            case close_by::cancel:
                buttons->button(QDialogButtonBox::Cancel)->click();
                break;
            case close_by::print: {
                // Into a file, also where the machine has a printer: the
                // dialog's last printer is the file.
                if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
                    printers->setCurrentIndex(printers->count() - 1);
                const QString file =
                    QFileInfo(QStringLiteral("printed-%1.pdf").arg(dialogs_closed)).absoluteFilePath();
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
                    name->setText(file);
                buttons->button(QDialogButtonBox::Ok)->click();
                break;
            }
            }
        });
        closing_.start();
    }

    // The frame is the active window with the keyboard on `control`, the
    // child window that holds it in front.
    void expect_keyboard_on(QWidget* control, const QString& window)
    {
        process_events_for(20);
        EXPECT_EQ(QApplication::activeWindow(), windows.find(QStringLiteral("MDI_MAIN")));
        EXPECT_EQ(windows.mdi_area()->activeSubWindow(), windows.sub_window(window));
        EXPECT_EQ(keyboard_owner(), control) << owner_name();
    }

    int dialogs_closed = 0;
    quiz_ui::dialog_page_printer dialog_printer;
    quiz_ui::quiz_services dialog_services{clock, random, dialog_printer};

private:
    QTimer closing_;
};

TEST_F(quest_print_test, TheAnswerWindowsPrintGetsTheKeyboardBackAfterTheDialog)
{
    quiz_ui::quest* window = start_run_with_keyboard({1, 2});
    ASSERT_TRUE(window);
    window->show_answer();
    quiz_ui::theanswer* answer_window = answer();
    ASSERT_TRUE(answer_window);
    ASSERT_TRUE(
        wait_until([&] { return answer_window->Text1->state() == quiz_ui::page_view::load_state::loaded; }));
    QPushButton* print = answer_window->Command2;
    print->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(wait_until([&] { return keyboard_owner() == print; }, 5000)) << owner_name();
    // Each way after the other, by the keyboard alone: Space on Print opens
    // the dialog only where the last one gave the keyboard back.
    for (const way& w : ways) {
        SCOPED_TRACE(w.name);
        close_dialogs_by(w.how);
        const int before = dialogs_closed;
        ASSERT_TRUE(press_key(Qt::Key_Space));
        EXPECT_EQ(dialogs_closed, before + 1);
        expect_keyboard_on(print, QStringLiteral("theanswer"));
        if (HasFailure())
            return;
    }
    EXPECT_GT(QFileInfo(QStringLiteral("printed-3.pdf")).size(), 0);
    // Alt+C closes the answer window from there: the keys reach it.
    ASSERT_TRUE(press_key(Qt::Key_C, Qt::AltModifier));
    EXPECT_TRUE(wait_until([&] { return !shown(QStringLiteral("theanswer")); }, 5000));
    EXPECT_TRUE(prompts.prompts().isEmpty()) << prompts.transcript().join(u'\n').toStdString();
}

TEST_F(quest_print_test, PrintQuestionGivesTheKeyboardBackToTheQuestionWindowAfterTheDialog)
{
    quiz_ui::quest* window = start_run_with_keyboard({1, 2});
    ASSERT_TRUE(window);
    QWidget* next = window->cmd_buttons[0];
    for (const way& w : ways) {
        SCOPED_TRACE(w.name);
        close_dialogs_by(w.how);
        const int before = dialogs_closed;
        // As the menu's mouse click leaves it: the keyboard where it was.
        window->menu_printquestion->trigger();
        EXPECT_EQ(dialogs_closed, before + 1);
        EXPECT_FALSE(windows.is_loaded(QStringLiteral("theanswer")));
        expect_keyboard_on(next, QStringLiteral("quest"));
        if (HasFailure())
            return;
    }
    EXPECT_GT(QFileInfo(QStringLiteral("printed-3.pdf")).size(), 0);
    // Enter on Next goes on to the next question.
    ASSERT_TRUE(press_key(Qt::Key_Return));
    EXPECT_TRUE(wait_for_page(2));
    EXPECT_TRUE(prompts.prompts().isEmpty()) << prompts.transcript().join(u'\n').toStdString();
}

// Each window or box the question window opens, opened with the keyboard on
// one of its controls and closed: the keyboard is back on that control, in
// the active question window, and assistive technology was told so last.
TEST_F(quest_print_test, EveryWindowTheQuestionWindowOpensGivesTheKeyboardBackAndSaysWhere)
{
    struct opened {
        const char* name;
        // A window or dialog comes in front of the question window, which
        // stays shown (not a box the prompter answers, not About, which
        // hides it: a window shown again has the toolkit tell its keyboard).
        bool in_front;
        int entry;    // the question shown
        std::function<QWidget*(quiz_ui::quest*)> control;
        std::function<void(quiz_ui::quest*)> open_and_close;
    };
    auto next = [](quiz_ui::quest* w) -> QWidget* { return w->cmd_buttons[0]; };
    auto in_front = [this](const QString& name) {
        return [this, name] {
            QWidget* window = windows.find(name);
            return shown(name) && keyboard_owner() && window && window->isAncestorOf(keyboard_owner());
        };
    };
    // Space on a button that opens a child window, then that window's Close.
    auto child_window = [this, in_front](const QString& name, auto close_button) {
        return [this, in_front, name, close_button](quiz_ui::quest*) {
            ASSERT_TRUE(press_key(Qt::Key_Space));
            ASSERT_TRUE(wait_until(in_front(name), 5000)) << owner_name();
            close_button()->click();
            ASSERT_TRUE(wait_until([&] { return !shown(name); }, 5000));
        };
    };
    const opened cases[] = {
        {"print dialog", true, 1, next,
         [this](quiz_ui::quest* w) {
             close_dialogs_by(close_by::escape);
             w->menu_printquestion->trigger();
             EXPECT_EQ(dialogs_closed, 1);
         }},
        {"About", false, 1, next,
         [this, in_front](quiz_ui::quest* w) {
             when(in_front(QStringLiteral("About1")),
                  [this] { windows.find_as<About1>(QStringLiteral("About1"))->Command1->click(); });
             w->menu_about->trigger();
             EXPECT_FALSE(shown(QStringLiteral("About1")));
         }},
        {"answer window", true, 1, next,
         [this](quiz_ui::quest* w) {
             when([this] {
                 return shown(QStringLiteral("theanswer")) && answer()->Text1->state() == quiz_ui::page_view::load_state::loaded
                        && keyboard_owner() == answer()->Closeb;
             },
                  [this] { answer()->Closeb->click(); });
             ASSERT_TRUE(press_key(Qt::Key_Space));
             ASSERT_TRUE(wait_for_page(2));
             EXPECT_EQ(keyboard_owner(), w->cmd_buttons[0]);
         }},
        {"Diagram", true, 1, [](quiz_ui::quest* w) -> QWidget* { return w->diagrambutton[0]; },
         child_window(QStringLiteral("Diagram"),
                      [this] { return windows.find_as<quiz_ui::Diagram>(QStringLiteral("Diagram"))->Command1; })},
        {"exhibit", true, 1, [](quiz_ui::quest* w) -> QWidget* { return w->exhibitbutton[1]; },
         child_window(QStringLiteral("Exhibit"),
                      [this] { return windows.find_as<quiz_ui::Exhibit>(QStringLiteral("Exhibit"))->Command1; })},
        {"clue", false, 5, [](quiz_ui::quest* w) -> QWidget* { return w->cluebutton; },
         [this](quiz_ui::quest*) {
             prompts.then_answer(ui::answer::ok, QStringLiteral("Follow the default route."));
             ASSERT_TRUE(press_key(Qt::Key_Space));
             EXPECT_EQ(prompts.pending(), 0);
         }},
        {"the exit question answered No", false, 1, next,
         [this](quiz_ui::quest*) {
             prompts.then_answer(ui::answer::no);
             EXPECT_FALSE(windows.unload(QStringLiteral("quest"), ui::unload_mode::close_box));
         }},
    };
    ui::observe_tellings(record_told_focus);
    for (const opened& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_closed = 0;
        quiz_ui::quest* window =
            start_run_with_keyboard({c.entry, 2}, {.show_answer_when_wrong = 1});
        ASSERT_TRUE(window);
        page_teller() = window->cmd_buttons[0];
        QWidget* control = c.control(window);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(wait_until([&] { return keyboard_owner() == control; }, 5000)) << owner_name();
        // The page told, the keyboard settled.
        process_events_for(qMax(quiz_ui::quest::kTellSettleMs, quiz_ui::quest::kTellShownMs) + 200);
        // A screen reader hears where the keyboard is once a window in front
        // has gone; a box answered by the prompter leaves it where it was.
        told_focus() = c.in_front ? nullptr : control;
        c.open_and_close(window);
        if (HasFatalFailure())
            break;
        process_events_for(ui::kRetellKeyboardMs + 200);
        expect_keyboard_on(control, QStringLiteral("quest"));
        EXPECT_EQ(told_focus(), control) << name_of(told_focus());
        for (const QString& name : windows.loaded())
            if (name != u"MDI_MAIN")
                windows.unload(name);
    }
    ui::observe_tellings({});
    EXPECT_TRUE(prompts.prompts().size() == 2) << prompts.transcript().join(u'\n').toStdString();
}

}  // namespace
}  // namespace tamsel::testing
