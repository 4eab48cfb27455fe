#include "quiz/quiz_windows.h"

#include "model/run_state.h"
#include "platform/window_tools.h"
#include "quiz/diagram_window.h"
#include "quiz/exhibit_window.h"
#include "quiz/html_event.h"
#include "quiz/page_engine.h"
#include "quiz/page_view.h"
#include "quiz/quest3.h"
#include "quiz/theanswer.h"
#include "startup/module1_ui.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <memory>

namespace tamsel::quiz_ui {

namespace {

// How long the chooser stands idle before the browser engine starts: its
// first paint and the user's first look come first.
constexpr int kWarmUpDelayMs = 250;

}  // namespace

page_engine& quiz_services::page_engine_to_use() const
{
    return pages ? *pages : page_engine::program_engine();
}

bool dialog_page_printer::print(page_view& page, QWidget* owner, ui::window_registry& windows)
{
    // The printer must outlive the print job, which may outlive this call
    // (the program ending during the wait): the connection owns it and goes
    // with the page.
    auto printer = std::make_shared<QPrinter>();
    {
        // Closed by any way, the dialog gives the keyboard back to the
        // control that opened it: a desktop without a window manager would
        // leave no window of the program active.
        QPrintDialog dialog(printer.get(), owner);
        if (ui::exec_giving_keyboard_back(dialog) != QDialog::Accepted)
            return true;
    }
    auto finished = std::make_shared<std::optional<bool>>();
    QPointer<page_view> view(&page);
    page.print(printer.get(), [printer, finished, &windows](bool ok) {
        *finished = ok;
        windows.wake_waits();
    });
    windows.wait_while([&] { return view && !finished->has_value(); }, &page);
    return finished->value_or(false);
}

bool recording_page_printer::print(page_view& page, QWidget*, ui::window_registry&)
{
    QWidget* window = page.window();
    for (QWidget* w = &page; w; w = w->parentWidget()) {
        if (auto* managed = qobject_cast<ui::managed_window*>(w)) {
            window = managed;
            break;
        }
    }
    printed_.append(window ? window->objectName() : QString());
    return result_;
}

void register_quiz_windows(ui::app_context& context, quiz_services& services)
{
    using ui::placement;
    ui::window_registry& windows = context.windows;
    windows.add(QStringLiteral("quest"), placement::child,
                [&context, &services] { return new quest(context, services); });
    windows.add(QStringLiteral("theanswer"), placement::child,
                [&context, &services] { return new theanswer(context, services); });
    windows.add(QStringLiteral("Exhibit"), placement::child, [&context] { return new Exhibit(context); });
    windows.add(QStringLiteral("Diagram"), placement::child, [&context] { return new Diagram(context); });

    // The chooser leads to the first question page: while the user works in
    // it, the engine starts, so that page does not wait for the engine's
    // cold start.
    QObject::connect(&windows, &ui::window_registry::window_loaded, &windows, [&windows, &services](const QString& name) {
        if (name != u"pick_a_quiz")
            return;
        QTimer::singleShot(kWarmUpDelayMs, &windows, [&windows, &services] {
            if (!windows.ending() && windows.is_shown(QStringLiteral("pick_a_quiz")))
                services.page_engine_to_use().warm_up();
        });
    });
}

void open_exhibit_link(ui::app_context& context, QWidget* window, const QString& which_clicked)
{
    const auto file = exhibit_link_file(which_clicked);
    if (!file)
        return;
    if (!QFileInfo(*file).isFile()) {
        // The desktop reports nothing for a missing file: the window does.
        context.prompts.message(QStringLiteral("File Not Found: ") + current_question.exhibits[which_clicked.toInt()],
                                ui::buttons::ok);
        return;
    }
    Module1::open_document(context, window, QUrl::fromLocalFile(QFileInfo(*file).absoluteFilePath()),
                           ui::show_command::normal);
}

}  // namespace tamsel::quiz_ui

namespace tamsel::Module1 {

void play_media(ui::app_context& context, QWidget*, const QString& name)
{
    context.desktop.open(ui::shell_target(name), ui::show_command::normal);
}

}  // namespace tamsel::Module1
