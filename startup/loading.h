#pragma once
// The splash shown while the program starts. On the first start its timer
// animates the label (".", "..", "...", "", ".", "..", 300 ms apart) and
// then unloads the splash, which ends the start-up's wait; loaded again it
// stands still until the welcome window's Load unloads it.

#include "model/question_record.h"
#include "platform/app_context.h"

class QLabel;
class QTimer;

namespace tamsel {

class loading final : public ui::managed_window {
    Q_OBJECT
public:
    explicit loading(ui::app_context& context);

    void form_load() override;
    void form_unload() override;
    void SplashTimer_Timer();

    QLabel* lblLoading;
    QTimer* SplashTimer;
    int16 tick_count() const { return tick_count_; }

signals:
    // Every tick, with the label's new text.
    void ticked(int count, const QString& label);

private:
    ui::app_context& context_;
    int16 tick_count_ = 0;
};

}  // namespace tamsel
