#pragma once
// The test chooser "pick_a_quiz": the quiz choice and count, the options of
// the next run with their two presets and saving, the user name and
// history, the category lists, the sub-exam frame of two-part tests, the
// study-saver tab, the tip of the day, the upgrade check, flash cards and
// About. Its Load reloads the bank and the saved options; Start hands the
// run to the question window.

#include "chooser/chooser_settings.h"
#include "chooser/quiz_start.h"
#include "platform/app_context.h"
#include "startup/edition.h"

#include <QPointer>
#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStackedWidget;
class QTabWidget;

namespace tamsel::pick_a_quiz {
class upgrade_check;
class tip_of_the_day;
}  // namespace tamsel::pick_a_quiz

namespace tamsel::ui {

// What the chooser uses besides the application's context; tests put
// fixture banks, a pinned random source, a clock and a local upgrade server
// in place.
struct chooser_services {
    std::function<aaa_kv::selection_result(const QString& command_line)> select_bank = &aaa_kv::select_bank;
    tamsel::pick_a_quiz::bank_finder banks = tamsel::pick_a_quiz::compiled_bank_finder();
    tamsel::pick_a_quiz::random_source random;  // empty: seeded from the clock at each Load
    std::function<QDateTime()> clock;            // empty: the local time
    // The maker's site for the version file and the download page.
    QString upgrade_site;                        // empty: the edition configuration's
    int upgrade_timeout_ms = 0;                  // 0: the standard timeout
    // Puts up the first question of a started run in the (shown) question
    // window; false when it could not. Empty: the question window's own
    // show_quest.
    std::function<bool(managed_window& quest)> show_quest;
};

// Makes the chooser known to the window registry as "pick_a_quiz" (a child
// window of the frame), replacing the placeholder.
void register_pick_a_quiz(app_context& context, chooser_services services = {});

class pick_a_quiz final : public managed_window {
    Q_OBJECT
public:
    explicit pick_a_quiz(app_context& context, chooser_services services = {});
    ~pick_a_quiz() override;

    void form_load() override;
    void form_activate() override;
    bool form_query_unload(unload_mode mode) override;
    void form_unload() override;
    Qt::WindowFlags child_window_flags() const override;

    // The start of every quiz run from the choices on screen; ends with the
    // question window showing the first question and the chooser hidden.
    void start_the_quiz_from_command1();
    void read_categ_results();
    void add_the_cats();
    void remove_the_cats();
    // show_flag -1: the Load's showing, only when the user keeps "Show tips
    // at startup" ticked; 0: shown on request.
    void TipOfTheDay(int16 show_flag);
    void set_final_exam_caption();
    void load_and_show_form();
    void fill_all_categories();
    void show_exam_option_frame();
    void fill_subexam_categories();
    void set_exam_option_captions();

    // Handlers.
    void Command1_Click();
    void cmd_start_cat_quiz_Click();
    void which_quiz_Click(int index);
    void VScroll2_Change(int position);
    // Runs when the count box loses the focus; cancel keeps the focus there.
    void howmanyq_Validate(bool& cancel);
    void timeron_Click();
    void VScroll1_Change(int position);
    void timeamount_Change() {}
    void chkRadio_Click();
    void txtstudentname_Change();
    void savesettings_Click();
    void cmdSaveSet_Click() { savesettings_Click(); }
    void restore_defaults_Click();
    void Command2_Click();
    void cmd_reset_user_history_Click();
    void cmd_flashcards_Click();
    void cmd_add_cat_Click();
    void cmd_remove_cat_Click();
    void cmd_add_all_cat_Click();
    void cmd_remove_all_cat_Click();
    void CCNA_Select_Click(int16 index);
    void cmdNextButton_Click();
    void cmdbackccna_Click();
    void cmdok_Click();
    void cmdSet_Click();
    void Label12_Click() { cmdSet_Click(); }
    void VScroll4_Change(bool up);
    void VScroll3_Change(bool up);
    // Menus.
    void mnu_file_exit_Click();
    void mnu_view_history_Click();
    void mnu_email_history_Click();
    void mnu_reset_history_Click() { cmd_reset_user_history_Click(); }
    void mnu_simulator_Click() { Command2_Click(); }
    void mnu_learning_Click() { restore_defaults_Click(); }
    void mnu_check_upgrade_Click();
    void mnu_contents_Click();
    void mnu_tip_Click() { TipOfTheDay(0); }
    void mnu_about_Click();

    // The options on screen, and putting options on screen (the timer's
    // handler runs).
    tamsel::pick_a_quiz::advanced_options current_options() const;
    void show_options(const tamsel::pick_a_quiz::advanced_options& options);
    // The index 1..6 of the selected quiz option.
    int selected_quiz() const;
    bool upgrade_running() const;
    tamsel::pick_a_quiz::tip_of_the_day* tip_dialog() const;

    // Controls.
    QMenuBar* menu_bar;
    QAction* mnu_file_save;
    QAction* mnu_file_exit;
    QAction* mnu_view_history;
    QAction* mnu_email_history;
    QAction* mnu_reset_history;
    QAction* mnu_simulator;
    QAction* mnu_learning;
    QAction* mnu_check_upgrade;
    QAction* mnu_save_settings;
    QAction* mnu_contents;
    QAction* mnu_tip;
    QAction* mnu_about;
    QTabWidget* SSTab1;
    // "General"
    QStackedWidget* quiz_place;  // the quiz frame, or the sub-exam frame in front of it
    QGroupBox* quiz_frame;
    QList<QRadioButton*> which_quiz;  // 1..6 at indexes 0..5
    QLabel* howmany;
    QLineEdit* howmanyq;
    QScrollBar* VScroll2;
    QCheckBox* askwrong;
    QPushButton* Command1;
    QPushButton* cmdbackccna;
    QGroupBox* frmCCNASelect;
    QList<QRadioButton*> CCNA_Select;  // 1..3 at indexes 0..2
    QLabel* lblHowMany;
    QPushButton* cmdNextButton;
    QLineEdit* txtstudentname;
    QPushButton* savesettings;
    QPushButton* cmd_reset_user_history;
    QLabel* Tamsel_P_A_Q;
    QLabel* MRW_P_A_Q;
    // "Advanced Options"
    QPushButton* restore_defaults;
    QPushButton* Command2;
    QPushButton* cmd_flashcards;
    QCheckBox* timeron;
    QLineEdit* timeamount;
    QLabel* lbl_minutes;
    QScrollBar* VScroll1;
    QCheckBox* scoregraph;
    QCheckBox* backb;
    QCheckBox* showhowmanyanswers;
    QCheckBox* chkEmbed;
    QCheckBox* chkCatNames;
    QCheckBox* answer_when_wrong;
    QCheckBox* answer_when_right;
    QCheckBox* random_questions;
    QCheckBox* random_answers;
    QCheckBox* chkRadio;
    QPushButton* cmdSaveSet;
    // "Select Categories"
    QListWidget* lst_cats_to_ask;
    QListWidget* lst_cats_not_to_ask;
    QPushButton* cmd_remove_cat;
    QPushButton* cmd_remove_all_cat;
    QPushButton* cmd_add_cat;
    QPushButton* cmd_add_all_cat;
    QPushButton* cmd_start_cat_quiz;
    // The study-saver tab
    QWidget* Frame13;
    QLabel* Label12;
    QPushButton* cmdSet;
    QGroupBox* Frame1;
    QCheckBox* chkRandom;
    QScrollBar* VScroll4;
    QLabel* lbldisplayans;
    QScrollBar* VScroll3;
    QLabel* lbldisplaycorr;
    QPushButton* cmdok;

    int16 answer_seconds = 3;
    int16 correct_seconds = 6;

    static constexpr int kGeneralTab = 0;
    static constexpr int kAdvancedTab = 1;
    static constexpr int kCategoriesTab = 2;
    static constexpr int kSaverTab = 3;

signals:
    // The upgrade check has shown its verdict (tests wait for it).
    void upgrade_check_done();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The name the history prompts and messages show: as typed in the name
    // box (the files use the cleaned form).
    QString shown_student_name() const;
    void build_general_tab();
    void build_advanced_tab();
    void build_categories_tab();
    void build_saver_tab();
    void build_menus();
    void apply_partner_looks();
    tamsel::pick_a_quiz::chooser_choices current_choices() const;
    void show_choices(const tamsel::pick_a_quiz::chooser_choices& choices);
    tamsel::pick_a_quiz::start_services start_services();
    void carry_out(const tamsel::pick_a_quiz::start_outcome& outcome);
    // The one hand-over of a started run to the question window.
    void run_in_question_window();
    // The one hand-over to the flash-card window.
    void open_flash_cards();
    void send_history_mail();
    void upgrade_answer(bool ok, const QByteArray& body);
    void set_spinner(QScrollBar* spinner, int maximum, int position);
    void set_lists(const QStringList& to_ask, const QStringList& not_to_ask);
    void fit_lists();
    QString program_path() const;
    void log_step(const QString& procedure, const step_error& error);

    app_context& context_;
    chooser_services services_;
    tamsel::pick_a_quiz::random_source random_;
    QButtonGroup* quiz_group_;
    tamsel::pick_a_quiz::upgrade_check* upgrade_;
    QPointer<tamsel::pick_a_quiz::tip_of_the_day> tip_;
    bool validating_ = false;
    bool hide_when_shown_ = false;
};

}  // namespace tamsel::ui
