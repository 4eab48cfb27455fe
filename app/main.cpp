// The practice-test program: builds the platform services and the window
// registry, makes the windows known and runs Module1.Main.

#include "app/start_report.h"
#include "chooser/finalscore_window.h"
#include "chooser/pick_a_quiz.h"
#include "model/run_state.h"
#include "platform/app_context.h"
#include "platform/error_log.h"
#include "platform/process_starter.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/window_registry.h"
#include "platform/window_tools.h"
#include "quiz/quiz_windows.h"
#include "startup/module1_ui.h"
#include "study/sec_form.h"

#include <QApplication>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Qt::AA_ShareOpenGLContexts is not set here: set before the application
    // object, it makes the shared OpenGL context (and loads the GL driver)
    // at once. The browser engine's loader sets it when the first page needs
    // the engine (quiz/page_engine.h).
    // The browser engine's sandbox refuses to run for the root user; only
    // then is it turned off. Bank pages are the program's own texts, and
    // every navigation away from them is refused.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tamsel"));
    QApplication::setQuitOnLastWindowClosed(false);
    using namespace tamsel;
    start_report::install(app, {QStringLiteral("MDI_MAIN"), QStringLiteral("Welcome")});
    ui::install_font_substitutes();

    ui::window_registry windows;
    ui::qt_prompter prompts;
    ui::desktop_shell desktop;
    ui::qt_process_starter processes;
    ini_settings_store store;
    error_log log;
    ui::app_context context{windows, prompts, desktop, processes, store, log,
                            QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')),
                            QCoreApplication::applicationDirPath() + QLatin1Char('/')};
    windows.set_end_handler([] { QCoreApplication::exit(0); });

    startup::register_startup_windows(context);
    // The test chooser, which Welcome's Start opens.
    ui::register_pick_a_quiz(context);
    // The question, answer, exhibit and diagram windows of a quiz run, and
    // the results window that ends it.
    quiz_ui::program_quiz_services quiz_services;
    quiz_ui::register_quiz_windows(context, quiz_services.services);
    chooser::register_results_window(context);
    // The flash cards and the study saver ("aaaa" command lines).
    Security::register_window(context);

    Module1::Main(context);
    const int status = windows.ending() ? 0 : QApplication::exec();
    // The end, in order: the windows that are still loaded go while the
    // services they were made with stand, and with them the browser
    // engine's views and pages; the engine's own view went when the event
    // loop returned. The application object goes last and takes the
    // engine's profile and threads down before the exit handlers run.
    windows.destroy_windows();
    return status;
}
