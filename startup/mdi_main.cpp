#include "startup/mdi_main.h"

#include "startup/module1_ui.h"
#include "startup/welcome_core.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QVBoxLayout>

namespace tamsel {

MDI_MAIN::MDI_MAIN(ui::app_context& context)
    : ui::managed_window(context.windows), context_(context), area_(new QMdiArea(this))
{
    setWindowTitle(QString::fromUtf16(startup::kFrameCaption));
    area_->setObjectName(QStringLiteral("mdi_area"));
    area_->setBackground(palette().brush(QPalette::Dark));
    // A window larger than the frame (a small screen, a frame made smaller)
    // is scrolled to, so that every control of it can be reached.
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A window keeps the state the user gave it: one that opens over a
    // maximised window (the answer over the question) does not take over the
    // maximised state, which would restore the window below.
    area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
    // Opens maximised. Without a window manager to do that (a bare X
    // server), the frame takes the screen's free area itself; the design's
    // restored size, 9120 x 6150 twips, could not hold the welcome window.
    resize(ui::twips(9120), ui::twips(6150));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

bool MDI_MAIN::form_query_unload(ui::unload_mode mode)
{
    if (mode != ui::unload_mode::close_box)
        return true;
    if (context_.prompts.message(QString::fromUtf16(startup::kExitQuestion), ui::buttons::yes_no)
        != ui::answer::yes)
        return false;
    Module1::exit_program(context_);
    // exit_program has unloaded this frame already.
    return false;
}

}  // namespace tamsel
