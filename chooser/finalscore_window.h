#pragma once
// The results window "finalscore": the score of the quiz run just ended, the
// category results, the asked questions (missed, all or correct), the score
// pie charts, and the ways on: a retake of the missed questions, back to the
// welcome window, the history report. Its Load closes the question window,
// and with it the chooser and the welcome window, so that after a run it
// stands alone in the frame.

#include "chooser/finalscore_core.h"
#include "platform/app_context.h"

#include <QStringList>
#include <array>

class QButtonGroup;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tamsel {

class pie_chart_player;

class finalscore_window final : public ui::managed_window {
    Q_OBJECT
public:
    explicit finalscore_window(ui::app_context& context);
    ~finalscore_window() override;

    void form_load() override;
    bool form_query_unload(ui::unload_mode mode) override;
    void form_unload() override;
    Qt::WindowFlags child_window_flags() const override;

    // Refills List1 for the chosen whichq option and recounts wrong_count.
    void calc_list();
    // Appends the right positions' entries to "testing.log".
    void log_correct_questions();
    // The answer page of the selected List1 line, through the question window.
    void show_question_details();
    // The category-quiz file of a category run.
    void save_categ_results();
    // Adds this run to the user's history report. A report that cannot be
    // written, or a file at its name that is not a report of ours, is left as
    // it was; the failure is logged and shown in one message.
    void save_history();
    // Draws one of the charts: "results", "categories" or "cat_result".
    void draw_pie_chart(const QString& kind);

    // Handlers.
    void cmd_retake_Click();
    void Command1_Click();
    void Command2_Click();
    void cmdEmailResults_Click();
    void whichq_Click(int index);
    void Option1_Click(int index);
    void SSTab1_Click(int previous_tab);

    int16 wrong_count() const { return wrong_count_; }
    const QStringList& category_result_texts() const { return category_result_texts_; }
    const QStringList& category_result_names() const { return category_result_names_; }

    // Controls.
    QTabWidget* SSTab1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* rig;
    QLabel* tot;
    QLabel* per;
    QFrame* total_score;
    QFrame* right_score;
    QLabel* Label4;
    QListWidget* list_cat;
    std::array<QRadioButton*, 3> whichq;
    QListWidget* List1;
    QLabel* Label5;
    QPushButton* cmd_retake;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* cmdEmailResults;
    std::array<QRadioButton*, 3> Option1;
    std::array<pie_chart_player*, 3> ShockwaveFlash1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trap(const QString& procedure, const step_error& error);
    void load_step(const step_result& result);
    void fill_category_lines();
    void place_in_frame();

    ui::app_context& context_;
    int16 wrong_count_ = 0;
    QStringList category_result_texts_;
    QStringList category_result_names_;
    int previous_tab_ = 0;
    QButtonGroup* whichq_group_;
    QButtonGroup* option_group_;
};

namespace Module1 {

// Mails the user's history report of the loaded test: a summary of the
// report as a mailto: link, or, for "web" mail and for summaries longer than
// 1000 characters, through the clipboard with the instructions page
// "instructions.htm" opened for the user. No report: "No History File".
void mail_history(ui::app_context& context, QWidget* owner);

}  // namespace Module1

namespace chooser {

// Makes the results window "finalscore" known to the registry.
void register_results_window(ui::app_context& context);

// What the end of a quiz run opens: the results window, closed first when it
// is open, then loaded and shown (its Load closes the question window). A run
// that ended normally then adds its entry to the history report; a run ended
// by the timer adds none. nullptr when the window is not there afterwards.
enum class history_entry { add, none };
finalscore_window* show_results_window(ui::app_context& context, history_entry history);

}  // namespace chooser

}  // namespace tamsel
