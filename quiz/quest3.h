#pragma once
// The question window "quest": one quiz run from its first question to its
// end. It shows each question's page, reads the answer from the page on
// Next and Back, grades it, waits while the answer window is open, runs the
// timer of a timed quiz, the lab launchers, the exhibit and diagram buttons,
// and the menus of fonts, options, mail and help.
//
// Waits. Reading the page's inputs is one script call whose result continues
// the command; writing a page and the answer window process events until
// they are done. Commands that arrive meanwhile run inside the wait. A run
// ends once: after End and Grade or the timer's expiry nothing of the
// interrupted command goes on, and once the window is unloaded no handler
// touches it any more.

#include "platform/app_context.h"
#include "quiz/grading.h"
#include "quiz/labs.h"
#include "quiz/quest_driver.h"
#include "quiz/quiz_windows.h"

#include <QElapsedTimer>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;

namespace tamsel::quiz_ui {

class page_view;

// The status line the window's Load writes: the engine's credit line, then
// "   -Quiz ", the quiz letter, "-   ", the test's name, " v" and release.
QString load_status_line();

class quest final : public ui::managed_window {
    Q_OBJECT
public:
    quest(ui::app_context& context, quiz_services& services);
    ~quest() override;

    // Form handlers.
    void form_load() override;
    bool form_query_unload(ui::unload_mode mode) override;
    void form_unload() override;
    void form_activate() override;

    // The quiz-run driver. show_quest, show_answer and end_the_test can be
    // called by name (the chooser and the results window do).
    Q_INVOKABLE void show_quest();
    void cmd_buttons_Click(int index);  // 0 Next, 1 Back, 2 and 3 the lab launchers
    void next_question();               // after Next stored the page's inputs
    void previous_question();           // stores the inputs, steps back (asynchronous)
    Q_INVOKABLE void end_the_test();
    void quest_quit_and_grade();
    // Shows the status line whole (the bottom panel makes room for it).
    void set_status_line(const QString& text);
    void quest_back_unsaved();
    void Timer1_Timer();

    // Grading and the answer window.
    void check_answer();
    Q_INVOKABLE void show_answer();

    // The page.
    void set_wow_question_html(const QString& page);
    // The page draws its focus ring only while it has the keyboard.
    void show_focus_ring(bool shown);
    // What Next says of the page shown, once, to a screen reader: "Question
    // N of M." and the question as the page shows it, in one line.
    static QString page_told_by_next();
    // How long the keyboard stays on Next, and how long the window has been
    // shown, before Next tells of a new page (see tell_page_on_next): a
    // screen reader that is behind with the window's appearance, or with the
    // keyboard's move to Next, says the button first.
    static constexpr int kTellSettleMs = 800;
    static constexpr int kTellShownMs = 1500;
    void redisplay_question();  // manage_tabs.redisplay_question
    void show_tab(int16 tab);   // manage_tabs.show_tab

    // Labs. A lab program that cannot be started is logged and told in a
    // message box.
    void cmd_launch_sim();
    void launch_dnd();
    void launch_MSsim();
    void launch_MSsim2();
    void launch_WinSim();

    // Exhibits, diagrams and the clue.
    void exhibitbutton_Click(int index);
    void diagrambutton_Click(int index);
    void cluebutton_Click();
    void cmdtutor_Click();
    // Called by name by the exhibit links of the question page ("1".."3").
    Q_INVOKABLE void HTML_Click(const QString& whichClicked);

    // Menus.
    void menu_printquestion_Click();
    void menu_quittest_Click();
    void mnuBack_Click();
    void menu_exit_Click();
    void menufont_Click(int index);  // 1 "Times New Roman", 2 "Arial"
    void menusize_Click(int index);  // 1..6: 8, 10, 12, 14, 18, 20 points
    void mnuSavefont_Click();
    void menu_showwrong_Click();
    void menu_showright_Click();
    void menu_shownumanswer_Click();
    void menu_backbutton_Click();
    void mnuEmbed_Click();
    void mnu_answer_at_top_Click();
    void mnu_answer_at_bottom_Click();
    void mnu_outlookexpress_Click();
    void mnu_webmail_Click();
    void mnu_changeemailadd_Click();
    void menu_contents_Click();
    void menu_about_Click();

    // Routines nothing calls; they change nothing.
    void change_the_font(int16 font_size);
    void empty_procedure();
    void error_procedure();
    void quest_font_size_10();
    void quest_check_and_font_10();
    void quest_set_text_30();

    // The window's state (for the answer window and tests).
    const tamsel::quest::quest_window_state& window_state() const { return state_; }
    // True while a command waits for the page's inputs.
    bool reading_page() const { return read_serial_ != 0; }

    // Controls, by the names of the window design.
    QMenuBar* menu_bar;
    page_view* WebBrowser1;
    QFrame* Frame1;
    QLabel* Label3;
    QLabel* question_number;
    QLabel* Gauge1;
    QLabel* the_gauge;
    QLabel* Percent_Right;
    QFrame* Line2;
    QLabel* Label2;
    QLabel* score;
    QFrame* Line1;
    QLabel* Label4;
    QLabel* qid;
    QFrame* Line3;
    QLabel* lbltimeleft;
    QLabel* lbltime;
    QFrame* frame2;
    QLabel* whatdoin;
    QPushButton* cluebutton;
    QPushButton* cmdtutor;
    std::array<QPushButton*, 4> cmd_buttons{};
    std::array<QPushButton*, 3> exhibitbutton{};
    std::array<QPushButton*, 3> diagrambutton{};
    QTimer* Timer1;

    // Menu entries.
    QAction* menu_printquestion;
    QAction* menu_quittest;
    QAction* mnuBack;
    QAction* menu_exit;
    std::array<QAction*, 3> menufont{};  // 1..2
    std::array<QAction*, 7> menusize{};  // 1..6
    QAction* mnuSavefont;
    QAction* menu_showwrong;
    QAction* menu_showright;
    QAction* menu_shownumanswer;
    QAction* menu_backbutton;
    QAction* mnuEmbed;
    QAction* mnu_answer_at_top;
    QAction* mnu_answer_at_bottom;
    QAction* mnu_outlookexpress;
    QAction* mnu_webmail;
    QAction* mnu_changeemailadd;
    QAction* menu_contents;
    QAction* menu_about;

    // Sizes of the size menu's entries 1..6.
    static constexpr std::array<int16, 7> kMenuSizes{0, 8, 10, 12, 14, 18, 20};
    // Design height of the score gauge, in twips.
    static constexpr int kGaugeHeight = 2175;
    // How long a command waits for the page's inputs before it gives up.
    static constexpr int kReadTimeoutMs = 5000;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menus();
    void layout_controls();
    // Reads the page's inputs and stores them by the input kind; then runs
    // `then`. Nothing runs when the window is gone or another read is under
    // way. A page that did not load stores nothing (the stored answers stay).
    void read_and_store(tamsel::quest::store_for when, std::function<void()> then);
    void apply_score(const tamsel::quest::score_view& view);
    void record_size();
    void close_exhibit_and_diagram();
    void reshow_same_question();
    tamsel::process_starter& lab_starter();
    void tell_failed_start(const tamsel::quest::launch_result& failed);
    bool gone() const;
    // Next tells a screen reader of the page just shown, once, while the
    // keyboard is on Next; a page not yet told goes as the keyboard leaves
    // Next or the next page comes.
    void tell_page_on_next();
    void stop_telling_page();
    void tell_pending_page();
    // How much longer Next waits before it tells of the page (0: none).
    int tell_wait_ms() const;

    ui::app_context& context_;
    quiz_services& services_;
    tamsel::quest::quest_window_state state_;
    QString last_page_;     // the page last written (prefix and body)
    bool showing_ = false;  // a show is under way
    bool engine_reported_ = false;  // the user was told that the engine did not start
    int read_serial_ = 0;   // the pending read of the page's inputs (0: none)
    int next_serial_ = 0;
    int side_panel_width_ = 0;
    // Sizes the side panel's texts and returns the panel's width.
    int lay_out_side_panel();
    int status_extra_ = 0;  // height the status line takes beyond its first line
    QString page_to_tell_;  // what Next is to say of the page shown, once it may
    QElapsedTimer keyboard_on_next_;  // since the keyboard came to Next
    QElapsedTimer shown_;             // since the window was shown
    QTimer* tell_timer_ = nullptr;
};

}  // namespace tamsel::quiz_ui
