// Two message boxes in a row on a desktop without a window manager (the
// offscreen platform activates no window by itself either): Reset User
// History asks, then tells what came of it. When the second box closes, the
// chooser is the active window again with the keyboard where it was, and
// the keys go there. The program keeps a window of its own off the screen
// (the browser engine's warm-up); a box must never hand the keyboard to it.

#include "chooser_fixture.h"
#include "startup/module1_ui.h"

#include <QMdiArea>
#include <QMessageBox>
#include <QTimer>
#include <memory>
#include <vector>

namespace tamsel::testing {
namespace {

class chooser_boxes : public chooser_test {
protected:
    chooser_boxes()
    {
        box_context.command_line = QStringLiteral("70123");
        box_context.application_folder = program_path();
        startup::register_startup_windows(box_context);
        ui::register_pick_a_quiz(box_context, services);
    }

    // Answers each box, once it is up and has the keyboard, by a key.
    void answer_boxes_by(QList<int> keys)
    {
        answering_.setInterval(5);
        QObject::disconnect(&answering_, nullptr, nullptr, nullptr);
        QObject::connect(&answering_, &QTimer::timeout, [this, keys]() mutable {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || QApplication::activeWindow() != box || keys.isEmpty())
                return;
            box_texts << box->text();
            press_key(keys.takeFirst());
        });
        answering_.start();
    }

    QStringList box_texts;
    // Real boxes: the keyboard is what this test is about.
    ui::qt_prompter boxes;
    ui::app_context box_context{windows, boxes, desktop, processes, store, log, QString(), QString(), 1};

private:
    QTimer answering_;
};

TEST_F(chooser_boxes, two_boxes_in_a_row_leave_the_chooser_active_with_the_keyboard_where_it_was)
{
    struct way {
        const char* name;
        int answer;  // the key that answers the question
        const char* told;
    };
    const way ways[] = {
        {"No", Qt::Key_Escape, "History NOT cleared."},
        {"Yes", Qt::Key_Return, "STUDENT history has been cleared."},
    };
    // Where a box gives the keyboard back when none of the program's windows
    // is active once depended on the order Qt keeps the windows in, which
    // changes with every new window: each round opens the chooser and the
    // window off the screen anew, so that a box that may pick the wrong
    // window picks it in some round.
    constexpr int kRounds = 12;
    std::vector<std::unique_ptr<QWidget>> off_screen;
    windows.show(QStringLiteral("MDI_MAIN"));
    for (const way& w : ways) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(w.name) + " round " + std::to_string(round));
            auto* chooser = qobject_cast<ui::pick_a_quiz*>(windows.show(QStringLiteral("pick_a_quiz")));
            ASSERT_NE(chooser, nullptr);
            // A new one each round, the earlier ones kept (hidden), so that
            // each lies somewhere else.
            if (!off_screen.empty())
                off_screen.back()->hide();
            off_screen.push_back(std::make_unique<QWidget>());
            off_screen.back()->setAttribute(Qt::WA_DontShowOnScreen);
            off_screen.back()->resize(640, 480);
            off_screen.back()->show();
            QWidget* frame = windows.find(QStringLiteral("MDI_MAIN"));
            frame->activateWindow();
            chooser->cmd_reset_user_history->setFocus();
            QWidget* reset = chooser->cmd_reset_user_history;
            ASSERT_TRUE(process_events_until([&] { return keyboard_owner() == reset; }, 5000));

            box_texts.clear();
            answer_boxes_by({w.answer, Qt::Key_Return});
            ASSERT_TRUE(press_key(Qt::Key_Space));
            const QString asked =
                QStringLiteral("Are you sure you want to clear all history for user STUDENT?");
            EXPECT_EQ(box_texts, QStringList({asked, QString::fromLatin1(w.told)}));
            process_events_for(10);
            EXPECT_EQ(QApplication::activeWindow(), frame);
            EXPECT_EQ(windows.mdi_area()->activeSubWindow(),
                      windows.sub_window(QStringLiteral("pick_a_quiz")));
            EXPECT_EQ(keyboard_owner(), reset)
                << (keyboard_owner() ? keyboard_owner()->objectName().toStdString()
                                     : "no control has the keyboard");
            // The keys reach the chooser: Space presses the button again and
            // the first box comes up; Escape answers it and Enter the next.
            box_texts.clear();
            answer_boxes_by({Qt::Key_Escape, Qt::Key_Return});
            ASSERT_TRUE(press_key(Qt::Key_Space));
            EXPECT_EQ(box_texts.size(), 2);
            EXPECT_EQ(keyboard_owner(), reset);

            windows.unload(QStringLiteral("pick_a_quiz"));
            process_events_for(5);
            if (HasFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace tamsel::testing
