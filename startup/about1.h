#pragma once
// The About window: the edition picture, the loaded test's product details
// and a support mail. Its openers wait for it (settings.modal_wait) until it
// is unloaded; opened from the chooser, both Close and the close box bring
// the chooser back. Escape closes it as Close does.

#include "platform/app_context.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tamsel {

class About1 final : public ui::managed_window {
    Q_OBJECT
public:
    explicit About1(ui::app_context& context);

    void form_load() override;
    bool form_query_unload(ui::unload_mode mode) override;
    void form_unload() override;
    Qt::WindowFlags child_window_flags() const override;
    QPushButton* cancel_button() const override { return Command1; }
    // The window opens with the keyboard on Close, whichever control had it last.
    QWidget* first_focus() const override;

    void Command3_Click();  // E-Mail Support
    void Command1_Click();  // Close

    QLabel* Image1;
    QPlainTextEdit* Text1;
    QPushButton* Command3;
    QPushButton* Command1;
    QLabel* Label1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit_details_height();
    ui::app_context& context_;
    ui::unload_mode unload_mode_ = ui::unload_mode::code;
};

}  // namespace tamsel
