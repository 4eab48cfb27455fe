#include "startup/loading.h"

#include "model/run_state.h"
#include "startup/builtin_pictures.h"
#include "startup/welcome_core.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace tamsel {

loading::loading(ui::app_context& context)
    : ui::managed_window(context.windows), context_(context)
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(ui::twips(4485), ui::twips(4500));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("splash_picture"));
    picture->setGeometry(rect());
    picture->setPixmap(pictures::splash(size()));
    lblLoading = new QLabel(this);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    lblLoading->setGeometry(ui::twips_rect(3240, 1950, 315, 435));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(12);
    font.setBold(true);
    lblLoading->setFont(font);
    lblLoading->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    lblLoading->setTextFormat(Qt::PlainText);
    SplashTimer = new QTimer(this);
    SplashTimer->setObjectName(QStringLiteral("SplashTimer"));
    SplashTimer->setInterval(context.splash_tick_ms);
    connect(SplashTimer, &QTimer::timeout, this, &loading::SplashTimer_Timer);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void loading::form_load()
{
    if (settings.first_start != 0) {
        settings.modal_wait = -1;
        SplashTimer->start();
    } else {
        SplashTimer->stop();
        settings.modal_wait = 0;
    }
}

void loading::SplashTimer_Timer()
{
    ++tick_count_;
    lblLoading->setText(startup::splash_dots(tick_count_));
    emit ticked(tick_count_, lblLoading->text());
    if (tick_count_ >= 6) {
        tick_count_ = 0;
        SplashTimer->stop();
        settings.modal_wait = 0;
        context_.windows.unload(QStringLiteral("loading"));
    }
}

void loading::form_unload()
{
    SplashTimer->stop();
    settings.modal_wait = 0;
}

}  // namespace tamsel
