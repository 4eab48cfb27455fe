#pragma once
// The welcome window: the loaded test's name, description, release and
// author, with Start, Help, About and Exit, the feedback link and the author
// balloon. Its Load runs the program's start-up sequence: splash, bank,
// edition files, numbering, captions, partner looks, write probe, study
// saver.

#include "model/question_record.h"
#include "platform/app_context.h"
#include "platform/error_log.h"
#include "platform/wrapping_label.h"
#include "startup/edition.h"

#include <QHash>
#include <QPixmap>
#include <functional>
#include <memory>

class QLabel;

namespace tamsel {

class CTooltip;
class picture_button;

class Welcome final : public ui::managed_window {
    Q_OBJECT
public:
    // Loads the bank the command line names (aaa_kv::select_bank; tests
    // pass a selector over fixture banks).
    using bank_selector = std::function<aaa_kv::selection_result(const QString& command_line)>;

    explicit Welcome(ui::app_context& context, bank_selector select_bank = &aaa_kv::select_bank);
    ~Welcome() override;

    void form_load() override;
    bool form_query_unload(ui::unload_mode mode) override;
    void form_unload() override;
    void form_activate() override;
    Qt::WindowFlags child_window_flags() const override;

    // Opens the test chooser and hides the welcome window.
    void start_quiz_click_sub();
    void show_author_tip();
    void hide_author_tip();
    // The publisher layout is not part of this edition.
    void apply_publisher_layout() {}

    void cmd_start_real_Click();
    void Start_Quiz_Click();
    void help_command_Click();
    void About_Click();
    void Command1_Click();
    void lblFeedback_Click();
    void author_name2_Click();
    void Vantry_Start_Click() { Start_Quiz_Click(); }
    void Vantry_Help_Click() { help_command_Click(); }
    void Vantry_Exit_Click() { Command1_Click(); }
    // The hover pictures: `over` pressed, every other picture button normal
    // (nullptr: all normal, the mouse is on the background).
    void show_hover_picture(picture_button* over);
    // The button's own picture again (the pointer left it).
    void show_normal_picture(picture_button* button);

    // Controls.
    QLabel* Image1;
    QLabel* Image2;
    ui::wrapping_label* test_name;
    QLabel* txtTestDescription;
    QLabel* lblLabels_2;  // "Written by"
    QLabel* author_name2;
    QLabel* Label5;       // "Release"
    QLabel* lRelease;
    QLabel* lblOEMGreeting;
    QLabel* lblFeedback;
    QLabel* Label2;       // legal notice
    picture_button* cmd_start_real;
    picture_button* Start_Quiz;
    picture_button* help_command;
    picture_button* About;
    picture_button* Command1;
    QLabel* pic_pollex;
    QLabel* Vantry_Start;
    QLabel* Vantry_Help;
    QLabel* Vantry_Exit;

    CTooltip* balloon() const { return balloon_.get(); }
    int16 balloon_shown() const { return balloon_shown_; }
    // The normal picture a button got at the end of the Load.
    QPixmap normal_picture(const picture_button* button) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void trap(const QString& procedure, const step_error& error);
    void load_failed(const step_error& error);
    void apply_partner_looks();
    void apply_vantry_layout();
    QList<picture_button*> picture_buttons() const;

    ui::app_context& context_;
    bank_selector select_bank_;
    std::unique_ptr<CTooltip> balloon_;
    int16 balloon_shown_ = 0;
    QHash<const picture_button*, QPixmap> normal_pictures_;
};

}  // namespace tamsel
