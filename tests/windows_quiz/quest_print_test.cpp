// The print dialog, the program's own (Qt's print dialog), opened from the
// answer window's Print and from the question window's File > Print
// Question, on a desktop without a window manager: the offscreen platform,
// like such a desktop, makes no window active when a dialog closes. However
// the dialog is closed (Escape, Cancel, Print), the frame is the active
// window again with the keyboard on the control the dialog was opened from,
// and the next keys go there.

#include "quest_window_fixture.h"
#include "windows_startup/window_fixture.h"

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

std::string owner_name()
{
    const QWidget* w = keyboard_owner();
    return w ? w->objectName().toStdString() : std::string("no control has the keyboard");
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

}  // namespace
}  // namespace tamsel::testing
