// Preloaded into the program (LD_PRELOAD) to end it as the user ends it: once
// the application object is made, the program's own windows are pressed from
// its event loop, as a user would press them, and the program ends on its own
// from there. The environment variable E2E_PRESS_EXIT says which way:
//   welcome   the welcome window's Exit button;
//   chooser   the welcome window's Start, then, once the browser engine has
//             started behind the chooser, the chooser's File > Exit Program,
//             answered Yes.
// Each press is said on the standard error ("e2e_press_exit: <what>").
// Without the variable nothing is pressed.
//
// At the exit of the process, once main has returned, an application object
// that still stands is said too: the browser engine's threads then still
// run while the exit handlers take the libraries down, and the process may
// crash at its very end. Programs that this one starts (the browser engine's
// helpers) do not inherit the preload.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void say(const char* what)
{
    std::fprintf(stderr, "e2e_press_exit: %s\n", what);
    std::fflush(stderr);
}

// A shown widget named `name` inside the shown window named `window`.
template <class T>
T* shown(const char* window, const char* name)
{
    for (QWidget* top : QApplication::allWidgets()) {
        if (top->objectName() != QLatin1String(window) || !top->isVisible())
            continue;
        if (T* found = top->findChild<T*>(QLatin1String(name)); found && found->isVisible() && found->isEnabled())
            return found;
    }
    return nullptr;
}

bool visible(const char* name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return true;
    return false;
}

QAction* chooser_action(const QString& text)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() != u"pick_a_quiz" || !widget->isVisible())
            continue;
        for (QAction* action : widget->findChildren<QAction*>())
            if (action->text() == text)
                return action;
    }
    return nullptr;
}

QMessageBox* shown_message_box()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// Presses from the event loop, not from inside the poll: what a press
// starts may wait in an event loop of its own (a question, a window standing
// in for a modal one), in which the poll must go on.
void press(QAbstractButton* button, const char* what)
{
    say(what);
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void press(QAction* action, const char* what)
{
    say(what);
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
}

void press_exit()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    qunsetenv("LD_PRELOAD");
    const QByteArray way = qgetenv("E2E_PRESS_EXIT");
    if (way.isEmpty())
        return;
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(20);
    auto step = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, way, step] {
        if (way == "welcome") {
            if (auto* exit = shown<QAbstractButton>("Welcome", "Command1"); exit && !visible("loading")) {
                poll->stop();
                press(exit, "welcome Exit");
            }
            return;
        }
        if (way != "chooser") {
            poll->stop();
            return;
        }
        switch (*step) {
        case 0:
            if (auto* start = shown<QAbstractButton>("Welcome", "cmd_start_real"); start && !visible("loading")) {
                ++*step;
                press(start, "welcome Start");
            }
            break;
        case 1:
            // The engine's own view stands once the engine has started.
            if (QAction* exit = chooser_action(QStringLiteral("E&xit Program")); exit && visible("engine_warm_up")) {
                ++*step;
                press(exit, "chooser File > Exit Program");
            }
            break;
        case 2:
            if (QMessageBox* box = shown_message_box()) {
                poll->stop();
                press(box->button(QMessageBox::Yes), "Yes");
            }
            break;
        }
    });
    poll->start();
}

// Runs among the exit handlers, before Qt's own.
__attribute__((destructor)) void check_application_gone()
{
    if (!QCoreApplication::instance())
        return;
    static const char note[] = "e2e_press_exit: the application object still stands at the exit\n";
    if (write(2, note, sizeof note - 1) < 0)
        return;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(press_exit)
