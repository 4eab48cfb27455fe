/*
 * The quiz chooser: a window of four tabs (quiz and name, advanced options, categories, study
 * saver) from which the user starts a run, keeps settings and reaches the history, upgrade,
 * flash-card and help functions. The constructor only builds widgets; form_load then fills them
 * from the bank that services_.select_bank loads, the saved options and the global tables
 * (question_table, quiz_run, settings, program, test_header), which this window reads and writes
 * directly. Each start button snapshots the widgets with current_choices, hands them and
 * start_services to a function of the pick_a_quiz core, writes the possibly changed choices back
 * with show_choices and lets carry_out show notices and pass the run to the question window. Most
 * other handlers hand their work to core, Module1 or Security functions and put the result into
 * widgets, the log or a message.
 */
#include "chooser/pick_a_quiz.h"

#include "chooser/categ_file.h"
#include "chooser/finalscore_window.h"
#include "chooser/category_lists.h"
#include "chooser/quiz_choice.h"
#include "chooser/sub_exam.h"
#include "chooser/tip_of_the_day.h"
#include "chooser/tips_file.h"
#include "chooser/upgrade_check.h"
#include "chooser/upgrade_verdict.h"
#include "platform/file_writes.h"
#include "platform/window_tools.h"
#include "quiz/page_view.h"
#include "quiz/quest3.h"
#include "model/run_state.h"
#include "startup/builtin_pictures.h"
#include "startup/edition_config.h"
#include "startup/module1_core.h"
#include "startup/module1_ui.h"
#include "startup/user_files.h"
#include "startup/welcome_core.h"
#include "study/security_core.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tamsel::ui {

namespace core = tamsel::pick_a_quiz;

namespace {

// kName is both the object name and the key under which the window registry adds, shows, hides and
// unloads this window; kSource and kLoadLabel tag the log lines this window writes.
const QString kName = QStringLiteral("pick_a_quiz");
const QString kSource = QStringLiteral("pick_a_quiz");
const QString kLoadLabel = QStringLiteral("pick_a_quiz form Load()");
// The background colour that apply_partner_looks gives the window, the tab widget and each tab
// page for the vantry partner.
const QColor kVantryOrange(235, 163, 83);

// Works on a copy, so base is left as it was; e.g. the Start button's own font comes back at 11
// points and bold.
QFont font_of(const QFont& base, qreal points, bool bold)
{
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The label keeps its default font size and gains only boldness.
QLabel* bold_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A picture file of the program folder; a null picture when it is missing
// or not a picture.
QPixmap program_picture(const QString& name)
{
    QPixmap picture;
    // The name is appended to the folder text as it stands, with no separator added between them.
    // The isFile test passes over a folder or a missing file; a file that load cannot read as a
    // picture also leaves the picture null, which callers test with isNull.
    const QString path = settings.program_folder + name;
    if (QFileInfo(path).isFile())
        picture.load(path);
    return picture;
}

// A spinner of two arrows: up or down, nothing else. Each click is handed
// on and the bar goes back to its middle so that both arrows keep working.
QScrollBar* arrow_spinner(QWidget* parent, const QString& name, const std::function<void(bool up)>& step)
{
    // The bar lives on the range 0 to 2 and rests at 1, so a click on either arrow always moves it
    // off the middle. For a vertical bar the top arrow lowers the value: a top-arrow click gives
    // 0, the bar is put back to 1 and step(true) runs; a bottom-arrow click gives 2 and
    // step(false).
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(name);
    bar->setRange(0, 2);
    bar->setValue(1);
    bar->setFixedSize(17, 34);
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [bar, step](int value) {
        // A value of 1 is the resting place, not a click, so nothing is handed on.
        if (value == 1)
            return;
        {
            // The return to the middle is made with the bar's signals blocked, so it emits no
            // valueChanged of its own; step runs only afterwards, with the bar already back at 1.
            const QSignalBlocker quiet(bar);
            bar->setValue(1);
        }
        step(value < 1);
    });
    return bar;
}

// Texts in row order; selection_of gives the matching flags, so row i of one list pairs with entry
// i of the other when the core category functions move rows.
QStringList items_of(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// One flag per row, true where the row is selected; with ExtendedSelection several rows may be
// true.
QList<bool> selection_of(const QListWidget& list)
{
    QList<bool> selected;
    for (int i = 0; i < list.count(); ++i)
        selected << list.item(i)->isSelected();
    return selected;
}

// quest.show_quest of the program's question window. It is found through
// Qt's meta-object system, so that the chooser needs nothing of that window
// but the one method.
bool show_first_question(managed_window& quest)
{
    // Qt::DirectConnection makes the call synchronous, so the first question is up before this
    // returns. invokeMethod gives false when the window has no invokable method of that name,
    // which the caller logs.
    return QMetaObject::invokeMethod(&quest, "show_quest", Qt::DirectConnection);
}

}  // namespace

// The factory captures context by reference and services by copy; the window is only made when the
// registry calls it, and context must outlive every window made this way.
void register_pick_a_quiz(app_context& context, chooser_services services)
{
    context.windows.add(kName, placement::child,
                        [&context, services] { return new pick_a_quiz(context, services); });
}

// The window is built here but left empty; the bank, saved options and partner looks come in
// form_load.
pick_a_quiz::pick_a_quiz(app_context& context, chooser_services services)
    : managed_window(context.windows), context_(context), services_(std::move(services))
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Start the QUIZ"));
    setMinimumSize(twips(9615), twips(6400));
    resize(twips(11400), twips(7800));
    set_design_position(QPoint(twips(600), twips(300)));
    // An empty upgrade site in the injected services falls back to the edition's site; a timeout
    // of zero or less leaves upgrade_check at its own default.
    if (services_.upgrade_site.isEmpty())
        services_.upgrade_site = edition_config::upgrade_site();

    upgrade_ = new core::upgrade_check(this);
    if (services_.upgrade_timeout_ms > 0)
        upgrade_->set_timeout_ms(services_.upgrade_timeout_ms);
    // upgrade_answer receives every finished fetch, whether it succeeded or not.
    connect(upgrade_, &core::upgrade_check::finished, this, &pick_a_quiz::upgrade_answer);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    // The menu bar has to exist before setMenuBar is called with it.
    build_menus();
    layout->setMenuBar(menu_bar);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1);
    // The tabs are added in a fixed order; kCategoriesTab and kSaverTab pick tabs by index later,
    // so they depend on this order.
    build_general_tab();
    build_advanced_tab();
    build_categories_tab();
    build_saver_tab();
}

pick_a_quiz::~pick_a_quiz() = default;

Qt::WindowFlags pick_a_quiz::child_window_flags() const
{
    return Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
           | Qt::WindowCloseButtonHint;
}

void pick_a_quiz::build_menus()
{
    menu_bar = new QMenuBar(this);
    // Keeps the bar inside the window rather than handing it to a platform-wide menu bar.
    menu_bar->setNativeMenuBar(false);
    QMenu* file = menu_bar->addMenu(QStringLiteral("&File"));
    mnu_file_save = file->addAction(QStringLiteral("Save Settings"), this, &pick_a_quiz::savesettings_Click);
    mnu_file_exit = file->addAction(QStringLiteral("E&xit Program"), this, &pick_a_quiz::mnu_file_exit_Click);
    QMenu* history = menu_bar->addMenu(QStringLiteral("Histor&y"));
    mnu_view_history = history->addAction(QStringLiteral("View Test Score History"), this,
                                          &pick_a_quiz::mnu_view_history_Click);
    mnu_email_history = history->addAction(QStringLiteral("Email Test Score History"), this,
                                           &pick_a_quiz::mnu_email_history_Click);
    mnu_reset_history = history->addAction(QStringLiteral("Reset User History"), this,
                                           &pick_a_quiz::mnu_reset_history_Click);
    QMenu* mode = menu_bar->addMenu(QStringLiteral("Testing M&ode"));
    mnu_simulator = mode->addAction(QStringLiteral("Simulator Mode"), this, &pick_a_quiz::mnu_simulator_Click);
    mnu_learning = mode->addAction(QStringLiteral("Learning Mode (default)"), this,
                                   &pick_a_quiz::mnu_learning_Click);
    QMenu* update = menu_bar->addMenu(QStringLiteral("&Update"));
    mnu_check_upgrade = update->addAction(QStringLiteral("Check for Upgrade"), this,
                                          &pick_a_quiz::mnu_check_upgrade_Click);
    // "Save Settings" is both an item of the File menu and an item on the bar itself; both lead to
    // savesettings_Click.
    mnu_save_settings = menu_bar->addAction(QStringLiteral("&Save Settings"));
    connect(mnu_save_settings, &QAction::triggered, this, &pick_a_quiz::savesettings_Click);
    QMenu* help = menu_bar->addMenu(QStringLiteral("&Help"));
    mnu_contents = help->addAction(QStringLiteral("&Contents"), this, &pick_a_quiz::mnu_contents_Click);
    mnu_tip = help->addAction(QStringLiteral("Show &Tip of the Day"), this, &pick_a_quiz::mnu_tip_Click);
    mnu_about = help->addAction(QStringLiteral("&About"), this, &pick_a_quiz::mnu_about_Click);
}

void pick_a_quiz::build_general_tab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("general_page"));
    SSTab1->addTab(page, QStringLiteral("General"));

    // The quiz frame.
    quiz_frame = new QGroupBox(QStringLiteral("Select a Quiz"));
    quiz_frame->setObjectName(QStringLiteral("quiz_frame"));
    // Each quiz option gets its 1-based number as its id, so checkedId answers with the option's
    // number directly (see selected_quiz); which_quiz holds the same buttons at index number minus
    // 1.
    quiz_group_ = new QButtonGroup(this);
    auto* quiz_grid = new QGridLayout(quiz_frame);
    for (int i = 1; i <= core::kQuizOptions; ++i) {
        auto* option = new QRadioButton(core::quiz_option_of(i).caption.toString(), quiz_frame);
        option->setObjectName(QStringLiteral("which_quiz_%1").arg(i));
        which_quiz << option;
        quiz_group_->addButton(option, i);
        // Only a click by the user emits clicked, so setChecked elsewhere never reaches
        // which_quiz_Click; callers that check a button in code call the handler themselves.
        connect(option, &QRadioButton::clicked, this, [this, i] { which_quiz_Click(i); });
        ui::check_before_focus_on_mnemonic(option);
    }
    // With option 1 checked from the start, selected_quiz has an answer before form_load runs.
    which_quiz[0]->setChecked(true);
    ui::key_as_option_group(quiz_group_);
    // The grid places the options at index 0 to 5 (four, the "OR" label, two more), so at least
    // six options must exist.
    for (int i = 0; i < 4; ++i)
        quiz_grid->addWidget(which_quiz[i], i, 0);
    auto* or_label = bold_label(QStringLiteral("OR"), quiz_frame);
    quiz_grid->addWidget(or_label, 4, 0);
    quiz_grid->addWidget(which_quiz[4], 5, 0);
    quiz_grid->addWidget(which_quiz[5], 6, 0);

    auto* total_row = new QHBoxLayout;
    total_row->addWidget(new QLabel(QStringLiteral("Total Questions:"), quiz_frame));
    howmany = bold_label(QString(), quiz_frame);
    howmany->setObjectName(QStringLiteral("howmany"));
    total_row->addWidget(howmany);
    total_row->addStretch();
    quiz_grid->addLayout(total_row, 0, 1);

    auto* count_row = new QHBoxLayout;
    count_row->addWidget(new QLabel(QStringLiteral("Ask"), quiz_frame));
    howmanyq = new QLineEdit(quiz_frame);
    howmanyq->setObjectName(QStringLiteral("howmanyq"));
    // At most six characters can be typed; the value is judged by core::check_count_box when the
    // box loses focus (see eventFilter).
    howmanyq->setMaxLength(6);
    howmanyq->setFixedWidth(56);
    howmanyq->setAlignment(Qt::AlignCenter);
    // This filter lets eventFilter check the count when the focus leaves the box.
    howmanyq->installEventFilter(this);
    count_row->addWidget(howmanyq);
    VScroll2 = new QScrollBar(Qt::Vertical, quiz_frame);
    VScroll2->setObjectName(QStringLiteral("VScroll2"));
    VScroll2->setFixedSize(17, 30);
    // A placeholder range until set_spinner gives the spinner its real maximum; each change
    // rewrites the count box through VScroll2_Change.
    VScroll2->setRange(0, 1);
    VScroll2->setValue(1);
    VScroll2->setAccessibleName(QStringLiteral("Change the number of questions"));
    connect(VScroll2, &QScrollBar::valueChanged, this, &pick_a_quiz::VScroll2_Change);
    count_row->addWidget(VScroll2);
    auto* questions_label = new QLabel(QStringLiteral("&Questions"), quiz_frame);
    // The "&Questions" mnemonic moves the focus to the count box.
    questions_label->setBuddy(howmanyq);
    count_row->addWidget(questions_label);
    count_row->addStretch();
    quiz_grid->addLayout(count_row, 1, 1, 2, 1);

    askwrong = new QCheckBox(QStringLiteral("Only ask qu&estions answered incorrectly last time."), quiz_frame);
    askwrong->setObjectName(QStringLiteral("askwrong"));
    quiz_grid->addWidget(askwrong, 3, 1, 2, 1);

    // Its caption is replaced by which_quiz_Click and show_choices with the caption that core
    // gives for the chosen option.
    Command1 = new QPushButton(QStringLiteral("&Start Quiz -A-"), quiz_frame);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command1->setMinimumHeight(36);
    QFont start_font = font_of(Command1->font(), 11, true);
    Command1->setFont(start_font);
    connect(Command1, &QPushButton::clicked, this, &pick_a_quiz::Command1_Click);
    quiz_grid->addWidget(Command1, 5, 1, 2, 1);
    cmdbackccna = new QPushButton(QStringLiteral("Back to Select Test"), quiz_frame);
    cmdbackccna->setObjectName(QStringLiteral("cmdbackccna"));
    // Hidden until form_load finds a two-part exam.
    cmdbackccna->hide();
    connect(cmdbackccna, &QPushButton::clicked, this, &pick_a_quiz::cmdbackccna_Click);
    quiz_grid->addWidget(cmdbackccna, 7, 1);
    quiz_grid->setColumnStretch(1, 1);
    quiz_grid->setRowStretch(8, 1);

    // The sub-exam frame at the same place.
    frmCCNASelect = new QGroupBox(QStringLiteral("Select an Exam Option"));
    frmCCNASelect->setObjectName(QStringLiteral("frmCCNASelect"));
    auto* exam_grid = new QGridLayout(frmCCNASelect);
    auto* exam_group = new QButtonGroup(this);
    for (int i = 1; i <= 3; ++i) {
        auto* option = new QRadioButton(QStringLiteral("Option %1").arg(i), frmCCNASelect);
        option->setObjectName(QStringLiteral("CCNA_Select_%1").arg(i));
        option->setToolTip(QStringLiteral("Each Quiz contains 50+ Questions"));
        CCNA_Select << option;
        exam_group->addButton(option, i);
        exam_grid->addWidget(option, i - 1, 0);
        // Each sub-exam option passes its number 1 to 3 to CCNA_Select_Click.
        connect(option, &QRadioButton::clicked, this, [this, i] { CCNA_Select_Click(static_cast<int16>(i)); });
    }
    CCNA_Select[0]->setChecked(true);
    ui::key_as_option_group(exam_group);
    auto* exam_total = new QHBoxLayout;
    exam_total->addWidget(new QLabel(QStringLiteral("Total Questions:"), frmCCNASelect));
    lblHowMany = bold_label(QString(), frmCCNASelect);
    lblHowMany->setObjectName(QStringLiteral("lblHowMany"));
    exam_total->addWidget(lblHowMany);
    exam_total->addStretch();
    exam_grid->addLayout(exam_total, 3, 0);
    cmdNextButton = new QPushButton(QStringLiteral("&Next"), frmCCNASelect);
    cmdNextButton->setObjectName(QStringLiteral("cmdNextButton"));
    cmdNextButton->setToolTip(QStringLiteral("Starts the actual quiz"));
    cmdNextButton->setDefault(true);
    connect(cmdNextButton, &QPushButton::clicked, this, &pick_a_quiz::cmdNextButton_Click);
    exam_grid->addWidget(cmdNextButton, 4, 1);
    exam_grid->setColumnStretch(0, 1);
    exam_grid->setRowStretch(5, 1);

    // The stack shows quiz_frame first; show_exam_option_frame and cmdNextButton_Click switch
    // between the two frames.
    quiz_place = new QStackedWidget;
    quiz_place->addWidget(quiz_frame);
    quiz_place->addWidget(frmCCNASelect);
    quiz_place->setCurrentWidget(quiz_frame);

    // Pictures.
    auto* pictures = new QFrame;
    pictures->setFrameShape(QFrame::StyledPanel);
    auto* picture_layout = new QVBoxLayout(pictures);
    Tamsel_P_A_Q = new QLabel(pictures);
    Tamsel_P_A_Q->setObjectName(QStringLiteral("Tamsel_P_A_Q"));
    // The maker's banner, drawn at its own size and shown smaller.
    Tamsel_P_A_Q->setFixedSize(twips(3300), twips(1410));
    Tamsel_P_A_Q->setScaledContents(true);
    Tamsel_P_A_Q->setPixmap(pictures::about_banner(QSize(twips(4800), twips(2055))));
    Tamsel_P_A_Q->setAccessibleName(QString::fromUtf16(pictures::kProgramLogoName));
    MRW_P_A_Q = new QLabel(pictures);
    MRW_P_A_Q->setObjectName(QStringLiteral("MRW_P_A_Q"));
    // Same size as the banner; it stays empty unless apply_partner_looks gives it the mrw picture.
    MRW_P_A_Q->setFixedSize(Tamsel_P_A_Q->size());
    MRW_P_A_Q->setScaledContents(true);
    MRW_P_A_Q->setAccessibleName(QString::fromUtf16(pictures::kMerrowLogoName));
    picture_layout->addWidget(Tamsel_P_A_Q);
    picture_layout->addWidget(MRW_P_A_Q);
    picture_layout->addStretch();

    // The name frame.
    auto* name_frame = new QGroupBox;
    auto* name_layout = new QHBoxLayout(name_frame);
    auto* name_label = new QLabel(QStringLiteral("Enter Your Name:"), name_frame);
    name_layout->addWidget(name_label);
    txtstudentname = new QLineEdit(QStringLiteral("STUDENT"), name_frame);
    name_label->setBuddy(txtstudentname);
    txtstudentname->setObjectName(QStringLiteral("txtstudentname"));
    txtstudentname->setToolTip(QStringLiteral("Type your name here to keep a record of your scores"));
    txtstudentname->setMaxLength(60);
    // textEdited fires only for typing, not for setText, so the name form_load puts in the box
    // does not reach program.student_name through this connection.
    connect(txtstudentname, &QLineEdit::textEdited, this, &pick_a_quiz::txtstudentname_Change);
    name_layout->addWidget(txtstudentname, 1);
    savesettings = new QPushButton(QStringLiteral("Sa&ve Settings"), name_frame);
    savesettings->setObjectName(QStringLiteral("savesettings"));
    savesettings->setToolTip(QStringLiteral("This will remember your settings for next time."));
    connect(savesettings, &QPushButton::clicked, this, &pick_a_quiz::savesettings_Click);
    name_layout->addWidget(savesettings);
    cmd_reset_user_history = new QPushButton(QStringLiteral("Reset &User History"), name_frame);
    cmd_reset_user_history->setObjectName(QStringLiteral("cmd_reset_user_history"));
    cmd_reset_user_history->setToolTip(QStringLiteral("This will clear the students history."));
    connect(cmd_reset_user_history, &QPushButton::clicked, this, &pick_a_quiz::cmd_reset_user_history_Click);
    name_layout->addWidget(cmd_reset_user_history);

    auto* grid = new QGridLayout(page);
    grid->addWidget(quiz_place, 0, 0);
    grid->addWidget(pictures, 0, 1);
    grid->addWidget(name_frame, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
}

void pick_a_quiz::build_advanced_tab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("advanced_page"));
    SSTab1->addTab(page, QStringLiteral("Advanced Options"));

    restore_defaults = new QPushButton(QStringLiteral("&Learning Mode (default)"), page);
    restore_defaults->setObjectName(QStringLiteral("restore_defaults"));
    connect(restore_defaults, &QPushButton::clicked, this, &pick_a_quiz::restore_defaults_Click);
    Command2 = new QPushButton(QStringLiteral("Simulator &Mode"), page);
    Command2->setObjectName(QStringLiteral("Command2"));
    connect(Command2, &QPushButton::clicked, this, &pick_a_quiz::Command2_Click);
    cmd_flashcards = new QPushButton(QStringLiteral("Flash Cards"), page);
    cmd_flashcards->setObjectName(QStringLiteral("cmd_flashcards"));
    connect(cmd_flashcards, &QPushButton::clicked, this, &pick_a_quiz::cmd_flashcards_Click);
    auto* presets = new QHBoxLayout;
    presets->addWidget(restore_defaults);
    presets->addWidget(Command2);
    presets->addWidget(cmd_flashcards);
    presets->addStretch();

    // Builds each option box with its design-time tick; design below is a default
    // advanced_options, so the ticks here are its defaults.
    auto check = [page](const QString& caption, const QString& name, bool ticked) {
        auto* box = new QCheckBox(caption, page);
        box->setObjectName(name);
        box->setChecked(ticked);
        return box;
    };
    const core::advanced_options design;

    auto* left = new QVBoxLayout;
    left->addWidget(bold_label(QStringLiteral("Timer Options:"), page));
    timeron = check(QStringLiteral("&Timed Quiz"), QStringLiteral("timeron"), design.timed_quiz);
    connect(timeron, &QCheckBox::clicked, this, &pick_a_quiz::timeron_Click);
    auto* minutes_row = new QHBoxLayout;
    minutes_row->addWidget(timeron);
    timeamount = new QLineEdit(design.minutes_text, page);
    timeamount->setObjectName(QStringLiteral("timeamount"));
    timeamount->setFixedWidth(48);
    timeamount->setMaxLength(6);
    timeamount->setAlignment(Qt::AlignCenter);
    timeamount->setAccessibleName(QStringLiteral("Time limit in minutes"));
    // textChanged also fires for setText, so VScroll1_Change and show_options reach
    // timeamount_Change as typing does.
    connect(timeamount, &QLineEdit::textChanged, this, &pick_a_quiz::timeamount_Change);
    minutes_row->addWidget(timeamount);
    VScroll1 = new QScrollBar(Qt::Vertical, page);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setFixedSize(17, 30);
    VScroll1->setRange(0, 199);
    // The start position is set before the connection is made, so it writes no minutes into the
    // box; the box keeps design.minutes_text until the bar is moved.
    VScroll1->setValue(170);
    VScroll1->setAccessibleName(QStringLiteral("Change the time limit"));
    connect(VScroll1, &QScrollBar::valueChanged, this, &pick_a_quiz::VScroll1_Change);
    minutes_row->addWidget(VScroll1);
    lbl_minutes = new QLabel(QStringLiteral("min."), page);
    lbl_minutes->setObjectName(QStringLiteral("lbl_minutes"));
    minutes_row->addWidget(lbl_minutes);
    minutes_row->addStretch();
    left->addLayout(minutes_row);
    left->addSpacing(8);
    left->addWidget(bold_label(QStringLiteral("Other Options"), page));
    scoregraph = check(QStringLiteral("L&ive Scoring"), QStringLiteral("scoregraph"), design.live_scoring);
    backb = check(QStringLiteral("Bac&k Button"), QStringLiteral("backb"), design.back_button);
    showhowmanyanswers = check(QStringLiteral("Show &# of Answers"), QStringLiteral("showhowmanyanswers"),
                               design.show_answer_count);
    chkEmbed = check(QStringLiteral("&Embed Media Player for Online Tutor Files"), QStringLiteral("chkEmbed"),
                     design.embed_media_player);
    chkCatNames = check(QStringLiteral("Show &Category Names"), QStringLiteral("chkCatNames"),
                        design.show_category_names);
    for (QCheckBox* box : {scoregraph, backb, showhowmanyanswers, chkEmbed, chkCatNames})
        left->addWidget(box);
    left->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(bold_label(QStringLiteral("Show Correct Answers When I'm"), page));
    answer_when_wrong = check(QStringLiteral("&Wrong"), QStringLiteral("answer_when_wrong"), design.answer_when_wrong);
    answer_when_right = check(QStringLiteral("&Right"), QStringLiteral("answer_when_right"), design.answer_when_right);
    // A box whose caption says little alone ("Wrong", "Yes") is named for a
    // screen reader with the heading above it before its caption; the
    // caption on screen stays.
    auto name_under = [](const QString& heading, QCheckBox* box) {
        box->setAccessibleName(heading + QStringLiteral(": ") + QString(box->text()).remove(u'&'));
    };
    name_under(QStringLiteral("Show Correct Answers When I'm"), answer_when_wrong);
    name_under(QStringLiteral("Show Correct Answers When I'm"), answer_when_right);
    right->addWidget(answer_when_wrong);
    right->addWidget(answer_when_right);
    right->addSpacing(8);
    right->addWidget(bold_label(QStringLiteral("Randomization Options"), page));
    random_questions = check(QStringLiteral("Q&uestions"), QStringLiteral("random_questions"), design.random_questions);
    random_answers = check(QStringLiteral("A&nswers"), QStringLiteral("random_answers"), design.random_answers);
    name_under(QStringLiteral("Randomization Options"), random_questions);
    name_under(QStringLiteral("Randomization Options"), random_answers);
    right->addWidget(random_questions);
    right->addWidget(random_answers);
    right->addSpacing(8);
    right->addWidget(bold_label(QStringLiteral("Use Radio Buttons for Single Answer Questions"), page));
    chkRadio = check(QStringLiteral("Yes"), QStringLiteral("chkRadio"), design.radio_buttons);
    name_under(QStringLiteral("Use Radio Buttons for Single Answer Questions"), chkRadio);
    // clicked fires only for the user's click, so setChecked in form_load and show_options does
    // not run chkRadio_Click.
    connect(chkRadio, &QCheckBox::clicked, this, &pick_a_quiz::chkRadio_Click);
    right->addWidget(chkRadio);
    right->addStretch();
    cmdSaveSet = new QPushButton(QStringLiteral("Sa&ve Settings"), page);
    cmdSaveSet->setObjectName(QStringLiteral("cmdSaveSet"));
    connect(cmdSaveSet, &QPushButton::clicked, this, &pick_a_quiz::cmdSaveSet_Click);
    right->addWidget(cmdSaveSet, 0, Qt::AlignRight);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(16);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(presets);
    layout->addSpacing(8);
    layout->addLayout(columns, 1);
    // Hides the minutes box, its label and its spinner when the default is untimed; it needs all
    // three built, so it comes last.
    timeron_Click();
}

void pick_a_quiz::build_categories_tab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("categories_page"));
    SSTab1->addTab(page, QStringLiteral("Select Categories"));

    auto list = [page](const QString& name) {
        auto* l = new QListWidget(page);
        l->setObjectName(name);
        // Several categories can be picked at once with Shift or Ctrl; sorting stays off so the
        // rows keep the order the core lists give.
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setSortingEnabled(false);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return l;
    };
    lst_cats_to_ask = list(QStringLiteral("lst_cats_to_ask"));
    lst_cats_not_to_ask = list(QStringLiteral("lst_cats_not_to_ask"));
    lst_cats_to_ask->setAccessibleName(QStringLiteral("Categories to Ask"));
    lst_cats_not_to_ask->setAccessibleName(QStringLiteral("Categories NOT to Ask"));
    // A double click selects the row it hits, so the row moves to the other list: from "to ask" to
    // "not to ask" here, back again below.
    connect(lst_cats_to_ask, &QListWidget::itemDoubleClicked, this, [this] { cmd_remove_cat_Click(); });
    connect(lst_cats_not_to_ask, &QListWidget::itemDoubleClicked, this, [this] { cmd_add_cat_Click(); });

    auto button = [page](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(name);
        b->setFixedWidth(44);
        return b;
    };
    // ">" moves the selected categories out of the list to ask, "<" moves them back; the doubled
    // buttons move every row.
    cmd_remove_cat = button(QStringLiteral(">"), QStringLiteral("cmd_remove_cat"));
    cmd_remove_all_cat = button(QStringLiteral(">>"), QStringLiteral("cmd_remove_all_cat"));
    cmd_add_cat = button(QStringLiteral("<"), QStringLiteral("cmd_add_cat"));
    cmd_add_all_cat = button(QStringLiteral("<<"), QStringLiteral("cmd_add_all_cat"));
    connect(cmd_remove_cat, &QPushButton::clicked, this, &pick_a_quiz::cmd_remove_cat_Click);
    connect(cmd_remove_all_cat, &QPushButton::clicked, this, &pick_a_quiz::cmd_remove_all_cat_Click);
    connect(cmd_add_cat, &QPushButton::clicked, this, &pick_a_quiz::cmd_add_cat_Click);
    connect(cmd_add_all_cat, &QPushButton::clicked, this, &pick_a_quiz::cmd_add_all_cat_Click);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmd_remove_cat, cmd_remove_all_cat, cmd_add_cat, cmd_add_all_cat})
        buttons->addWidget(b);
    buttons->addStretch();

    cmd_start_cat_quiz =
        new QPushButton(QStringLiteral("Start Quiz, Asking Only Questions in Selected Categories"), page);
    cmd_start_cat_quiz->setObjectName(QStringLiteral("cmd_start_cat_quiz"));
    // The button's own font size, made bold.
    cmd_start_cat_quiz->setFont(font_of(cmd_start_cat_quiz->font(), cmd_start_cat_quiz->font().pointSizeF(), true));
    connect(cmd_start_cat_quiz, &QPushButton::clicked, this, &pick_a_quiz::cmd_start_cat_quiz_Click);

    auto* grid = new QGridLayout(page);
    grid->addWidget(bold_label(QStringLiteral("Categories to Ask:"), page), 0, 0);
    grid->addWidget(bold_label(QStringLiteral("Categories NOT to Ask:"), page), 0, 2);
    grid->addWidget(lst_cats_to_ask, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(lst_cats_not_to_ask, 1, 2);
    grid->addWidget(cmd_start_cat_quiz, 2, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Note:  Questions will be asked from all quizzes."), page), 3, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

void pick_a_quiz::build_saver_tab()
{
    Frame13 = new QWidget;
    Frame13->setObjectName(QStringLiteral("Frame13"));
    SSTab1->addTab(Frame13, QStringLiteral("Tamsel Study Saver"));

    Label12 = new QLabel(QStringLiteral("Make This Test Your Screensaver"), Frame13);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setFont(font_of(Label12->font(), 24, true));
    Label12->setAlignment(Qt::AlignCenter);
    Label12->setCursor(Qt::PointingHandCursor);
    // Label12 acts as a button: eventFilter turns a mouse release on it into Label12_Click.
    Label12->installEventFilter(this);
    auto* Line1 = new QFrame(Frame13);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    cmdSet = new QPushButton(QStringLiteral(" Set as &DEFAULT Screen Saver "), Frame13);
    cmdSet->setObjectName(QStringLiteral("cmdSet"));
    cmdSet->setFont(font_of(cmdSet->font(), 8.25, true));
    connect(cmdSet, &QPushButton::clicked, this, &pick_a_quiz::cmdSet_Click);

    Frame1 = new QGroupBox(QString(), Frame13);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* Label14 = new QLabel(QStringLiteral("Configure Your Tamsel Study Saver"), Frame1);
    Label14->setFont(font_of(Label14->font(), 13.5, true));
    Label14->setAlignment(Qt::AlignCenter);
    chkRandom = new QCheckBox(QStringLiteral("Randomize Questions"), Frame1);
    chkRandom->setObjectName(QStringLiteral("chkRandom"));
    chkRandom->setFont(font_of(chkRandom->font(), 12, false));

    // Builds one delay row and stores its spinner and number label into the member pointers passed
    // by reference; step is the member function each arrow click calls. The accessible name
    // capitalises the first letter of the caption, e.g. "seconds before displaying answers"
    // becomes "Seconds before displaying answers".
    auto delay_row = [this](QScrollBar*& spinner, QLabel*& shown, const QString& spinner_name,
                            const QString& label_name, const QString& caption, void (pick_a_quiz::*step)(bool)) {
        auto* row = new QHBoxLayout;
        spinner = arrow_spinner(Frame1, spinner_name, [this, step](bool up) { (this->*step)(up); });
        spinner->setAccessibleName(caption.left(1).toUpper() + caption.mid(1));
        shown = new QLabel(Frame1);
        shown->setObjectName(label_name);
        shown->setFrameShape(QFrame::Box);
        shown->setAlignment(Qt::AlignCenter);
        shown->setFixedSize(40, 26);
        row->addWidget(spinner);
        row->addWidget(shown);
        row->addWidget(new QLabel(caption, Frame1));
        row->addStretch();
        return row;
    };
    QHBoxLayout* answers_row = delay_row(VScroll4, lbldisplayans, QStringLiteral("VScroll4"),
                                         QStringLiteral("lbldisplayans"),
                                         QStringLiteral("seconds before displaying answers"), &pick_a_quiz::VScroll4_Change);
    QHBoxLayout* marks_row = delay_row(VScroll3, lbldisplaycorr, QStringLiteral("VScroll3"),
                                       QStringLiteral("lbldisplaycorr"),
                                       QStringLiteral("seconds before displaying correct answer(s)"),
                                       &pick_a_quiz::VScroll3_Change);
    // The same starting delays that form_load sets into answer_seconds and correct_seconds.
    lbldisplayans->setText(QStringLiteral("3"));
    lbldisplaycorr->setText(QStringLiteral("6"));

    auto* Frame17 = new QGroupBox(QStringLiteral("Click Here to Save Your Configuration"), Frame1);
    auto* frame17_layout = new QHBoxLayout(Frame17);
    cmdok = new QPushButton(QStringLiteral("Save Configuration"), Frame17);
    cmdok->setObjectName(QStringLiteral("cmdok"));
    cmdok->setFont(font_of(cmdok->font(), 8.25, true));
    connect(cmdok, &QPushButton::clicked, this, &pick_a_quiz::cmdok_Click);
    frame17_layout->addWidget(cmdok);

    auto* frame1_layout = new QVBoxLayout(Frame1);
    frame1_layout->addWidget(Label14);
    frame1_layout->addWidget(chkRandom);
    frame1_layout->addLayout(answers_row);
    frame1_layout->addLayout(marks_row);
    frame1_layout->addWidget(Frame17, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(Frame13);
    layout->addWidget(Label12);
    layout->addWidget(Line1);
    layout->addWidget(cmdSet, 0, Qt::AlignHCenter);
    layout->addWidget(Frame1);
    layout->addStretch();
}

// ---------------------------------------------------------------- Load

void pick_a_quiz::log_step(const QString& procedure, const step_error& error)
{
    // Every log line of this window carries kSource; procedure names the handler that logged.
    context_.log.append(procedure, kSource, error);
}

void pick_a_quiz::form_load()
{
    // 1. The study-saver spinners.
    answer_seconds = 3;
    correct_seconds = 6;
    lbldisplayans->setText(QString::number(answer_seconds));
    lbldisplaycorr->setText(QString::number(correct_seconds));
    chkRandom->setChecked(false);
    // 2. An OEM's edition picture.
    const QPixmap oem = program_picture(QStringLiteral("oemsplash.gif"));
    if (!oem.isNull())
        Tamsel_P_A_Q->setPixmap(oem);
    // 3. The bank, loaded again from scratch.
    quiz_run.quiz_stride = 4;
    // A bank that is not loaded logs not_a_test with the test id, and a bank error is logged as
    // well; both lines can appear for one Load, and the Load goes on either way.
    const aaa_kv::selection_result selected = services_.select_bank(context_.command_line);
    if (selected.outcome != aaa_kv::selection::loaded)
        log_step(kLoadLabel, step_error::of(error_code::not_a_test, selected.test_id));
    if (selected.bank_error)
        log_step(kLoadLabel, *selected.bank_error);
    // The total on the General tab is the bank's question count as it stands after the selection.
    questions_available = question_count;
    // 4. Tutor clips.
    for (int i = 1; i <= question_count && i <= kMaxQuestions; ++i) {
        if (!question_table[i].tutor_video.isEmpty()) {
            settings.has_tutor_videos = -1;
            break;
        }
    }
    // 5. The sub-exam frame of a two-part test, or the count spinner.
    if (Module1::is_two_part_exam()) {
        set_exam_option_captions();
        show_exam_option_frame();
        CCNA_Select[0]->setChecked(true);
        CCNA_Select_Click(1);
        cmdbackccna->show();
    } else {
        // Spinner maximum questions_to_ask, position 1.
        set_spinner(VScroll2, quiz_run.questions_to_ask, 1);
    }
    // 6. Menus.
    mnu_email_history->setVisible(false);
    if (oem_info.oem_code == u"vantry")
        mnu_tip->setVisible(false);
    // 7. A bank without categories.
    if (category_table.has_categories == 0) {
        SSTab1->setTabVisible(kCategoriesTab, false);
        chkCatNames->hide();
    }
    // 8. The run-time fields of every entry.
    for (int i = 1; i <= kMaxQuestions; ++i) {
        question_record& entry = question_table[i];
        entry.typed_answer.clear();
        entry.answer_order_fixed = 0;
        entry.answer_state = kStateReset;
        entry.selections.fill(0);
    }
    // 9. A fresh random source for this load.
    random_ = services_.random ? services_.random : core::clock_seeded_random();
    // 10. The saved options and the user name.
    const core::saved_options saved = core::read_saved_options(context_.store, current_options());
    txtstudentname->setText(saved.student_name);
    chkRadio->setChecked(saved.options.radio_buttons);
    // 11. Count box and total.
    howmanyq->setText(QString::number(quiz_run.questions_to_ask));
    howmany->setText(QString::number(questions_available));
    // 12. - 13. The saved check boxes and minutes.
    if (saved.saved) {
        show_options(saved.options);
        chkEmbed->setVisible(settings.has_tutor_videos == -1);
    }
    // Brings the minutes controls in line with the timed box whatever branch ran above.
    timeron_Click();
    // 14.
    Frame1->setTitle(QString::fromUtf16(core::kSaverFrameCaption));
    // 15. A retake starts at once, behind which the rest of the Load runs.
    core::chooser_choices choices = current_choices();
    core::start_services start = start_services();
    const auto retake = core::retake_on_load(choices, start);
    if (retake) {
        show_choices(choices);
        carry_out(*retake);
        if (is_unloaded())
            return;
    }
    // 16. - 17.
    apply_partner_looks();
    // The vantry partner passes 0, which skips the stored start-up choice so a tip is read at each
    // Load (its Tip menu item is hidden in step 6); every other partner passes -1 and the stored
    // choice decides.
    TipOfTheDay(oem_info.oem_code == u"vantry" ? 0 : -1);
    // The tip's message or window can give the event loop a turn, during which the window may have
    // been unloaded.
    if (is_unloaded())
        return;
    // The keyboard starts on Start: the window takes this focus along when
    // it is shown. After a retake the question window in front keeps it.
    if (!retake)
        Command1->setFocus();
    Module1::prepare_form(this);
}

void pick_a_quiz::apply_partner_looks()
{
    // Only a found partner (flag -1) changes anything; the edition looks stay otherwise.
    if (oem_info.partner_found != -1)
        return;
    if (oem_info.oem_code == u"mrw") {
        // The mrw picture fills the second label when present; the banner is hidden even when the
        // picture is missing.
        const QPixmap picture = program_picture(QStringLiteral("merrowpick.jpg"));
        if (!picture.isNull())
            MRW_P_A_Q->setPixmap(picture);
        Tamsel_P_A_Q->hide();
        SSTab1->setTabText(kSaverTab, QStringLiteral("Merrow Study Saver"));
    } else if (oem_info.oem_code == u"vantry") {
        const QPixmap picture = program_picture(QStringLiteral("vantryoptions.jpg"));
        if (!picture.isNull()) {
            Tamsel_P_A_Q->setPixmap(picture);
            Tamsel_P_A_Q->setAccessibleName(QString::fromUtf16(pictures::kVantryLogoName));
        }
        SSTab1->setTabText(kSaverTab, QStringLiteral("Vantry Study Saver"));
        // setAutoFillBackground is what makes a widget paint its palette's Window colour; without
        // it the orange would not show behind the child widgets.
        for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(SSTab1)}) {
            QPalette colors = w->palette();
            colors.setColor(QPalette::Window, kVantryOrange);
            w->setPalette(colors);
            w->setAutoFillBackground(true);
        }
        // Each tab page gets the colour too, since a page paints its own background over the tab
        // widget's.
        for (int i = 0; i < SSTab1->count(); ++i) {
            QWidget* page = SSTab1->widget(i);
            QPalette colors = page->palette();
            colors.setColor(QPalette::Window, kVantryOrange);
            page->setPalette(colors);
            page->setAutoFillBackground(true);
        }
    }
}

void pick_a_quiz::form_activate()
{
    if (is_unloaded())
        return;
    // For these three test ids the "only wrong answers" box is hidden at each activation.
    const QString& id = test_header.test_id;
    if (id == u"50011" || id == u"50012" || id == u"50013")
        askwrong->hide();
    // Every activation of a one-part exam refills both lists from core::fill_all_categories,
    // replacing what they held; a two-part exam keeps the lists CCNA_Select_Click gave.
    if (!Module1::is_two_part_exam()) {
        const core::category_lists lists = core::fill_all_categories();
        set_lists(lists.to_ask, lists.not_to_ask);
    }
    // The focus goes to Start only when it can be seen, so a hidden button never holds it.
    if (Command1->isVisible())
        Command1->setFocus();
    // The list widths follow the texts just put in.
    fit_lists();
}

void pick_a_quiz::showEvent(QShowEvent* event)
{
    managed_window::showEvent(event);
    // A retake started during the Load: the question window owns the run,
    // so the chooser goes out of sight again once its opener has shown it.
    if (hide_when_shown_) {
        // The flag is cleared first, so only the first show after a retake hides the window again.
        hide_when_shown_ = false;
        QPointer<pick_a_quiz> self(this);
        // The hide waits for the next turn of the event loop, after the opener has finished
        // showing the window; the guard drops it when the window is gone, unloaded or the program
        // is ending.
        QTimer::singleShot(0, this, [this, self] {
            if (self && !is_unloaded() && !context_.windows.ending())
                context_.windows.hide(kName);
        });
    }
}

bool pick_a_quiz::form_query_unload(unload_mode mode)
{
    // Only the close box asks; other ways of unloading go ahead without a question.
    if (mode != unload_mode::close_box)
        return true;
    if (context_.prompts.message(QString::fromUtf16(core::kExitQuestion), buttons::yes_no) != answer::yes)
        return false;
    // -1 marks the exit as asked for; form_unload reads it to end the program.
    settings.exit_requested = -1;
    return true;
}

void pick_a_quiz::form_unload()
{
    // The tip window is closed with its owner.
    if (tip_)
        tip_->close();
    context_.windows.unload(QStringLiteral("Welcome"));
    // Only an exit confirmed by the close box question ends the program from here.
    if (settings.exit_requested == -1)
        Module1::exit_program(context_);
}

// ---------------------------------------------------------------- the quiz

int pick_a_quiz::selected_quiz() const
{
    // checkedId is -1 when no option is checked; that and any id outside 1 to kQuizOptions fall
    // back to option 1.
    const int id = quiz_group_->checkedId();
    return id >= 1 && id <= core::kQuizOptions ? id : 1;
}

core::chooser_choices pick_a_quiz::current_choices() const
{
    // A snapshot of every widget a start reads, so the core works on plain values and never on
    // widgets.
    const core::advanced_options o = current_options();
    core::chooser_choices c;
    c.which_quiz = selected_quiz();
    c.count_text = howmanyq->text();
    c.timed_quiz = o.timed_quiz;
    c.minutes_text = o.minutes_text;
    c.student_name = txtstudentname->text();
    c.ask_wrong = askwrong->isChecked();
    c.answer_when_right = o.answer_when_right;
    c.answer_when_wrong = o.answer_when_wrong;
    c.random_questions = o.random_questions;
    c.random_answers = o.random_answers;
    c.show_answer_count = o.show_answer_count;
    c.embed_media_player = o.embed_media_player;
    c.show_category_names = o.show_category_names;
    c.back_button = o.back_button;
    c.live_scoring = o.live_scoring;
    return c;
}

void pick_a_quiz::show_choices(const core::chooser_choices& c)
{
    // The choice is bounded into the options' range before it indexes which_quiz.
    const int option = core::bounded_option(c.which_quiz);
    // setChecked emits no click, so the caption and spinner of the new option are worked out here
    // as which_quiz_Click would; the count text comes from the choices, not from that state.
    if (option != selected_quiz()) {
        which_quiz[option - 1]->setChecked(true);
        const core::count_box_state state =
            core::which_quiz_click(option, quiz_run.questions_to_ask, questions_available);
        Command1->setText(state.start_caption);
        set_spinner(VScroll2, state.spinner_maximum, state.spinner_position);
    }
    howmanyq->setText(c.count_text);
    askwrong->setChecked(c.ask_wrong);
    howmany->setText(QString::number(questions_available));
}

core::start_services pick_a_quiz::start_services()
{
    // Before form_load has made random_, each call gets a fresh clock-seeded source.
    return core::start_services{context_.store, context_.log, random_ ? random_ : core::clock_seeded_random(),
                                services_.clock, services_.banks};
}

void pick_a_quiz::carry_out(const core::start_outcome& outcome)
{
    QPointer<pick_a_quiz> self(this);
    // Each notice is a modal message; while it is open the event loop runs, and the window may be
    // deleted or unloaded or the program may be ending, so the rest is dropped then.
    for (const QString& notice : outcome.notices) {
        context_.prompts.message(notice, buttons::ok);
        if (!self || is_unloaded() || context_.windows.ending())
            return;
    }
    switch (outcome.action) {
    case core::start_action::refused:
        context_.prompts.message(outcome.message, buttons::ok);
        return;
    case core::start_action::no_wrong_questions:
        // The question window is shown and stays without a question.
        if (!context_.windows.show(QStringLiteral("quest")) && !context_.windows.ending())
            log_step(QStringLiteral("start_the_quiz_from_command1()"),
                     step_error::of(error_code::window_missing, QStringLiteral("quest")));
        context_.prompts.message(outcome.message, buttons::ok);
        return;
    case core::start_action::show_first_question:
        run_in_question_window();
        return;
    }
}

void pick_a_quiz::run_in_question_window()
{
    // The one place where a started run is handed to the question window:
    // its Load runs when it is shown, then quest.show_quest puts up the
    // first position.
    ui::window_registry& windows = context_.windows;
    const QString label = QStringLiteral("start_the_quiz_from_command1()");
    QPointer<pick_a_quiz> self(this);
    // Showing runs the question window's Load, during which this window may be deleted or the
    // program may start to end.
    managed_window* quest = windows.show(QStringLiteral("quest"));
    if (!self || windows.ending())
        return;
    if (!quest) {
        log_step(label, step_error::of(error_code::window_missing, QStringLiteral("quest")));
        return;
    }
    // Paints the question window before the first question is put up.
    quest->repaint();
    // Injected services may supply their own show_quest; otherwise the meta-object call of
    // show_first_question is used.
    const bool shown = services_.show_quest ? services_.show_quest(*quest) : show_first_question(*quest);
    if (!shown)
        log_step(label, step_error::of(error_code::window_missing, QStringLiteral("quest.show_quest")));
    // The run may already be over (a run of no position ends at once and
    // unloads the chooser with the question window).
    if (!self || is_unloaded() || windows.ending())
        return;
    // Drops the busy or other cursor set on the chooser.
    unsetCursor();
    // While the chooser is itself still loading (a retake started by form_load), hiding now would
    // be undone when its opener shows it, so showEvent hides it afterwards instead.
    if (windows.is_loading(kName))
        hide_when_shown_ = true;
    else
        windows.hide(kName);
}

void pick_a_quiz::start_the_quiz_from_command1()
{
    // The core may change the choices; they are written back to the widgets before the outcome is
    // carried out, so the widgets show what the start used even when it is refused.
    core::chooser_choices choices = current_choices();
    core::start_services start = start_services();
    const core::start_outcome outcome = core::start_the_quiz_from_command1(choices, start);
    show_choices(choices);
    carry_out(outcome);
}

void pick_a_quiz::Command1_Click()
{
    core::chooser_choices choices = current_choices();
    core::start_services start = start_services();
    // Same steps as start_the_quiz_from_command1, with core::command1_click deciding the outcome.
    const core::start_outcome outcome = core::command1_click(choices, start);
    show_choices(choices);
    carry_out(outcome);
}

void pick_a_quiz::cmd_start_cat_quiz_Click()
{
    core::chooser_choices choices = current_choices();
    core::start_services start = start_services();
    // The categories to ask are passed as the list's texts in row order.
    const core::start_outcome outcome =
        core::cmd_start_cat_quiz_click(choices, items_of(*lst_cats_to_ask), start);
    show_choices(choices);
    carry_out(outcome);
}

void pick_a_quiz::set_final_exam_caption()
{
    // Stays until which_quiz_Click or show_choices puts the option's caption back.
    Command1->setText(QStringLiteral("Final Exam"));
}

void pick_a_quiz::load_and_show_form()
{
    // Names no window in this edition: nothing is loaded or shown.
}

void pick_a_quiz::set_spinner(QScrollBar* spinner, int maximum, int position)
{
    {
        // The range is changed with signals blocked: a smaller range would pull the value inside
        // and emit valueChanged, rewriting the count box through VScroll2_Change.
        const QSignalBlocker quiet(spinner);
        // The maximum is at least 1; e.g. a maximum of 0 with position 1 gives the range 0 to 1 at
        // value 1.
        spinner->setRange(0, std::max(maximum, 1));
    }
    // This setValue emits normally, so a changed position rewrites the count box through
    // VScroll2_Change.
    spinner->setValue(position);
}

void pick_a_quiz::which_quiz_Click(int index)
{
    // The core works out the start caption, count text and spinner of the option from the run's
    // count and the questions available.
    const core::count_box_state state = core::which_quiz_click(index, quiz_run.questions_to_ask, questions_available);
    Command1->setText(state.start_caption);
    howmanyq->setText(state.count_text);
    set_spinner(VScroll2, state.spinner_maximum, state.spinner_position);
}

void pick_a_quiz::VScroll2_Change(int position)
{
    // The core returns the new count text from the old text, the new position and the spinner's
    // last position.
    howmanyq->setText(core::count_spinner_change(howmanyq->text(), static_cast<int16>(position),
                                                 core::count_spinner_last_position, selected_quiz(),
                                                 quiz_run.questions_to_ask, questions_available));
}

void pick_a_quiz::howmanyq_Validate(bool& cancel)
{
    const core::count_check check =
        core::check_count_box(howmanyq->text(), static_cast<int16>(VScroll2->maximum()), selected_quiz(),
                              quiz_run.questions_to_ask, core::count_spinner_last_position);
    // The box always takes the core's text, corrected or not.
    howmanyq->setText(check.count_text);
    if (check.accepted) {
        // An accepted count moves the spinner to match; a change of position fires
        // VScroll2_Change.
        VScroll2->setValue(check.spinner_position);
        cancel = false;
        return;
    }
    // A rejected count keeps the focus in the box (see eventFilter) and the user is told why.
    cancel = true;
    context_.prompts.message(check.message, buttons::ok);
}

bool pick_a_quiz::eventFilter(QObject* watched, QEvent* event)
{
    // validating_ stops this check from running again inside itself: the message of a rejected
    // count takes the focus out of the box, which would send a second FocusOut here.
    if (watched == howmanyq && event->type() == QEvent::FocusOut && !validating_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window (another window, a menu) is no move to another
        // control: the box is checked when the focus moves inside the chooser.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            validating_ = true;
            bool cancel = false;
            howmanyq_Validate(cancel);
            // A rejected count sends the focus back to the box, so the user cannot leave it with a
            // bad number.
            if (cancel)
                howmanyq->setFocus();
            validating_ = false;
        }
    }
    if (watched == Label12 && event->type() == QEvent::MouseButtonRelease) {
        // The click on the label is consumed, so the label sees no release of its own.
        Label12_Click();
        return true;
    }
    return managed_window::eventFilter(watched, event);
}

// ---------------------------------------------------------------- options

core::advanced_options pick_a_quiz::current_options() const
{
    // The options as the widgets show them, read by current_choices and savesettings_Click, and
    // taken as the start for the presets.
    core::advanced_options o;
    o.timed_quiz = timeron->isChecked();
    o.minutes_text = timeamount->text();
    o.live_scoring = scoregraph->isChecked();
    o.back_button = backb->isChecked();
    o.show_answer_count = showhowmanyanswers->isChecked();
    o.embed_media_player = chkEmbed->isChecked();
    o.show_category_names = chkCatNames->isChecked();
    o.answer_when_wrong = answer_when_wrong->isChecked();
    o.answer_when_right = answer_when_right->isChecked();
    o.random_questions = random_questions->isChecked();
    o.random_answers = random_answers->isChecked();
    o.radio_buttons = chkRadio->isChecked();
    return o;
}

void pick_a_quiz::show_options(const core::advanced_options& o)
{
    // The minutes text is set before the timed box, and timeron_Click runs at the end, since
    // setChecked emits no click.
    timeamount->setText(o.minutes_text);
    timeron->setChecked(o.timed_quiz);
    scoregraph->setChecked(o.live_scoring);
    backb->setChecked(o.back_button);
    showhowmanyanswers->setChecked(o.show_answer_count);
    chkEmbed->setChecked(o.embed_media_player);
    chkCatNames->setChecked(o.show_category_names);
    answer_when_wrong->setChecked(o.answer_when_wrong);
    answer_when_right->setChecked(o.answer_when_right);
    random_questions->setChecked(o.random_questions);
    random_answers->setChecked(o.random_answers);
    chkRadio->setChecked(o.radio_buttons);
    timeron_Click();
}

void pick_a_quiz::timeron_Click()
{
    const bool shown = timeron->isChecked();
    timeamount->setVisible(shown);
    lbl_minutes->setVisible(shown);
    VScroll1->setVisible(shown);
}

void pick_a_quiz::VScroll1_Change(int position)
{
    // The core turns the spinner position into minutes; the text change also reaches
    // timeamount_Change.
    timeamount->setText(QString::number(core::minutes_of_position(position)));
}

void pick_a_quiz::chkRadio_Click()
{
    // -1 when the radio box is ticked, 0 when not.
    quiz_run.radio_for_single = chkRadio->isChecked() ? -1 : 0;
}

void pick_a_quiz::txtstudentname_Change()
{
    // The global name follows each edit of the box, as typed.
    program.student_name = txtstudentname->text();
}

void pick_a_quiz::savesettings_Click()
{
    const core::save_outcome saved = core::save_settings(context_.store, current_options());
    // Each setting the store did not take is logged under its key; the "saved" message follows
    // whether any failed or not.
    for (const QString& key : saved.not_written)
        log_step(QStringLiteral("savesettings_Click()"), step_error::of(error_code::bad_value, key));
    context_.prompts.message(QString::fromUtf16(core::kSavedMessage), buttons::ok);
}

void pick_a_quiz::restore_defaults_Click()
{
    // The preset is laid over the current options, so whatever apply_preset leaves alone stays as
    // shown.
    core::advanced_options o = current_options();
    core::apply_preset(o, core::preset::learning);
    show_options(o);
    const core::message_text message = core::preset_message(core::preset::learning);
    context_.prompts.message(message.text, buttons::ok, message.title);
}

void pick_a_quiz::Command2_Click()
{
    // As restore_defaults_Click, with the simulator preset.
    core::advanced_options o = current_options();
    core::apply_preset(o, core::preset::simulator);
    show_options(o);
    const core::message_text message = core::preset_message(core::preset::simulator);
    context_.prompts.message(message.text, buttons::ok, message.title);
}

// ---------------------------------------------------------------- history

QString pick_a_quiz::shown_student_name() const
{
    // The user reads the name as typed; an empty box stands for the name the
    // files are kept under.
    const QString typed = txtstudentname->text().trimmed();
    // An empty or blank box shows clean_student_name of the empty text, the name the files of that
    // user are kept under.
    return typed.isEmpty() ? user_files::clean_student_name(typed) : typed;
}

void pick_a_quiz::cmd_reset_user_history_Click()
{
    // The files are named after the name as a start cleans it, through the
    // one file-name function, so that the reset deletes exactly this user's
    // files and no typed name can reach a path.
    const QString name = user_files::clean_student_name(txtstudentname->text());
    const QString shown = shown_student_name();
    if (context_.prompts.message(core::clear_history_question(shown), buttons::yes_no,
                                 QString::fromUtf16(core::kClearHistoryTitle))
        != answer::yes) {
        context_.prompts.message(QString::fromUtf16(core::kHistoryNotCleared), buttons::ok);
        return;
    }
    // Only the user's own regular files are deleted: a link or pipe at such
    // a name is kept aside (logged), a link's target never touched.
    bool cleared = true;
    for (const QString& file : {user_files::results_file_name(test_header.test_id, name),
                                user_files::history_file_name(test_header.test_id, name)}) {
        const file_writes::outcome removed = file_writes::remove_file(file);
        for (const step_error& entry : removed.log_entries())
            log_step(QStringLiteral("cmd_reset_user_history_Click()"), entry);
        cleared = cleared && removed.ok();
    }
    // The cleaned name becomes the program's user before the results file is read again, so the
    // in-memory results follow the removal; a failed read is logged.
    program.student_name = name;
    if (const step_result failed = core::read_results_file())
        log_step(QStringLiteral("cmd_reset_user_history_Click()"), *failed);
    if (cleared)
        context_.prompts.message(core::history_cleared_message(shown), buttons::ok);
    else
        context_.prompts.message(QStringLiteral("The history of user %1 could not be cleared.").arg(shown),
                                 buttons::ok);
}

void pick_a_quiz::mnu_view_history_Click()
{
    // The report file is named from the cleaned name, while the "no history" message shows the
    // name as the user reads it.
    const QString name = user_files::clean_student_name(txtstudentname->text());
    const QString report = user_files::history_file_name(test_header.test_id, name);
    Module1::view_history_report(context_, this, report, QStringLiteral("mnu_view_history_Click()"), kSource,
                                 {core::no_history_message(shown_student_name()), {}});
}

void pick_a_quiz::mnu_email_history_Click()
{
    // Only the setting "web" changes the mail type; any other value leaves program.mail_type as it
    // was.
    if (read_setting(context_.store, setting_key::mailtype_history) == u"web")
        program.mail_type = QStringLiteral("web");
    send_history_mail();
}

void pick_a_quiz::send_history_mail()
{
    Module1::mail_history(context_, this);
}

// ---------------------------------------------------------------- menus

void pick_a_quiz::mnu_file_exit_Click()
{
    // end_program runs only after a Yes.
    if (context_.prompts.message(QString::fromUtf16(core::kExitProgramQuestion), buttons::yes_no,
                                 QString::fromUtf16(core::kExitProgramTitle))
        == answer::yes)
        context_.windows.end_program();
}

void pick_a_quiz::mnu_contents_Click()
{
    // The help document's name is appended to the program folder text as it stands.
    Module1::open_document(context_, this, settings.program_folder + QString::fromUtf16(startup::kHelpDocument),
                           show_command::normal);
}

void pick_a_quiz::mnu_about_Click()
{
    QPointer<pick_a_quiz> self(this);
    ui::window_registry& windows = context_.windows;
    // return_form names this window while About is open; it is cleared once the wait ends, unless
    // the program is ending.
    settings.return_form = kName;
    // The chooser is hidden before About is shown.
    windows.hide(kName);
    if (QWidget* about = windows.show(QStringLiteral("About1")))
        about->raise();
    // The wait runs until modal_wait is no longer -1 or the program starts to end.
    settings.modal_wait = -1;
    const auto ended = windows.wait_while([] { return settings.modal_wait == -1; }, this);
    if (ended == window_registry::wait_end::program_ending)
        return;
    settings.return_form.clear();
}

void pick_a_quiz::TipOfTheDay(int16 show_flag)
{
    // -1 (the Load of every partner but vantry) lets the stored start-up choice decide; any other
    // flag reads and shows the tips regardless.
    if (show_flag == -1 && !core::tips_at_startup(context_.store))
        return;
    const QString path = settings.data_folder + QString::fromUtf16(core::kTipsFileName);
    const core::tips_read tips = core::read_tips(path);
    // A missing or empty tips file is logged with the reader's problem text; the user is told only
    // when the tip was asked for outside a Load.
    if (tips.tips.isEmpty()) {
        log_step(QStringLiteral("TipOfTheDay()"),
                 step_error{static_cast<int>(error_code::file_not_found), tips.problem});
        // Asked for from the menu, the user is told; at a Load the log
        // line is enough.
        if (!context_.windows.is_loading(kName))
            context_.prompts.message(QStringLiteral("No tip of the day can be shown: %1.").arg(tips.problem),
                                     buttons::ok);
        return;
    }
    // Only one tip window is open at a time: an earlier one is closed before a new one is made.
    if (tip_)
        tip_->close();
    tip_ = new core::tip_of_the_day(context_.store, tips.tips, this);
    // Over the question window (a retake's first question) the tip leaves
    // the page, Next and the side panel in view where the screen has room;
    // on a small screen it covers the foot of the page, not its top (the
    // question and its answers), the side panel or Next.
    QRect keep;
    // With no question window in view, keep stays an empty rectangle and fallback stays (0, 0).
    QPoint fallback;
    if (auto* question = context_.windows.find_as<quiz_ui::quest>(QStringLiteral("quest"));
        question && context_.windows.is_shown(QStringLiteral("quest"))) {
        // The sub-window frame is what covers the screen when the question window has one;
        // otherwise the window itself.
        const QWidget* shown = context_.windows.sub_window(QStringLiteral("quest"));
        if (!shown)
            shown = question;
        keep = QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size());
        const QWidget* page = question->WebBrowser1;
        // The fallback puts the tip's top where its full height just reaches the foot of the page:
        // e.g. a page 500 pixels high and a tip 200 high give a point 300 pixels down the page.
        fallback = page->mapToGlobal(QPoint(0, page->height() - tip_->sizeHint().height()));
    }
    tip_->open_clear_of(keep, fallback);
}

core::tip_of_the_day* pick_a_quiz::tip_dialog() const
{
    // QPointer turns null once the tip window is destroyed, so this gives null rather than a
    // dangling pointer.
    return tip_.data();
}

// ---------------------------------------------------------------- upgrade

bool pick_a_quiz::upgrade_running() const
{
    return upgrade_->running();
}

void pick_a_quiz::mnu_check_upgrade_Click()
{
    // Only one check at a time: a click while one is running is dropped.
    if (upgrade_->running())
        return;
    // The busy cursor stays until upgrade_answer takes it off.
    setCursor(Qt::BusyCursor);
    upgrade_->fetch(core::upgrade_url(services_.upgrade_site, core::kVersionPath));
}

void pick_a_quiz::upgrade_answer(bool ok, const QByteArray& body)
{
    unsetCursor();
    const QString label = QStringLiteral("mnu_check_upgrade_Click()");
    std::optional<double> version;
    if (ok) {
        // "Version.txt" keeps the answer in the program folder; the verdict
        // reads the same text, so a folder that cannot be written only
        // costs the copy.
        const QByteArray saved = core::version_file_bytes(body);
        const file_writes::outcome written =
            file_writes::write_whole(settings.program_folder + QString::fromUtf16(core::kVersionFileName), saved);
        // A file kept aside and a failed write are logged separately; neither stops the verdict.
        if (const step_result kept = written.aside_error())
            log_step(label, *kept);
        if (written.error)
            log_step(label, *written.error);
        // A failed fetch leaves version empty, and judge_upgrade decides what that means.
        version = core::version_in(saved);
    }
    const core::upgrade_verdict verdict = core::judge_upgrade(version, test_header.test_release);
    if (verdict == core::upgrade_verdict::update_available) {
        // Only an offered update asks OK or Cancel; OK opens the download page in the platform's
        // browser or handler.
        if (context_.prompts.message(core::verdict_message(verdict), buttons::ok_cancel,
                                     QString::fromUtf16(core::kUpdateAvailableTitle))
            == answer::ok)
            Module1::open_document(context_, this,
                                   core::upgrade_url(services_.upgrade_site, core::kDownloadPagePath),
                                   show_command::normal);
    } else {
        context_.prompts.message(core::verdict_message(verdict), buttons::ok);
    }
    // Emitted after the user has answered every message of this check.
    emit upgrade_check_done();
}

// ---------------------------------------------------------------- flash cards

void pick_a_quiz::cmd_flashcards_Click()
{
    // The message comes first; the flash-card window opens when it has been closed.
    context_.prompts.message(QString::fromUtf16(core::kFlashCardsMessage), buttons::ok,
                             QString::fromUtf16(core::kFlashCardsTitle));
    open_flash_cards();
}

void pick_a_quiz::open_flash_cards()
{
    // FLASH CARDS: the one hand-over to the flash-card window "Security",
    // which is made known to the registry by its own module. Until it is
    // there the chooser stays open (closing it would leave the user with
    // no window) and the log says what was missing.
    ui::window_registry& windows = context_.windows;
    QPointer<pick_a_quiz> self(this);
    // knows is asked first, so show is never called for a window the registry has not been told
    // of.
    if (!windows.knows(QStringLiteral("Security")) || !windows.show(QStringLiteral("Security"))) {
        if (!windows.ending())
            log_step(QStringLiteral("cmd_flashcards_Click()"),
                     step_error::of(error_code::window_missing, QStringLiteral("Security")));
        return;
    }
    // The chooser unloads only after the flash-card window is shown, and only if it still exists
    // and is not unloaded already.
    if (self && !is_unloaded())
        windows.unload(kName);
}

// ---------------------------------------------------------------- categories

void pick_a_quiz::set_lists(const QStringList& to_ask, const QStringList& not_to_ask)
{
    // Both lists are replaced whole; any selection is lost.
    lst_cats_to_ask->clear();
    lst_cats_to_ask->addItems(to_ask);
    lst_cats_not_to_ask->clear();
    lst_cats_not_to_ask->addItems(not_to_ask);
}

void pick_a_quiz::fit_lists()
{
    // Each list's width is made to fit its texts.
    Module1::fit_list_width(*lst_cats_to_ask);
    Module1::fit_list_width(*lst_cats_not_to_ask);
}

void pick_a_quiz::fill_all_categories()
{
    // Fills the lists the ordinary way, twice over.
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass replaces the lists whole, so they end as the second call of
        // core::fill_all_categories gives them.
        const core::category_lists lists = core::fill_all_categories();
        set_lists(lists.to_ask, lists.not_to_ask);
    }
}

void pick_a_quiz::add_the_cats()
{
    // The core moves the rows selected in "not to ask" into "to ask", working on copies of both
    // lists; the widgets are then rewritten whole.
    core::category_lists lists{items_of(*lst_cats_to_ask), items_of(*lst_cats_not_to_ask)};
    core::add_the_cats(lists, selection_of(*lst_cats_not_to_ask));
    set_lists(lists.to_ask, lists.not_to_ask);
    // The focus stays on the list the rows came from.
    lst_cats_not_to_ask->setFocus();
}

void pick_a_quiz::remove_the_cats()
{
    // Mirror of add_the_cats: rows selected in "to ask" move to "not to ask".
    core::category_lists lists{items_of(*lst_cats_to_ask), items_of(*lst_cats_not_to_ask)};
    core::remove_the_cats(lists, selection_of(*lst_cats_to_ask));
    set_lists(lists.to_ask, lists.not_to_ask);
    lst_cats_to_ask->setFocus();
}

void pick_a_quiz::cmd_add_cat_Click()
{
    add_the_cats();
    fit_lists();
}

void pick_a_quiz::cmd_remove_cat_Click()
{
    remove_the_cats();
    fit_lists();
}

void pick_a_quiz::cmd_add_all_cat_Click()
{
    core::category_lists lists{items_of(*lst_cats_to_ask), items_of(*lst_cats_not_to_ask)};
    // Every row goes to "to ask", whatever is selected.
    core::add_all_cats(lists);
    set_lists(lists.to_ask, lists.not_to_ask);
    fit_lists();
    lst_cats_to_ask->setFocus();
}

void pick_a_quiz::cmd_remove_all_cat_Click()
{
    core::category_lists lists{items_of(*lst_cats_to_ask), items_of(*lst_cats_not_to_ask)};
    // Every row goes to "not to ask", whatever is selected.
    core::remove_all_cats(lists);
    set_lists(lists.to_ask, lists.not_to_ask);
    fit_lists();
    lst_cats_not_to_ask->setFocus();
}

void pick_a_quiz::read_categ_results()
{
    const core::categ_read_result read = core::read_categ_results();
    // An unusable file logs bad_file_format and an unreadable one file_not_found, each with the
    // reader's problem text; any other status logs nothing.
    if (read.status == core::categ_file_status::unusable)
        log_step(QStringLiteral("read_categ_results()"), step_error::of(error_code::bad_file_format, read.problem));
    else if (read.status == core::categ_file_status::unreadable)
        log_step(QStringLiteral("read_categ_results()"), step_error::of(error_code::file_not_found, read.problem));
}

// ---------------------------------------------------------------- sub-exams

void pick_a_quiz::set_exam_option_captions()
{
    // Only a test id the core has captions for renames the three options; otherwise they keep
    // "Option 1" to "Option 3".
    if (const auto captions = core::exam_option_captions(test_header.test_id))
        for (int i = 0; i < 3; ++i)
            CCNA_Select[i]->setText((*captions)[i]);
}

void pick_a_quiz::show_exam_option_frame()
{
    quiz_place->setCurrentWidget(frmCCNASelect);
}

void pick_a_quiz::fill_subexam_categories()
{
    // Names given by the core fill "to ask" and empty "not to ask"; no names leaves both lists as
    // they were.
    if (const auto names = core::fill_subexam_categories())
        set_lists(*names, {});
}

void pick_a_quiz::CCNA_Select_Click(int16 index)
{
    // No view from the core leaves every widget as it was.
    const auto view = core::CCNA_Select_click(index, services_.banks, context_.log);
    if (!view)
        return;
    // Called from code (e.g. form_load), the matching option is checked here; setChecked emits no
    // click, so this does not call the handler again.
    if (index >= 1 && index <= 3 && !CCNA_Select[index - 1]->isChecked())
        CCNA_Select[index - 1]->setChecked(true);
    // The sub-exam's total is shown in both the exam frame and the quiz frame.
    lblHowMany->setText(QString::number(view->total));
    howmany->setText(QString::number(view->total));
    if (view->categories_to_ask)
        set_lists(*view->categories_to_ask, {});
    // The core decides whether the whole tab widget is in view for this sub-exam.
    SSTab1->setVisible(view->show_tabs);
    howmanyq->setText(view->count_text);
    // The spinner follows only a non-empty count text.
    if (!howmanyq->text().isEmpty())
        set_spinner(VScroll2, view->spinner_maximum, view->spinner_position);
}

void pick_a_quiz::cmdNextButton_Click()
{
    // Moves from the sub-exam choice to the quiz frame; the values CCNA_Select_Click set stay.
    quiz_place->setCurrentWidget(quiz_frame);
}

void pick_a_quiz::cmdbackccna_Click()
{
    show_exam_option_frame();
    // Back at the sub-exam choice the quiz option returns to 1, with its caption, count and
    // spinner set through which_quiz_Click.
    which_quiz[0]->setChecked(true);
    which_quiz_Click(1);
}

// ---------------------------------------------------------------- study saver

void pick_a_quiz::VScroll4_Change(bool up)
{
    // Security::spinner_step gives the next delay for the arrow's direction; the label shows the
    // result.
    answer_seconds = Security::spinner_step(answer_seconds, up);
    lbldisplayans->setText(QString::number(answer_seconds));
}

void pick_a_quiz::VScroll3_Change(bool up)
{
    correct_seconds = Security::spinner_step(correct_seconds, up);
    lbldisplaycorr->setText(QString::number(correct_seconds));
}

void pick_a_quiz::cmdok_Click()
{
    // The delays and the random choice are stored only when this is clicked; moving the arrows
    // alone stores nothing.
    Security::save_saver_configuration(context_.store, answer_seconds, correct_seconds, chkRandom->isChecked());
}

QString pick_a_quiz::program_path() const
{
    // The folder text and the executable's file name are joined as they stand, with no separator
    // added.
    return context_.application_folder + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void pick_a_quiz::cmdSet_Click()
{
    // No screen saver is installed by running a command: the settings the
    // outside screen-saver program reads are stored, and the user is told
    // how to start the study saver.
    const QString path = program_path();
    // The path and test id go to the store for the outside saver program; the message then tells
    // the user how to start the study saver with the same path and id.
    Security::set_default_saver(context_.store, test_header.test_id, path);
    context_.prompts.message(Security::saver_instructions(path, test_header.test_id), buttons::ok);
}

}  // namespace tamsel::ui
