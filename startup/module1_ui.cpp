#include "startup/module1_ui.h"

#include "model/run_state.h"
#include "platform/error_log.h"
#include "platform/window_tools.h"
#include "startup/about1.h"
#include "startup/loading.h"
#include "startup/mdi_main.h"
#include "startup/module1_core.h"
#include "startup/user_files.h"
#include "startup/welcome.h"
#include "startup/welcome_core.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>

namespace tamsel::Module1 {

namespace {

// The longest the start waits for the window system to put the frame on
// screen before it goes on with the welcome window.
constexpr int kFrameExposeWaitMs = 200;

// Paints a window that has just been shown at once, before the work that
// follows keeps the event loop from doing it: the user sees the program
// start. Only the window system's events run meanwhile, no user input.
void paint_now(QWidget* window)
{
    if (!window)
        return;
    QElapsedTimer clock;
    clock.start();
    while (window->windowHandle() && !window->windowHandle()->isExposed() && clock.elapsed() < kFrameExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (window->windowHandle() && window->windowHandle()->isExposed())
        window->repaint();
}

}  // namespace

void Main(ui::app_context& context)
{
    paint_now(context.windows.show(QStringLiteral("MDI_MAIN")));
    settings.first_start = -1;
    context.windows.load(QStringLiteral("Welcome"));
    if (context.windows.ending())
        return;
    context.windows.show(QStringLiteral("Welcome"));
    edition_autostart();
}

void edition_autostart() {}

const QStringList& exit_order()
{
    static const QStringList order{
        QStringLiteral("About1"),      QStringLiteral("Diagram"), QStringLiteral("Exhibit"),
        QStringLiteral("finalscore"),  QStringLiteral("pick_a_quiz"), QStringLiteral("quest"),
        QStringLiteral("Security"),    QStringLiteral("theanswer"), QStringLiteral("Welcome"),
        QStringLiteral("MDI_MAIN")};
    return order;
}

void exit_program(ui::app_context& context)
{
    for (const QString& name : exit_order())
        context.windows.unload(name, ui::unload_mode::code);
    context.windows.end_program();
}

void open_document(ui::app_context& context, QWidget* window, const QString& target,
                   ui::show_command show)
{
    open_document(context, window, ui::shell_target(target), show);
}

void open_document(ui::app_context& context, QWidget*, const QUrl& target, ui::show_command show)
{
    if (context.desktop.open(target, show))
        return;
    if (target.scheme().compare(QStringLiteral("mailto"), Qt::CaseInsensitive) == 0) {
        // The address alone, as the user writes it: no subject or body.
        const QString address = target.path(QUrl::FullyDecoded);
        context.log.append(QStringLiteral("open_document()"), QStringLiteral("Module1"),
                           step_error::of(error_code::no_mail_program, address));
        context.prompts.message(unsent_mail_message(address), ui::buttons::ok, QString(), ui::box_icon::warning);
        return;
    }
    if (!target.isLocalFile())
        return;
    const QString path = QDir::toNativeSeparators(target.toLocalFile());
    context.log.append(QStringLiteral("open_document()"), QStringLiteral("Module1"),
                       step_error::of(error_code::not_opened, path));
    context.prompts.message(unopened_file_message(path), ui::buttons::ok, QString(), ui::box_icon::warning);
}

void view_history_report(ui::app_context& context, QWidget* window, const QString& report,
                         const QString& procedure, const QString& source, const no_report_box& no_report)
{
    const user_files::report_to_view view = user_files::history_report_to_view(report);
    if (view.logged)
        context.log.append(procedure, source, *view.logged);
    if (!view.open) {
        context.prompts.message(no_report.message, ui::buttons::ok, no_report.title);
        return;
    }
    open_document(context, window, report, ui::show_command::maximized);
}

void mail_to(ui::app_context& context, QWidget* owner, const QString& address)
{
    open_document(context, owner, startup::mail_to_link(address), ui::show_command::hidden);
}

void close_windows_titled(const QString& filter)
{
    ui::close_windows_titled(filter);
}

int fit_list_width(QListWidget& list)
{
    return ui::fit_list_width(list);
}

void prepare_form(QWidget*) {}

}  // namespace tamsel::Module1

namespace tamsel::startup {

void register_startup_windows(ui::app_context& context)
{
    using ui::placement;
    context.windows.add(QStringLiteral("MDI_MAIN"), placement::frame,
                        [&context] { return new MDI_MAIN(context); });
    context.windows.add(QStringLiteral("loading"), placement::top_level,
                        [&context] { return new loading(context); });
    context.windows.add(QStringLiteral("Welcome"), placement::child,
                        [&context] { return new Welcome(context); });
    context.windows.add(QStringLiteral("About1"), placement::child,
                        [&context] { return new About1(context); });
    // Settings that cannot be saved, or a damaged settings file kept aside:
    // the store tells of each once a session.
    context.store.set_notice_handler([&context](const settings_notice& notice) {
        context.log.append(QStringLiteral("settings_store"), QStringLiteral("Module1"), notice.log);
        context.prompts.message(notice.message, ui::buttons::ok);
    });
}

}  // namespace tamsel::startup
