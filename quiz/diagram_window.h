#pragma once
// The diagram window "Diagram": one picture of the shown question in a
// browser of its own. Loaded on first use, then hidden and shown; the
// question window unloads it before another question.

#include "platform/app_context.h"

#include <QString>

class QPushButton;

namespace tamsel::quiz_ui {

class page_view;

class Diagram final : public ui::managed_window {
    Q_OBJECT
public:
    explicit Diagram(ui::app_context& context);

    void form_load() override;

    // Shows a picture file.
    void show_picture(const QString& path);
    const QString& picture() const { return picture_; }

    void Command1_Click();  // Close: hides the window
    void Diagram_refresh();

    page_view* Image1;
    QPushButton* Command1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ui::app_context& context_;
    QString picture_;
};

}  // namespace tamsel::quiz_ui
