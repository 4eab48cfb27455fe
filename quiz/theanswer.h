#pragma once
// The answer window "theanswer": the verdict, the correct answers, the
// explanation and the reference of a question, with feedback mail to the
// question's author, the page's web link, printing and Close. The question
// window builds the page (quest::show_answer) and waits while this window is
// visible; closing it enables the question window's Next again.

#include "platform/app_context.h"
#include "quiz/quiz_windows.h"

#include <QString>
#include <optional>

class QFrame;
class QPushButton;

namespace tamsel::quiz_ui {

class page_view;

class theanswer final : public ui::managed_window {
    Q_OBJECT
public:
    theanswer(ui::app_context& context, quiz_services& services);

    void form_load() override;
    void form_unload() override;
    // The window opens with the keyboard on Close, every time: a key meant
    // to dismiss the window never mails or prints.
    QWidget* first_focus() const override;

    // Completes the page body in place and writes the document into Text1,
    // waiting until it is loaded. False when the window went away meanwhile.
    bool set_wow_explanation_html(QString& body);
    // Enables the question window's Next and hides this window.
    void ClickClose();
    void Command1_Click();  // E-mail feedback to author
    void Command2_Click();  // Print
    void webcmd_Click();    // Jump to WEB Link
    void Closeb_Click();
    void cmdtutor_Click();
    void theanswer_hide();
    // Called by name by the exhibit links of the answer page ("1".."3").
    Q_INVOKABLE void HTML_Click1(const QString& whichClicked);

    // The page's web link; set only when a page has one.
    void set_web_link(const std::optional<QString>& link);
    const QString& answer_web_link() const { return answer_web_link_; }

    page_view* Text1;
    QFrame* Frame1;
    QPushButton* Command1;
    QPushButton* webcmd;
    QPushButton* Command2;
    QPushButton* cmdtutor;
    QPushButton* Closeb;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void enable_next();
    void describe_close_by_page();

    ui::app_context& context_;
    quiz_services& services_;
    QString answer_web_link_;
};

}  // namespace tamsel::quiz_ui
