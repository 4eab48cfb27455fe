/*
 * Builds and drives the results window shown after a quiz run, plus the mail-history action and
 * the helpers that register and open the window. The constructor lays out two tabs at fixed twip
 * positions. The report tab holds the score labels, the red and blue bar, the category list, the
 * filtered question list and the buttons; the chart tab holds three option buttons over three
 * stacked pie-chart players. form_load does the post-run work in numbered steps, reading and
 * writing program-wide run state through the finalscore helpers. Retake and Quit hand control to
 * other windows before this one unloads. A QPointer checks afterwards whether those windows closed
 * it or ended the program.
 */
#include "chooser/finalscore_window.h"

#include "chooser/categ_file.h"
#include "chooser/history_report.h"
#include "chooser/pie_chart.h"
#include "chooser/pie_chart_view.h"
#include "startup/user_files.h"
#include "model/run_state.h"
#include "platform/file_writes.h"
#include "platform/spoken_text.h"
#include "platform/window_access.h"
#include "platform/window_tools.h"
#include "startup/module1_ui.h"
#include "startup/welcome_core.h"
#include "quiz/quest3.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace tamsel {

namespace {

const QString kSource = QStringLiteral("finalscore ");
const QString kLoadLabel = QStringLiteral("finalscore form Load()");
const QString kTestingLog = QStringLiteral("testing.log");
const QString kWorkCopy = QStringLiteral("temp.hist");
const QString kFlashVariables = QStringLiteral("flashvariables.txt");
const QString kInstructions = QStringLiteral("instructions.htm");

QFont font_of(const char* family, qreal points, bool bold = false)
{
    return ui::design_font(QString::fromLatin1(family), points, bold);
}

// A plain QFrame paints its Window palette colour only when autoFillBackground is set.
void fill_with(QFrame* frame, const QColor& color)
{
    frame->setAutoFillBackground(true);
    QPalette colors = frame->palette();
    colors.setColor(QPalette::Window, color);
    frame->setPalette(colors);
}

// The option buttons of the chart tab, by index.
struct chart_option {
    const char* caption;
    const char* tip;
};
// Index i ties option button i to player i; draw_pie_chart picks a player by the same index.
constexpr chart_option kChartOptions[3] = {
    {"Overall Results Pie Chart", "Displays Total Number Correct and Incorrect"},
    {"Category Pie Chart ", "Displays Total Number of Questions Per Category"},
    {"Category Results Pie Chart", "Displays Total Number Incorrect and Total Number Correct Per Category"},
};

}  // namespace

finalscore_window::finalscore_window(ui::app_context& context)
    : ui::managed_window(context.windows), context_(context)
{
    setWindowTitle(QStringLiteral("Test Results"));
    setFixedSize(ui::twips(11685), ui::twips(9000));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(ui::twips_rect(120, 120, 11445, 8760));
    auto* report = new QWidget;
    auto* graphs = new QWidget;
    SSTab1->addTab(report, QStringLiteral("Main Score Report"));
    SSTab1->addTab(graphs, QStringLiteral("Score Graphs"));

    // Plain text keeps any markup-like characters in the texts set later from being read as rich
    // text.
    auto label = [report](const char* name, QRect place, const QString& text, const QFont& font) {
        auto* l = new QLabel(text, report);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(place);
        l->setTextFormat(Qt::PlainText);
        l->setFont(font);
        return l;
    };
    const QFont caption_font = font_of("MS Sans Serif", 12, true);
    const QFont number_font = font_of("MS Sans Serif", 13.5, true);
    Label1 = label("Label1", ui::twips_rect(240, 240, 2535, 360), QStringLiteral("Total Right:"), caption_font);
    Label2 = label("Label2", ui::twips_rect(240, 690, 2535, 360), QStringLiteral("Total Questions:"), caption_font);
    Label3 = label("Label3", ui::twips_rect(240, 1140, 2535, 360), QStringLiteral("Your Score:"), caption_font);
    rig = label("rig", ui::twips_rect(2820, 210, 1335, 390), QStringLiteral("100"), number_font);
    tot = label("tot", ui::twips_rect(2820, 660, 1335, 390), QStringLiteral("100"), number_font);
    per = label("per", ui::twips_rect(2820, 1110, 1335, 390), QStringLiteral("100"), number_font);

    // The bar is a red frame with a blue child at full width. form_load narrows the blue part to
    // the percentage right, so the red left over shows the part wrong.
    total_score = new QFrame(report);
    total_score->setObjectName(QStringLiteral("total_score"));
    total_score->setGeometry(ui::twips_rect(240, 1680, 4800, 390));
    fill_with(total_score, QColor(255, 0, 0));
    right_score = new QFrame(total_score);
    right_score->setObjectName(QStringLiteral("right_score"));
    right_score->setGeometry(0, 0, total_score->width(), total_score->height());
    fill_with(right_score, QColor(0, 0, 192));

    Label4 = label("Label4", ui::twips_rect(240, 2190, 4920, 660), QStringLiteral("message"),
                   font_of("MS Sans Serif", 9.75, true));
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    list_cat = new QListWidget(report);
    list_cat->setObjectName(QStringLiteral("list_cat"));
    list_cat->setGeometry(ui::twips_rect(5340, 240, 5775, 2640));
    list_cat->setFont(font_of("Courier New", 8.25));
    list_cat->setAccessibleName(QStringLiteral("Results by category"));
    ui::tell_current_line_on_focus(list_cat);

    // Button ids 0, 1 and 2 stand for missed, all and correct, the order calc_list checks them in.
    const char* list_options[3] = {"Show &Missed Questions", "Show &All Questions", "Show &Correct Questions"};
    whichq_group_ = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(list_options[i]), report);
        option->setObjectName(QStringLiteral("whichq_%1").arg(i));
        option->setGeometry(ui::twips_rect(240 + i * 3600, 3000, 3450, 330));
        whichq_group_->addButton(option, i);
        whichq[static_cast<size_t>(i)] = option;
        // Each click rebuilds the question list; whichq_Click ignores the id it is given.
        connect(option, &QAbstractButton::clicked, this, [this, i] { whichq_Click(i); });
        ui::check_before_focus_on_mnemonic(option);
    }
    whichq[0]->setChecked(true);
    ui::key_as_option_group(whichq_group_);

    List1 = new QListWidget(report);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(ui::twips_rect(240, 3390, 10875, 3480));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-clicks reach the viewport and key presses reach the list itself, so both need the
    // filter.
    List1->viewport()->installEventFilter(this);
    List1->installEventFilter(this);
    List1->setAccessibleName(QStringLiteral("Questions"));
    ui::tell_current_line_on_focus(List1);
    Label5 = label("Label5", ui::twips_rect(240, 6900, 10875, 270),
                   QStringLiteral("Double-click a line above to view question details."), QFont());

    auto button = [report](const char* name, QRect place, const QString& caption) {
        auto* b = new QPushButton(caption, report);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        return b;
    };
    cmd_retake = button("cmd_retake", ui::twips_rect(240, 7320, 3900, 510),
                        QStringLiteral("Retake Quiz Using Incorrect Answers"));
    Command2 = button("Command2", ui::twips_rect(4350, 7320, 3300, 510), QStringLiteral("View/Print Your Score History"));
    Command1 = button("Command1", ui::twips_rect(7860, 7320, 3255, 510), QStringLiteral("&Quit to Menu"));
    // The default button: Enter on any control but another push button quits
    // to the menu (the window layer presses it, see ui::press_for_enter).
    Command1->setDefault(true);
    cmdEmailResults = button("cmdEmailResults", ui::twips_rect(4350, 7890, 3300, 420),
                             QStringLiteral("Email Your Score History"));
    connect(cmd_retake, &QAbstractButton::clicked, this, &finalscore_window::cmd_retake_Click);
    connect(Command1, &QAbstractButton::clicked, this, &finalscore_window::Command1_Click);
    connect(Command2, &QAbstractButton::clicked, this, &finalscore_window::Command2_Click);
    connect(cmdEmailResults, &QAbstractButton::clicked, this, &finalscore_window::cmdEmailResults_Click);

    // The chart tab: three option buttons over three players that lie on top
    // of each other; at most one player shows.
    option_group_ = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(kChartOptions[i].caption), graphs);
        option->setObjectName(QStringLiteral("Option1_%1").arg(i));
        option->setToolTip(QString::fromLatin1(kChartOptions[i].tip));
        option->setGeometry(ui::twips_rect(240 + i * 3600, 120, 3450, 330));
        // The options stay hidden until form_load decides which charts apply, and the players
        // until a chart is drawn.
        option->hide();
        option_group_->addButton(option, i);
        Option1[static_cast<size_t>(i)] = option;
        connect(option, &QAbstractButton::clicked, this, [this, i] { Option1_Click(i); });

        auto* player = new pie_chart_player(graphs);
        player->setObjectName(QStringLiteral("ShockwaveFlash1_%1").arg(i));
        player->setGeometry(ui::twips_rect(120, 540, 11100, 7740));
        player->hide();
        ShockwaveFlash1[static_cast<size_t>(i)] = player;
    }
    Option1[0]->setChecked(true);
    ui::key_as_option_group(option_group_);

    // previous_tab_ is updated first so that SSTab1_Click receives the tab being left, not the new
    // one.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = previous_tab_;
        previous_tab_ = index;
        SSTab1_Click(previous);
    });
}

finalscore_window::~finalscore_window() = default;

Qt::WindowFlags finalscore_window::child_window_flags() const
{
    // A fixed border: no minimise and maximise boxes.
    return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
           | Qt::WindowCloseButtonHint;
}

// Each error goes to the shared log, tagged with this window's source name.
void finalscore_window::trap(const QString& procedure, const step_error& error)
{
    context_.log.append(procedure, kSource, error);
}

void finalscore_window::load_step(const step_result& result)
{
    // An empty result means the step succeeded, and nothing is logged.
    if (result)
        trap(kLoadLabel, *result);
}

void finalscore_window::form_load()
{
    QPointer<finalscore_window> self(this);
    ui::window_registry& windows = context_.windows;

    // 1.
    quiz_run.timed_quiz = 99;
    cmdEmailResults->hide();
    // 2.
    load_step(finalscore::write_testing_log_start(kTestingLog));
    // 3.
    cmd_retake->show();
    setWindowTitle(finalscore::window_caption());
    // 4. Closing the question window closes the chooser and the welcome
    // window after it; this window stays, alone in the frame.
    windows.unload(QStringLiteral("quest"));
    // Unloading the question window runs other windows' unload code, which may delete or unload
    // this window or end the program. In any of those cases the rest of Load is skipped.
    if (!self || is_unloaded() || windows.ending())
        return;
    // 5. - 6.
    const finalscore::score_texts score = finalscore::compute_score();
    rig->setText(score.right);
    tot->setText(score.total);
    per->setText(score.percentage);
    // The blue width is width * percent / 100 in integer arithmetic: a 320-pixel bar at 57 gives
    // 182 pixels.
    right_score->resize(total_score->width() * score.bar_percent / 100, total_score->height());
    // An empty percentage means nothing was asked. It is logged, and the blue part stays 0 wide
    // because bar_percent defaults to 0.
    if (score.percentage.isEmpty())
        trap(kLoadLabel, step_error::of(error_code::bad_value, QStringLiteral("no question was asked, no percentage")));
    Label4->setText(score.message);
    // The window opens with the keyboard on its tabs: the report's tab names
    // the score it shows, so that a screen reader says it there.
    const QStringList shown{Label1->text() + u' ' + rig->text(), Label2->text() + u' ' + tot->text(),
                            Label3->text() + u' ' + per->text(), Label4->text()};
    SSTab1->tabBar()->setAccessibleTabName(
        0, ui::as_spoken(SSTab1->tabText(0) + u'\n' + shown.join(u'\n')));
    // 7.
    calc_list();
    // calc_list sets wrong_count_; with no wrong answers there is nothing to retake, so the button
    // shown in step 3 is hidden again.
    if (wrong_count_ == 0)
        cmd_retake->hide();
    // 8.
    fill_category_lines();
    // 9.
    finalscore::fill_missed_list();
    // 10.
    const finalscore::chart_options charts = finalscore::visible_chart_options();
    Option1[1]->setVisible(charts.categories);
    Option1[2]->setVisible(charts.category_results);
    // 11.
    if (category_table.category_mode == -1) {
        save_categ_results();
    } else {
        for (const step_error& entry : finalscore::remove_categ_results())
            trap(kLoadLabel, entry);
    }
    // 12. - 13.
    load_step(finalscore::append_testing_log_missed(kTestingLog));
    log_correct_questions();
    place_in_frame();
    Module1::prepare_form(this);
}

void finalscore_window::place_in_frame()
{
    // After a run the window stands alone in the frame: in its middle, its
    // title bar never above the frame's top.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    const QSize room = area->viewport()->size();
    // Outside an MDI area the window is left where it is. For example, a viewport 800 wide and a
    // window 900 wide give -50, which is clamped to 0.
    sub->move(qMax(0, (room.width() - sub->width()) / 2), qMax(0, (room.height() - sub->height()) / 2));
}

void finalscore_window::fill_category_lines()
{
    // Clearing first means a bank without categories leaves save_history empty category lists
    // rather than an earlier run's.
    category_result_texts_.clear();
    category_result_names_.clear();
    if (category_table.has_categories != -1) {
        list_cat->hide();
        return;
    }
    list_cat->show();
    list_cat->clear();
    const finalscore::category_results results = finalscore::category_lines();
    list_cat->addItems(results.lines);
    ui::make_first_line_current(*list_cat);
    // The texts and names are kept beside the shown lines for the history entry built in
    // save_history.
    category_result_texts_ = results.texts;
    category_result_names_ = results.names;
}

void finalscore_window::calc_list()
{
    // Missed is the fallback when neither all nor correct is checked.
    finalscore::list_filter filter = finalscore::list_filter::missed;
    if (whichq[1]->isChecked())
        filter = finalscore::list_filter::all;
    else if (whichq[2]->isChecked())
        filter = finalscore::list_filter::correct;
    const finalscore::question_list list = finalscore::calc_list(filter);
    List1->clear();
    List1->addItems(list.lines);
    ui::make_first_line_current(*List1);
    // wrong_count_ is refreshed on every rebuild and counts all wrong positions whatever the
    // filter.
    wrong_count_ = list.wrong_count;
}

void finalscore_window::log_correct_questions()
{
    load_step(finalscore::log_correct_questions(kTestingLog));
}

void finalscore_window::save_categ_results()
{
    step_result kept;
    const step_result failed = finalscore::save_categ_results(&kept);
    // kept reports a set-aside problem and failed reports the save failure; when the two are equal
    // the error is logged once. Only a failed save shows the message naming the file.
    if (kept && kept != failed)
        trap(QStringLiteral("save_categ_results()"), *kept);
    if (failed) {
        trap(QStringLiteral("save_categ_results()"), *failed);
        context_.prompts.message(finalscore::categ_not_saved_message(user_files::categ_results_file_name(
                                     test_header.test_id, program.student_name)),
                                 ui::buttons::ok);
    }
}

void finalscore_window::show_question_details()
{
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    if (selected.isEmpty()) {
        context_.prompts.message(QString::fromUtf16(finalscore::kSelectQuestionMessage), ui::buttons::ok);
        return;
    }
    // A line that names no position, or whose entry lies outside the bank, is ignored without a
    // message.
    const std::optional<int16> position = finalscore::position_of_line(selected.front()->text());
    if (!position)
        return;
    const int16 entry = finalscore::entry_of_position(*position);
    if (entry < 1 || entry > kMaxQuestions)
        return;
    // The entry and its record are set as the current question before the question window is
    // loaded.
    quiz_run.current_entry = entry;
    current_question = question_table[entry];
    // Touching the question window loads it again, hidden; its answer window
    // comes to the front.
    auto* question_window =
        qobject_cast<quiz_ui::quest*>(context_.windows.load(QStringLiteral("quest")));
    if (!question_window) {
        if (!context_.windows.ending())
            trap(QStringLiteral("show_question_details()"),
                 step_error::of(error_code::window_missing, QStringLiteral("quest")));
        return;
    }
    question_window->show_answer();
}

void finalscore_window::save_history()
{
    // The entry uses the category texts kept by fill_category_lines, so the window's Load must
    // have run first; show_results_window keeps that order.
    const QString report = user_files::history_file_name(test_header.test_id, program.student_name);
    finalscore::history_run run;
    run.quiz_choice = quiz_run.quiz_choice;
    run.question_set_mode = settings.question_set_mode;
    run.right = quiz_run.right_count;
    run.total = quiz_run.questions_to_ask;
    run.when = QDateTime::currentDateTime();
    run.category_texts = category_result_texts_;
    run.category_names = category_result_names_;
    const finalscore::history_saved saved = finalscore::add_history_entry(
        report, kWorkCopy, finalscore::history_header(program.student_name, test_header.test_name),
        finalscore::history_entry(run));
    // As with category results, a damage error equal to the main error is logged only once.
    if (saved.damaged && saved.damaged != saved.error)
        trap(QStringLiteral("save_history()"), *saved.damaged);
    if (saved.work_logged)
        trap(QStringLiteral("save_history()"), *saved.work_logged);
    // A notice is shown even when the save succeeded; only a failed save adds the not-saved
    // message.
    if (!saved.notice.isEmpty())
        context_.prompts.message(saved.notice, ui::buttons::ok);
    if (!saved.error)
        return;
    trap(QStringLiteral("save_history()"), *saved.error);
    context_.prompts.message(finalscore::history_not_saved_message(report), ui::buttons::ok);
}

void finalscore_window::draw_pie_chart(const QString& kind)
{
    const finalscore::pie_chart chart = finalscore::draw_pie_chart(kind, settings.data_folder);
    // Every player is hidden first, so the only one showing afterwards is the one shown at the
    // end.
    for (pie_chart_player* player : ShockwaveFlash1)
        player->hide();
    const bool category_kind = kind == u"categories" || kind == u"cat_result";
    // On a bank without categories, a category chart stops here and nothing is shown.
    if (category_kind && category_table.has_categories != -1)
        return;
    // Only the overall chart makes the chart tab visible and enabled.
    if (!category_kind) {
        SSTab1->setTabVisible(1, true);
        SSTab1->setTabEnabled(1, true);
    }
    // The player index is bounded to 0..2 so it always addresses one of the three arrays' slots.
    const auto index = static_cast<size_t>(qBound(0, chart.player, 2));
    Option1[index]->setVisible(chart.option_visible);
    if (!chart.drawn)
        return;
    // Nothing reads the variables file; a failure to write it changes nothing.
    (void)finalscore::write_flash_variables(kFlashVariables, chart.flash_variables);
    pie_chart_player* player = ShockwaveFlash1[index];
    player->set_background(settings.data_folder + QStringLiteral("graph_back.jpg"));
    player->play(chart);
    player->show();
    // raise puts this player above the other stacked players.
    player->raise();
}

void finalscore_window::cmd_retake_Click()
{
    ui::window_registry& windows = context_.windows;
    QPointer<finalscore_window> self(this);
    // The chooser's Load starts the next run and waits for its first page;
    // meanwhile no second click may reach this window.
    setEnabled(false);
    // The request carries this run's quiz choice and sub-exam index, so the chooser repeats the
    // same test.
    quiz_run.retake_request = quiz_run.quiz_choice;
    settings.retake_sub_exam_index = settings.chosen_sub_exam_index;
    // The chooser's Load starts the run of the missed questions.
    windows.load(QStringLiteral("pick_a_quiz"));
    // If the chooser's Load closed this window or ended the program, nothing more is touched.
    // Otherwise this window enables itself again, then hides and unloads.
    if (!self || is_unloaded() || windows.ending())
        return;
    setEnabled(true);
    windows.hide(window_name());
    windows.unload(window_name());
}

void finalscore_window::Command1_Click()
{
    ui::window_registry& windows = context_.windows;
    QPointer<finalscore_window> self(this);
    // Every player is hidden and stopped before the welcome window takes over.
    for (pie_chart_player* player : ShockwaveFlash1) {
        player->hide();
        player->stop();
    }
    setEnabled(false);
    // The welcome window's Load runs again (a fresh bank load); it closes
    // this window itself.
    windows.show(QStringLiteral("Welcome"));
    Module1::edition_autostart();
    if (!self || is_unloaded() || windows.ending())
        return;
    setEnabled(true);
    windows.unload(window_name());
}

void finalscore_window::Command2_Click()
{
    Module1::view_history_report(context_, this,
                                 user_files::history_file_name(test_header.test_id, program.student_name),
                                 QStringLiteral("Command2_Click()"), kSource,
                                 {QString::fromUtf16(Module1::kNoHistoryMessage),
                                  QString::fromUtf16(Module1::kNoHistoryTitle)});
}

void finalscore_window::cmdEmailResults_Click()
{
    Module1::mail_history(context_, this);
}

void finalscore_window::whichq_Click(int)
{
    calc_list();
}

void finalscore_window::Option1_Click(int index)
{
    // An index outside 0..2 falls back to the overall chart.
    if (index < 0 || index > 2)
        index = 0;
    Option1[static_cast<size_t>(index)]->setChecked(true);
    // Index 1 draws the category chart, 2 the category results and 0 the overall results.
    draw_pie_chart(index == 1 ? QStringLiteral("categories")
                              : index == 2 ? QStringLiteral("cat_result") : QStringLiteral("results"));
    // The options live on the chart tab, which is normally current already, so no currentChanged
    // signal follows.
    SSTab1->setCurrentIndex(1);
}

void finalscore_window::SSTab1_Click(int previous_tab)
{
    // Moving from the report tab to the chart tab draws the overall chart, so the chart tab never
    // opens empty.
    if (previous_tab == 0)
        Option1_Click(0);
}

bool finalscore_window::form_query_unload(ui::unload_mode mode)
{
    // Only the close box asks; any other reason to unload goes ahead. A yes ends the whole
    // program, and either way this close itself is refused.
    if (mode != ui::unload_mode::close_box)
        return true;
    if (context_.prompts.message(QString::fromUtf16(startup::kExitQuestion), ui::buttons::yes_no) == ui::answer::yes)
        context_.windows.end_program();
    return false;
}

void finalscore_window::form_unload()
{
    settings.modal_wait = 0;
    // The players stop on unload so that no chart keeps playing after the window goes.
    for (pie_chart_player* player : ShockwaveFlash1)
        player->stop();
}

bool finalscore_window::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click anywhere in the list opens the selected line's
    // question, or asks for a selection.
    if (watched == List1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        show_question_details();
        return true;
    }
    // Enter in the list is the keyboard's double-click on its current line
    // (selected first, as a click would); the default button, Quit to Menu,
    // keeps Enter on every other control.
    if (watched == List1 && event->type() == QEvent::KeyPress
        && ui::is_plain_enter(*static_cast<const QKeyEvent*>(event))) {
        if (QListWidgetItem* line = List1->currentItem())
            List1->setCurrentItem(line, QItemSelectionModel::ClearAndSelect);
        show_question_details();
        return true;
    }
    return ui::managed_window::eventFilter(watched, event);
}

namespace Module1 {

namespace {

// clear_name under the file's lock, given back before the caller tells
// anyone: a message box must not hold another copy of the program waiting.
std::optional<text_files::set_aside> keep_aside_under_lock(const QString& path)
{
    const file_writes::file_lock lock(path);
    // When the lock cannot be taken, nothing is set aside and nullopt is returned.
    return lock.locked() ? file_writes::clear_name(path) : std::nullopt;
}

}  // namespace

void mail_history(ui::app_context& context, QWidget* owner)
{
    const QString report = user_files::history_file_name(test_header.test_id, program.student_name);
    const std::optional<history_mail> read = history_mail_of(report, program.mail_type);
    if (!read) {
        // A link or pipe at the report's name was not read: it is kept
        // aside (logged) as its save would do, and there is no report.
        if (const step_result kept = file_writes::aside_entry(keep_aside_under_lock(report)))
            context.log.append(QStringLiteral("mail_history()"), QStringLiteral("Module1"), *kept);
        context.prompts.message(QString::fromUtf16(kNoHistoryMessage), ui::buttons::ok,
                                QString::fromUtf16(kNoHistoryTitle));
        return;
    }
    const history_mail& mail = *read;

    if (!mail.web_way) {
        // Subject and body are encoded alike: a "&" or "#" in the report's
        // title must not cut the message short or add a field.
        const QString link = QStringLiteral("mailto:?subject=") + startup::percent_encoded(mail.subject)
                             + QStringLiteral("&BODY=") + startup::percent_encoded(mail.summary);
        // StrictMode leaves the URL invalid rather than repaired if any character was left
        // unencoded.
        open_document(context, owner, QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode),
                      ui::show_command::normal);
        return;
    }
    // The web way shows up to three messages in order: a length warning, the launch notice, then
    // the paste hint. The clipboard is filled only after the last one.
    if (mail.too_long)
        context.prompts.message(QString::fromUtf16(kTooLongMessage), ui::buttons::ok);
    context.prompts.message(QString::fromUtf16(kWebMailLaunchMessage), ui::buttons::ok,
                            QString::fromUtf16(kWebMailTitle));
    // The instructions page is written whole in the current directory and opened only if the write
    // succeeded. A set-aside problem is logged either way.
    const file_writes::outcome instructions =
        file_writes::write_whole(kInstructions, web_mail_instructions_html().toUtf8() + "\r\n");
    if (const step_result kept = instructions.aside_error())
        context.log.append(QStringLiteral("mail_history()"), QStringLiteral("Module1"), *kept);
    if (instructions.ok())
        open_document(context, owner, kInstructions, ui::show_command::normal);
    else
        context.log.append(QStringLiteral("mail_history()"), QStringLiteral("Module1"), *instructions.error);
    context.prompts.message(QString::fromUtf16(kWebMailPasteMessage), ui::buttons::ok,
                            QString::fromUtf16(kWebMailTitle));
    // The clipboard's old contents are replaced by the summary; when no clipboard is available,
    // nothing is copied.
    if (QClipboard* clipboard = QApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(mail.summary);
    }
}

}  // namespace Module1

namespace chooser {

void register_results_window(ui::app_context& context)
{
    // The lambda captures the context by reference, so the context must outlive the window
    // registry that builds windows on demand.
    context.windows.add(QStringLiteral("finalscore"), ui::placement::child,
                        [&context] { return new finalscore_window(context); });
}

finalscore_window* show_results_window(ui::app_context& context, history_entry history)
{
    const QString name = QStringLiteral("finalscore");
    // Unloading first makes every show run a fresh Load over the run that just ended.
    context.windows.unload(name);
    context.windows.show(name);
    // The Load may have ended the program (a close of the frame inside it).
    auto* results = context.windows.find_as<finalscore_window>(name);
    // results is null when the Load ended the program. History is added only after Load has filled
    // the category texts that save_history reads.
    if (results && history == history_entry::add)
        results->save_history();
    return results;
}

}  // namespace chooser

}  // namespace tamsel
