#pragma once
// The main frame: holds every child window in its QMdiArea. Closing it asks
// "Are you sure you want to exit?"; Yes ends the program through
// exit_program, No keeps everything as it was.

#include "platform/app_context.h"

class QMdiArea;

namespace tamsel {

class MDI_MAIN final : public ui::managed_window {
    Q_OBJECT
public:
    explicit MDI_MAIN(ui::app_context& context);

    QMdiArea* mdi_area() override { return area_; }
    bool form_query_unload(ui::unload_mode mode) override;
    void form_unload() override {}

private:
    ui::app_context& context_;
    QMdiArea* area_;
};

}  // namespace tamsel
