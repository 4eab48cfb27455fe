#include "quiz/quest3.h"

#include "chooser/finalscore_window.h"
#include "model/run_state.h"
#include "platform/spoken_text.h"
#include "platform/window_access.h"
#include "platform/window_tools.h"
#include "platform/wrapping_label.h"
#include "platform/file_names.h"
#include "quiz/answer_page.h"
#include "quiz/diagram_window.h"
#include "quiz/exhibit_window.h"
#include "quiz/grading.h"
#include "quiz/html_event.h"
#include "quiz/labs.h"
#include "quiz/page_view.h"
#include "quiz/question_page.h"
#include "quiz/quiz_text.h"
#include "quiz/results_file.h"
#include "quiz/theanswer.h"
#include "startup/module1_ui.h"
#include "startup/user_files.h"
#include "startup/welcome_core.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <utility>

namespace tamsel::quiz_ui {

namespace driver = ::tamsel::quest;

namespace {

const QString kSource = QStringLiteral("quest3");
const QString kWindow = QStringLiteral("quest");
const QString kAnswerWindow = QStringLiteral("theanswer");
const QString kExhibitWindow = QStringLiteral("Exhibit");
const QString kDiagramWindow = QStringLiteral("Diagram");
const QString kChooser = QStringLiteral("pick_a_quiz");

// The design's sizes are those of the client area below the menu bar.
constexpr int kDesignWidth = 10080;
constexpr int kDesignHeight = 6900;
constexpr int kSidePanelWidth = 735;
constexpr int kBottomPanelWidth = 10095;
constexpr int kBottomPanelHeight = 975;
// The status line's room above the bottom panel's buttons.
constexpr int kStatusLineRoom = 240;

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

QFont arial_bold(double points = 8.25)
{
    return ui::design_font(QStringLiteral("Arial"), points, true);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place, const QFont& font,
              Qt::Alignment align = Qt::AlignHCenter | Qt::AlignTop)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    l->setFont(font);
    l->setAlignment(align);
    l->setWordWrap(true);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                    const QFont& font)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    b->setFont(font);
    b->setAutoDefault(false);
    return b;
}

QFrame* line(QWidget* parent, const char* name, int left, int top, int right)
{
    auto* l = new QFrame(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Plain);
    l->setGeometry(ui::twips(left), ui::twips(top), ui::twips(right - left), 1);
    return l;
}

// The question page's table asks for the whole height of the page; with
// the body's margin added on top it would always overflow by the margin, and
// the page would always show a scroll bar. The body keeps its inset as
// padding inside the page's height, so a page scrolls only when its content
// does not fit.
QString page_fit_style()
{
    return QStringLiteral("<style>HTML{height:100%}"
                          "BODY{height:100%;margin:0;padding:8px;box-sizing:border-box}</style>");
}

// The page's script puts the focus on its first input as the page loads,
// while the keyboard stays on Next: the page draws a focus ring only while
// it has the keyboard (the window sets the page's class "keyboard_in" as the
// keyboard comes and goes), so that no answer looks chosen for a key press
// that would go to Next.
QString page_focus_ring_style()
{
    return QStringLiteral("<style>HTML:not(.keyboard_in) :focus{outline:none}</style>");
}

QString quiz_letter()
{
    const int choice = quiz_run.quiz_choice;
    return choice >= 1 && choice <= 4 ? QString(QChar(u'A' + (choice - 1))) : QString();
}

}  // namespace

// The status line the window's Load writes: the test engine's credit line,
// then the quiz letter, the test's name and its release.
QString load_status_line()
{
    return QStringLiteral("Tamsel Practice Test Engine") + QStringLiteral("   -Quiz ") + quiz_letter()
           + QStringLiteral("-   ") + test_header.test_name + QStringLiteral(" v") + test_header.test_release;
}

quest::quest(ui::app_context& context, quiz_services& services)
    : ui::managed_window(context.windows),
      context_(context),
      services_(services)
{
    setWindowTitle(QStringLiteral("quest"));
    set_design_position(QPoint(ui::twips(2505), ui::twips(1935)));
    ui::fill_background(this, rgb(4, 0, 89));

    menu_bar = new QMenuBar(this);
    menu_bar->setObjectName(QStringLiteral("menu_bar"));
    menu_bar->setNativeMenuBar(false);
    // The menu bar keeps the desktop's colours, not the window's dark blue.
    {
        const QPalette desktop = QApplication::palette(menu_bar);
        QPalette own = menu_bar->palette();
        for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText})
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                own.setColor(group, role, desktop.color(group, role));
        menu_bar->setPalette(own);
        menu_bar->setAutoFillBackground(true);
    }
    build_menus();

    WebBrowser1 = new page_view(services_.page_engine_to_use(), this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAccessibleName(QStringLiteral("Question"));
    WebBrowser1->set_link_opener([this](const QUrl& url) {
        Module1::open_document(context_, this, url, ui::show_command::normal);
    });
    connect(WebBrowser1, &page_view::page_finished, this, [](bool ok) {
        if (ok)
            program.page_loaded = -1;
    });

    // Side panel.
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    ui::fill_background(Frame1, Qt::white);
    Label3 = label(Frame1, "Label3", QStringLiteral("QUEST #"), ui::twips_rect(0, 120, 735, 255), arial_bold());
    question_number = label(Frame1, "question_number", QStringLiteral("19"), ui::twips_rect(0, 360, 735, 375),
                            arial_bold(13.5));
    Gauge1 = label(Frame1, "Gauge1", QString(), ui::twips_rect(120, 720, 495, kGaugeHeight), arial_bold());
    ui::fill_background(Gauge1, rgb(0, 0, 128));
    Gauge1->hide();
    the_gauge = label(Frame1, "the_gauge", QString(), ui::twips_rect(120, 720, 495, kGaugeHeight), arial_bold());
    ui::fill_background(the_gauge, rgb(255, 0, 0));
    the_gauge->raise();
    Percent_Right = label(Frame1, "Percent_Right", QStringLiteral("0%"), ui::twips_rect(120, 3000, 615, 255),
                          arial_bold());
    ui::fill_background(Percent_Right, palette().color(QPalette::Button));
    Line2 = line(Frame1, "Line2", 120, 3300, 720);
    Label2 = label(Frame1, "Label2", QStringLiteral("SCORE:"), ui::twips_rect(120, 3360, 615, 255), arial_bold(),
                   Qt::AlignLeft | Qt::AlignTop);
    score = label(Frame1, "score", QStringLiteral("0/0"), ui::twips_rect(120, 3600, 615, 435), arial_bold());
    Line1 = line(Frame1, "Line1", 120, 4080, 720);
    Label4 = label(Frame1, "Label4", QStringLiteral("QID:"), ui::twips_rect(120, 4140, 495, 255), arial_bold());
    qid = label(Frame1, "qid", QStringLiteral("338"), ui::twips_rect(120, 4380, 495, 255), arial_bold());
    Line3 = line(Frame1, "Line3", 120, 4620, 720);
    Line3->hide();
    lbltimeleft = label(Frame1, "lbltimeleft", QStringLiteral("TIME LEFT:"), ui::twips_rect(120, 4740, 495, 375),
                        arial_bold());
    lbltimeleft->hide();
    lbltime = label(Frame1, "lbltime", QString(), ui::twips_rect(120, 5160, 495, 615), arial_bold());
    lbltime->hide();

    // Bottom panel.
    frame2 = new QFrame(this);
    frame2->setObjectName(QStringLiteral("frame2"));
    frame2->setFrameShape(QFrame::NoFrame);
    ui::fill_background(frame2, rgb(4, 0, 89));
    // The status line is shown whole: a long one wraps, and the bottom panel
    // grows upwards to make room for its lines above the buttons.
    auto* status = new ui::wrapping_label(frame2);
    status->setObjectName(QStringLiteral("whatdoin"));
    status->setGeometry(ui::twips_rect(120, 0, 9480, kStatusLineRoom));
    status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    whatdoin = status;
    QPalette white_text = whatdoin->palette();
    white_text.setColor(QPalette::WindowText, Qt::white);
    whatdoin->setPalette(white_text);

    const QFont sans_bold = ui::design_font(QStringLiteral("MS Sans Serif"), 8.25, true);
    cluebutton = button(frame2, QStringLiteral("cluebutton"), QStringLiteral("CLUE"),
                        ui::twips_rect(120, 240, 735, 375), arial_bold());
    cmdtutor = button(frame2, QStringLiteral("cmdtutor"), QStringLiteral("Online Tutor"),
                      ui::twips_rect(840, 240, 1215, 375), arial_bold());
    cmdtutor->setToolTip(QStringLiteral("Launches a web browser for a brief presentation."));
    cmdtutor->hide();
    cmd_buttons[2] = button(frame2, QStringLiteral("cmd_buttons_2"), QStringLiteral("Launch Simulator"),
                            ui::twips_rect(2040, 240, 1935, 375), sans_bold);
    cmd_buttons[3] = button(frame2, QStringLiteral("cmd_buttons_3"), QStringLiteral("Launch Drag and Drop"),
                            ui::twips_rect(3960, 240, 2175, 375), sans_bold);
    cmd_buttons[1] = button(frame2, QStringLiteral("cmd_buttons_1"), QStringLiteral("<- Bac&k"),
                            ui::twips_rect(7800, 360, 1095, 375), sans_bold);
    cmd_buttons[0] = button(frame2, QStringLiteral("cmd_buttons_0"), QStringLiteral("&Next ->"),
                            ui::twips_rect(8880, 360, 1095, 375), sans_bold);
    cmd_buttons[0]->setDefault(true);
    for (int i = 0; i < 4; ++i)
        connect(cmd_buttons[i], &QPushButton::clicked, this, [this, i] { cmd_buttons_Click(i); });
    for (int i = 0; i < 3; ++i) {
        exhibitbutton[i] = button(frame2, QStringLiteral("exhibitbutton_%1").arg(i),
                                  QStringLiteral("Exhibit %1").arg(i + 1),
                                  ui::twips_rect(120 + 960 * i, 600, 975, 375), arial_bold());
        exhibitbutton[i]->hide();
        connect(exhibitbutton[i], &QPushButton::clicked, this, [this, i] { exhibitbutton_Click(i); });
        diagrambutton[i] = button(frame2, QStringLiteral("diagrambutton_%1").arg(i),
                                  QStringLiteral("Diagram %1").arg(i + 1),
                                  ui::twips_rect(3000 + 960 * i, 600, 975, 375), arial_bold());
        diagrambutton[i]->hide();
        connect(diagrambutton[i], &QPushButton::clicked, this, [this, i] { diagrambutton_Click(i); });
    }
    connect(cluebutton, &QPushButton::clicked, this, &quest::cluebutton_Click);
    connect(cmdtutor, &QPushButton::clicked, this, &quest::cmdtutor_Click);

    // Enter presses the focused button, or Next (the default button).
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(keys, this);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, [this] {
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            if (focused && isAncestorOf(focused) && focused->isVisible() && focused->isEnabled())
                focused->click();
            else if (cmd_buttons[0]->isVisible() && cmd_buttons[0]->isEnabled())
                cmd_buttons[0]->click();
        });
    }

    tell_timer_ = new QTimer(this);
    tell_timer_->setSingleShot(true);
    connect(tell_timer_, &QTimer::timeout, this, &quest::tell_pending_page);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &quest::Timer1_Timer);

    // The window sees keys before its controls.
    qApp->installEventFilter(this);

    side_panel_width_ = lay_out_side_panel();
    setMinimumSize(ui::twips(kDesignWidth), ui::twips(kDesignHeight) + menu_bar->sizeHint().height());
    resize(minimumSize());
    layout_controls();
}

quest::~quest() = default;

void quest::build_menus()
{
    auto action = [this](QMenu* menu, const char* name, const QString& text, auto handler, bool checkable = false) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    QMenu* file = menu_bar->addMenu(QStringLiteral("F&ile"));
    file->setObjectName(QStringLiteral("menu_file"));
    menu_printquestion = action(file, "menu_printquestion", QStringLiteral("&Print Question"),
                                &quest::menu_printquestion_Click);
    menu_quittest = action(file, "menu_quittest", QStringLiteral("&End and Grade This Quiz"),
                           &quest::menu_quittest_Click);
    mnuBack = action(file, "mnuBack", QStringLiteral("Back to Options Menu (Quit Test)"), &quest::mnuBack_Click);
    mnuBack->setVisible(false);
    menu_exit = action(file, "menu_exit", QStringLiteral("E&xit Program"), &quest::menu_exit_Click);

    QMenu* format = menu_bar->addMenu(QStringLiteral("For&mat Font"));
    format->setObjectName(QStringLiteral("menu_format"));
    const QStringList fonts{QString(), QStringLiteral("Times New Roman"), QStringLiteral("Arial")};
    for (int i = 1; i <= 2; ++i) {
        menufont[i] = format->addAction(fonts[i]);
        menufont[i]->setObjectName(QStringLiteral("menufont_%1").arg(i));
        menufont[i]->setCheckable(true);
        connect(menufont[i], &QAction::triggered, this, [this, i] { menufont_Click(i); });
    }
    format->addSeparator();
    for (int i = 1; i <= 6; ++i) {
        menusize[i] = format->addAction(QStringLiteral("Size %1").arg(kMenuSizes[i]));
        menusize[i]->setObjectName(QStringLiteral("menusize_%1").arg(i));
        menusize[i]->setCheckable(true);
        connect(menusize[i], &QAction::triggered, this, [this, i] { menusize_Click(i); });
    }

    QMenu* options = menu_bar->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("menu_options"));
    mnuSavefont = action(options, "mnuSavefont", QStringLiteral("Save Current Font Settings"),
                         &quest::mnuSavefont_Click);
    menu_showwrong = action(options, "menu_showwrong", QStringLiteral("Show Answer when Wrong"),
                            &quest::menu_showwrong_Click, true);
    menu_showright = action(options, "menu_showright", QStringLiteral("Show Answer when Right"),
                            &quest::menu_showright_Click, true);
    menu_shownumanswer = action(options, "menu_shownumanswer", QStringLiteral("Show # of Answers"),
                                &quest::menu_shownumanswer_Click, true);
    menu_backbutton = action(options, "menu_backbutton", QStringLiteral("Back Button"),
                             &quest::menu_backbutton_Click, true);
    mnuEmbed = action(options, "mnuEmbed", QStringLiteral("Embed Media Player (for online tutor)"),
                      &quest::mnuEmbed_Click, true);
    QMenu* showing = options->addMenu(QStringLiteral("When Showing Answer"));
    showing->setObjectName(QStringLiteral("menu_when_showing"));
    mnu_answer_at_top = action(showing, "mnu_answer_at_top", QStringLiteral("Put Correct Answer near top"),
                               &quest::mnu_answer_at_top_Click, true);
    mnu_answer_at_top->setChecked(true);
    mnu_answer_at_bottom = action(showing, "mnu_answer_at_bottom", QStringLiteral("Put Correct Answer near bottom"),
                                  &quest::mnu_answer_at_bottom_Click, true);

    QMenu* mail = menu_bar->addMenu(QStringLiteral("Email Se&ttings"));
    mail->setObjectName(QStringLiteral("menu_mail"));
    mnu_outlookexpress = action(mail, "mnu_outlookexpress", QStringLiteral("Outlook (Express)"),
                                &quest::mnu_outlookexpress_Click, true);
    mnu_webmail = action(mail, "mnu_webmail", QStringLiteral("Web Based Email"), &quest::mnu_webmail_Click, true);
    mnu_changeemailadd = action(mail, "mnu_changeemailadd", QStringLiteral("Change Email Address"),
                                &quest::mnu_changeemailadd_Click);

    QMenu* help = menu_bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menu_help"));
    menu_contents = action(help, "menu_contents", QStringLiteral("&Contents"), &quest::menu_contents_Click);
    menu_about = action(help, "menu_about", QStringLiteral("&About"), &quest::menu_about_Click);
}

// ---- Form handlers ---------------------------------------------------------

void quest::form_load()
{
    const QString label = QStringLiteral("quest form Load()");
    // Size (and the size the last question window had).
    QSize size = minimumSize();
    if (program.quest_width > 0 || program.quest_height > 0) {
        if (program.quest_width > 0)
            size.setWidth(qMax(size.width(), ui::twips(program.quest_width)));
        if (program.quest_height > 0)
            size.setHeight(qMax(size.height(), ui::twips(program.quest_height)));
        program.quest_width = 0;
        program.quest_height = 0;
    }
    resize(size);
    if (QMdiSubWindow* sub = context_.windows.sub_window(kWindow))
        sub->adjustSize();

    mnuEmbed->setVisible(settings.has_tutor_videos == -1);
    settings.question_page_ready = 1;
    for (int n = 1; n <= kAnswerSlots; ++n)
        settings.option_labels[n] = QString(QChar(u'A' + n - 1)) + QStringLiteral(".\t");
    side_panel_width_ = lay_out_side_panel();

    if (oem_info.oem_code == u"vantry") {
        menu_about->setVisible(false);
        ui::fill_background(this, rgb(235, 163, 83));
        ui::fill_background(frame2, rgb(235, 163, 83));
    }

    // Font and size.
    const QString saved_size = read_setting(context_.store, setting_key::savedfont).trimmed();
    bool is_number = false;
    const int size_points = saved_size.toInt(&is_number);
    if (is_number && size_points >= -32768 && size_points <= 32767) {
        settings.font_size = static_cast<int16>(size_points);
    } else {
        context_.log.append(label, kSource,
                            step_error::of(error_code::bad_value, QStringLiteral("savedfont \"%1\"").arg(saved_size)));
    }
    settings.font_name = read_setting(context_.store, setting_key::savedfontname);
    for (int i = 1; i <= 6; ++i)
        menusize[i]->setChecked(kMenuSizes[i] == settings.font_size);
    bool font_known = false;
    for (int i = 1; i <= 2; ++i) {
        menufont[i]->setChecked(menufont[i]->text() == settings.font_name);
        font_known = font_known || menufont[i]->isChecked();
    }
    if (!font_known) {
        settings.font_name = QStringLiteral("Times New Roman");
        write_setting(context_.store, setting_key::savedfontname, settings.font_name);
        menufont[1]->setChecked(true);
    }

    mnuEmbed->setChecked(settings.embed_media_player == 1);
    quiz_run.retake_request = 0;
    menu_showright->setChecked(quiz_run.show_answer_when_right == 1);
    menu_showwrong->setChecked(quiz_run.show_answer_when_wrong == 1);
    menu_shownumanswer->setChecked(quiz_run.show_answer_count == 1);
    menu_backbutton->setChecked(quiz_run.back_button_enabled == 1);

    program.mail_type = read_setting(context_.store, setting_key::mailtype_question);
    if (program.mail_type == u"outlook") {
        mnu_outlookexpress->setChecked(true);
        mnu_webmail->setChecked(false);
    } else if (program.mail_type == u"web") {
        mnu_outlookexpress->setChecked(false);
        mnu_webmail->setChecked(true);
    }

    set_status_line(load_status_line());
    state_.caption_from_load = -1;
    Timer1->start();
    Module1::prepare_form(this);
}

bool quest::form_query_unload(ui::unload_mode mode)
{
    if (mode != ui::unload_mode::close_box)
        return true;
    if (context_.prompts.message(QString::fromUtf16(startup::kExitQuestion), ui::buttons::yes_no) == ui::answer::no)
        return false;
    // Yes ends the program at once: no Unload handler runs and the running
    // quiz is not written.
    context_.windows.end_program();
    return false;
}

void quest::form_unload()
{
    Timer1->stop();
    read_serial_ = 0;
    if (settings.exit_requested != 0) {
        Module1::exit_program(context_);
        return;
    }
    context_.windows.unload(kChooser);
}

void quest::form_activate()
{
    // The chooser is loaded once the activation is over: the registry is
    // still busy showing this window when it reports the activation.
    QTimer::singleShot(0, this, [this] {
        if (gone() || context_.windows.is_loaded(kChooser))
            return;
        if (!context_.windows.load(kChooser) && !context_.windows.ending())
            context_.log.append(QStringLiteral("quest form Activate()"), kSource,
                                step_error::of(error_code::window_missing, kChooser));
    });
}

int quest::lay_out_side_panel()
{
    // The side panel is wide enough for its headings with a margin on either
    // side; its texts take the panel's width less the margins.
    constexpr int margin = 6;
    const int inset = ui::twips(120);
    int width = ui::twips(kSidePanelWidth);
    for (QLabel* heading : {Label3, Label2, Label4, Percent_Right})
        width = qMax(width, QFontMetrics(heading->font()).horizontalAdvance(heading->text()) + inset + margin);
    for (QLabel* full : {Label3, question_number})
        full->setGeometry(0, full->y(), width, full->height());
    for (QLabel* text : {Label2, Label4, Percent_Right, score, qid, lbltimeleft, lbltime})
        text->setGeometry(inset, text->y(), width - inset - margin, text->height());
    return width;
}

bool quest::gone() const
{
    return is_unloaded() || context_.windows.ending();
}

// ---- Layout ----------------------------------------------------------------

void quest::showEvent(QShowEvent* event)
{
    shown_.start();
    ui::managed_window::showEvent(event);
}

void quest::resizeEvent(QResizeEvent* event)
{
    ui::managed_window::resizeEvent(event);
    layout_controls();
}

void quest::layout_controls()
{
    const int top = menu_bar->sizeHint().height();
    menu_bar->setGeometry(0, 0, width(), top);
    const int client_height = height() - top;
    const int browser_height = qMax(0, client_height - ui::twips(kDesignHeight - 5775));
    const int browser_width = qMax(0, width() - side_panel_width_);
    // Lines of the status line beyond the first take room from the page.
    const int room = ui::twips(kStatusLineRoom);
    const int extra = qMax(0, whatdoin->heightForWidth(whatdoin->width()) - room);
    if (extra != status_extra_) {
        for (QWidget* control : frame2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control != whatdoin)
                control->move(control->x(), control->y() + extra - status_extra_);
        status_extra_ = extra;
    }
    whatdoin->resize(whatdoin->width(), room + extra);
    const int page_height = qMax(0, browser_height - extra);
    WebBrowser1->setGeometry(0, top + ui::twips(10), browser_width, page_height);
    Frame1->setGeometry(browser_width, top + ui::twips(10), side_panel_width_, page_height);
    frame2->setGeometry((width() - ui::twips(kBottomPanelWidth)) / 2,
                        top + client_height - ui::twips(kDesignHeight - 5880) - extra,
                        ui::twips(kBottomPanelWidth), ui::twips(kBottomPanelHeight) + extra);
}

void quest::set_status_line(const QString& text)
{
    whatdoin->setText(text);
    layout_controls();
}

void quest::show_focus_ring(bool shown)
{
    WebBrowser1->run_in_page(QStringLiteral("document.documentElement.classList.toggle('keyboard_in', %1)")
                                 .arg(shown ? QStringLiteral("true") : QStringLiteral("false")),
                             [](const QVariant&) {});
}

bool quest::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmd_buttons[0] && cmd_buttons[0]) {
        if (event->type() == QEvent::FocusIn) {
            keyboard_on_next_.start();
            if (!page_to_tell_.isEmpty())
                tell_timer_->start(tell_wait_ms());
        } else if (event->type() == QEvent::FocusOut) {
            keyboard_on_next_.invalidate();
            // The page was told once: Next is itself again when the keyboard
            // comes back to it. A page not yet told when a box or window
            // came in front (a retake's Tip of the Day) is told as the
            // keyboard comes back.
            const bool in_front = static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
            QString untold = in_front ? page_to_tell_ : QString();
            stop_telling_page();
            page_to_tell_ = std::move(untold);
        }
    }
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && WebBrowser1) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && WebBrowser1->isAncestorOf(widget))
            show_focus_ring(event->type() == QEvent::FocusIn);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (widget && (widget == this || isAncestorOf(widget))) {
            const bool in_page = WebBrowser1 && WebBrowser1->isAncestorOf(widget);
            // Alt and an answer's letter (its access key) chooses that
            // answer, as in the page: the keyboard goes into the page with
            // the key. Any other Alt key (a menu's, a button's) leaves the
            // keyboard where it is.
            if (key->modifiers() == Qt::AltModifier && !in_page && key->key() >= Qt::Key_A
                && key->key() <= Qt::Key_Z
                && html_question::answer_access_keys().contains(QChar(u'a' + (key->key() - Qt::Key_A)))) {
                WebBrowser1->setFocus(Qt::ShortcutFocusReason);
                QWidget* page = WebBrowser1->input_widget();
                if (page != WebBrowser1)
                    QCoreApplication::sendEvent(page, event);
                return true;
            }
            // Enter in the page (a choice made, an answer typed) is Next, the
            // window's default button; the page itself has nothing to send.
            if (in_page && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (cmd_buttons[0]->isVisible() && cmd_buttons[0]->isEnabled())
                    QTimer::singleShot(0, cmd_buttons[0], &QPushButton::click);
                return true;
            }
        }
    }
    return ui::managed_window::eventFilter(watched, event);
}

// ---- The quiz-run driver ---------------------------------------------------

void quest::show_quest()
{
    if (gone())
        return;
    QPointer<quest> self(this);
    const driver::show_view view = driver::show_quest(state_, services_.random, context_.log);
    if (view.what == driver::show_view::outcome::run_over)
        return;

    stop_telling_page();
    cmd_buttons[0]->setEnabled(true);
    cmd_buttons[2]->hide();
    cmd_buttons[3]->hide();
    for (int i = 0; i < 3; ++i) {
        exhibitbutton[i]->hide();
        diagrambutton[i]->hide();
    }
    cmd_buttons[0]->setFocus();
    setWindowTitle(view.caption);
    for (QWidget* w : {static_cast<QWidget*>(the_gauge), static_cast<QWidget*>(Gauge1),
                       static_cast<QWidget*>(Percent_Right), static_cast<QWidget*>(score),
                       static_cast<QWidget*>(Label2)})
        w->setVisible(view.score_panel_visible);
    if (view.hide_back)
        cmd_buttons[1]->hide();
    if (view.what == driver::show_view::outcome::end_run) {
        end_the_test();
        return;
    }

    qid->setText(view.qid_caption);
    question_number->setText(view.number_caption);
    cmd_buttons[2]->setVisible(view.launch_simulator);
    cmd_buttons[3]->setVisible(view.launch_drag_drop);
    cluebutton->setVisible(view.clue_button);
    for (int n = 1; n <= kPictureSlots; ++n) {
        exhibitbutton[n - 1]->setVisible(view.exhibit_buttons[n]);
        diagrambutton[n - 1]->setVisible(view.diagram_buttons[n]);
    }
    cmdtutor->hide();
    if (view.status_line)
        set_status_line(*view.status_line);

    showing_ = true;
    set_wow_question_html(view.page);
    if (!self || gone())
        return;
    showing_ = false;
    // The keyboard stays on Next, so that a key meant for the window does
    // not tick an answer; inside the page its own script has put the focus
    // on the first input, for when the user goes into the page.
    cmd_buttons[0]->setFocus();
    if (WebBrowser1->state() == page_view::load_state::loaded)
        tell_page_on_next();
}

QString quest::page_told_by_next()
{
    return ui::as_spoken(QStringLiteral("Question %1 of %2\n%1.) ")
                             .arg(quiz_run.current_position)
                             .arg(quiz_run.questions_to_ask)
                         + ui::lines_of_markup(current_question.question_text));
}

void quest::tell_page_on_next()
{
    // A page that opens behind the button with the keyboard is not said by
    // a screen reader. Once it has shown, Next tells of it (see
    // tell_pending_page). (A changed description or name alone reaches a
    // reader without the text: the toolkit's bridge sends the object, which
    // the reader cannot say.) The keyboard may have only just come to Next
    // (a window shown, Back, the answer window's Close): the reader says the
    // button first, so the page is told a moment later, after it.
    page_to_tell_ = page_told_by_next();
    if (!cmd_buttons[0]->hasFocus())
        return;  // told as the keyboard comes to Next
    if (const int wait = tell_wait_ms(); wait > 0)
        tell_timer_->start(wait);
    else
        tell_pending_page();
}

int quest::tell_wait_ms() const
{
    const qint64 on_next = keyboard_on_next_.isValid() ? keyboard_on_next_.elapsed() : kTellSettleMs;
    const qint64 shown = shown_.isValid() ? shown_.elapsed() : kTellShownMs;
    return int(qMax<qint64>(0, qMax(kTellSettleMs - on_next, kTellShownMs - shown)));
}

void quest::tell_pending_page()
{
    QPushButton* next = cmd_buttons[0];
    if (page_to_tell_.isEmpty() || !next->hasFocus())
        return;
    // Assistive technology alone hears of a move of the keyboard to a
    // stand-in of Next that says the page, once, and not the button again.
    // The keyboard stays on Next. (One move, to an object the reader has
    // never been on: a reader behind with its events passes over a move
    // that a newer one overtook, and over one to where it already is.)
    ui::tell_keyboard_on_as(next, std::exchange(page_to_tell_, {}));
}

void quest::stop_telling_page()
{
    tell_timer_->stop();
    page_to_tell_.clear();
}

void quest::cmd_buttons_Click(int index)
{
    if (gone())
        return;
    ui::window_registry& windows = context_.windows;
    switch (index) {
    case 0: {
        // Asking whether the answer window is visible loads it (hidden).
        windows.load(kAnswerWindow);
        if (gone())
            return;
        if (windows.is_shown(kAnswerWindow)) {
            if (auto* answer = windows.find_as<theanswer>(kAnswerWindow))
                answer->ClickClose();
            return;
        }
        // A page still being written has not been seen, let alone answered:
        // a second press of Next must not grade and pass it.
        if (showing_ || reading_page())
            return;
        settings.answer_from_next = -1;
        read_and_store(driver::store_for::next, [this] { next_question(); });
        return;
    }
    case 1:
        if (showing_ || reading_page())
            return;
        previous_question();
        return;
    case 2:
    case 3:
        cmd_launch_sim();
        return;
    default:
        return;
    }
}

void quest::read_and_store(driver::store_for when, std::function<void()> then)
{
    if (read_serial_ != 0)
        return;
    const int serial = ++next_serial_;
    read_serial_ = serial;
    QPointer<quest> self(this);
    auto finish = [self, serial, when, then](const std::optional<QVariant>& result) {
        if (!self || self->gone() || self->read_serial_ != serial)
            return;
        self->read_serial_ = 0;
        if (result)
            driver::store_page_inputs(driver::page_inputs_from(*result), when);
        then();
    };
    // A page that did not load may still show the previous page's inputs:
    // nothing of it is stored, the answers stored so far stay.
    if (WebBrowser1->state() != page_view::load_state::loaded) {
        finish(std::nullopt);
        return;
    }
    WebBrowser1->read(driver::page_input_script(), [finish](const QVariant& result) { finish(result); });
    // A page that never answers (its renderer hung) gives the command up; the
    // user can press the button again.
    QTimer::singleShot(kReadTimeoutMs, this, [this, serial] {
        if (read_serial_ == serial) {
            read_serial_ = 0;
            context_.log.append(QStringLiteral("cmd_buttons_Click()"), kSource,
                                step_error::of(error_code::bad_value, QStringLiteral("the page did not answer")));
        }
    });
}

void quest::next_question()
{
    if (gone())
        return;
    QPointer<quest> self(this);
    set_status_line(driver::next_status_line());
    record_size();
    check_answer();
    if (!self || gone())
        return;
    ui::window_registry& windows = context_.windows;
    const auto ended = windows.wait_while([&windows] { return windows.is_shown(kAnswerWindow); }, this);
    if (ended != ui::window_registry::wait_end::condition_done || !self || gone() || state_.run_over)
        return;
    close_exhibit_and_diagram();
    show_quest();
}

void quest::previous_question()
{
    if (gone())
        return;
    WebBrowser1->setFocus();
    read_and_store(driver::store_for::back, [this] {
        QPointer<quest> self(this);
        driver::step_back();
        close_exhibit_and_diagram();
        show_quest();
        if (!self || gone())
            return;
        ui::window_registry& windows = context_.windows;
        if (auto* exhibit = qobject_cast<Exhibit*>(windows.load(kExhibitWindow)))
            exhibit->clear_text();
        windows.hide(kAnswerWindow);
        windows.wake_waits();
    });
}

void quest::end_the_test()
{
    if (state_.run_over || gone())
        return;
    QPointer<quest> self(this);
    QString kept;
    const step_result failed = driver::end_the_test(state_, context_.store, context_.log, &kept);
    if (!kept.isEmpty())
        context_.prompts.message(kept, ui::buttons::ok);
    if (!self)
        return;
    if (failed)
        context_.prompts.message(driver::results_not_saved_message(user_files::results_file_name(
                                     test_header.test_id, program.student_name)),
                                 ui::buttons::ok);
    if (!self)
        return;
    record_size();
    chooser::show_results_window(context_, chooser::history_entry::add);
    if (!self || is_unloaded())
        return;
    context_.windows.unload(kWindow);
}

void quest::quest_quit_and_grade()
{
    menu_quittest_Click();
}

void quest::quest_back_unsaved()
{
    if (gone())
        return;
    driver::step_back();
    show_quest();
}

void quest::Timer1_Timer()
{
    if (gone())
        return;
    const driver::timer_view tick = driver::timer_tick(state_, services_.clock.now());
    switch (tick.what) {
    case driver::timer_view::outcome::idle:
        return;
    case driver::timer_view::outcome::running:
        setWindowTitle(tick.caption);
        lbltime->setText(tick.time_left);
        lbltime->show();
        lbltimeleft->show();
        return;
    case driver::timer_view::outcome::expired:
        context_.prompts.message(QStringLiteral("Time has expired"), ui::buttons::ok);
        if (context_.windows.ending())
            return;
        chooser::show_results_window(context_, chooser::history_entry::none);
        return;
    }
}

// ---- Grading and the answer window ---------------------------------------

void quest::check_answer()
{
    QPointer<quest> self(this);
    const driver::grade_view grade = driver::check_answer(kGaugeHeight);
    for (const QString& problem : grade.file_problems)
        context_.log.append(QStringLiteral("check_answer()"), kSource,
                            step_error::of(error_code::bad_file_format, problem));
    for (const step_error& failed : grade.file_errors)
        context_.log.append(QStringLiteral("check_answer()"), kSource, failed);
    if (grade.show_answer) {
        show_answer();
        if (!self || gone())
            return;
    }
    apply_score(grade.score);
}

void quest::apply_score(const driver::score_view& view)
{
    score->setText(view.score);
    if (view.percent)
        Percent_Right->setText(*view.percent);
    if (view.gauge_height) {
        the_gauge->setFixedHeight(ui::twips(*view.gauge_height));
        the_gauge->setVisible(view.gauge_visible);
    }
}

void quest::show_answer()
{
    if (context_.windows.ending())
        return;
    ui::window_registry& windows = context_.windows;
    const driver::answer_page page = driver::show_answer_page();
    QPointer<theanswer> answer = qobject_cast<theanswer*>(windows.load(kAnswerWindow));
    if (!answer)
        return;
    windows.show(kAnswerWindow);
    // The web link belongs to the page about to be written: it stands
    // before anything can look at the loaded page.
    answer->set_web_link(page.web_link);
    QString body = page.body;
    if (!answer->set_wow_explanation_html(body) || !answer || answer->is_unloaded())
        return;
    if (program.print_mode == 99) {
        answer->Command2_Click();
        if (answer && !answer->is_unloaded())
            windows.hide(kAnswerWindow);
        windows.wake_waits();
    } else if (windows.is_shown(kAnswerWindow)) {
        // In front; a window the user closed while its page was written
        // stays closed.
        windows.show(kAnswerWindow);
    }
}

// ---- The page --------------------------------------------------------------

void quest::set_wow_question_html(const QString& page)
{
    if (gone())
        return;
    QPointer<quest> self(this);
    // The first page of a window stores the guard script. Each page is
    // written whole, so the browser needs no empty page first.
    driver::needs_browser_preparation();
    last_page_ = page;
    const QString document =
        page_font_style(settings.font_size) + page_fit_style() + page_focus_ring_style() + driver::question_document(page);
    program.page_loaded = 0;
    WebBrowser1->write(document, settings.data_folder);
    WebBrowser1->click_objects().attach_exhibit_links(document, this, QStringLiteral("HTML_Click"));
    const page_view::wait_end ended = WebBrowser1->wait_loaded(context_.windows, this);
    if (!self || ended == page_view::wait_end::window_gone || ended == page_view::wait_end::program_ending)
        return;
    if (ended == page_view::wait_end::loaded) {
        const QWidget* keyboard = QApplication::focusWidget();
        if (keyboard && WebBrowser1->isAncestorOf(keyboard))
            show_focus_ring(true);
        return;
    }
    if (!WebBrowser1->engine_failed().isEmpty()) {
        // Said once a window: every later page fails the same way.
        if (engine_reported_)
            return;
        engine_reported_ = true;
        context_.log.append(QStringLiteral("set_wow_question_html()"), kSource,
                            step_error::of(error_code::start_failed, WebBrowser1->engine_failed()));
        context_.prompts.message(quiz_text::engine_failed_message(), ui::buttons::ok, {}, ui::box_icon::critical);
        return;
    }
    context_.log.append(QStringLiteral("set_wow_question_html()"), kSource,
                        step_error::of(error_code::bad_value,
                                       ended == page_view::wait_end::failed
                                           ? QStringLiteral("the question page did not load")
                                           : QStringLiteral("the question page took too long to load")));
}

void quest::redisplay_question()
{
    if (showing_) {
        set_wow_question_html(last_page_);
        return;
    }
    // Built from the entry, not from current_question, whose first pictures
    // already carry the data folder.
    question_record copy = question_table[qBound(0, int(quiz_run.current_entry), kMaxQuestions)];
    const QString prefix = html_question::read_page_prefix(settings.program_folder).value_or(QString());
    set_wow_question_html(prefix + html_question::build_question_html(copy));
}

void quest::show_tab(int16 tab)
{
    const QString prefix = html_question::read_page_prefix(settings.program_folder).value_or(QString());
    set_wow_question_html(manage_tabs::show_tab(tab, prefix));
}

// ---- Labs ------------------------------------------------------------------

tamsel::process_starter& quest::lab_starter()
{
    return context_.processes;
}

void quest::tell_failed_start(const driver::launch_result& failed)
{
    if (failed && !gone())
        context_.prompts.message(driver::failed_start_text(*failed), ui::buttons::ok, QString(),
                                 ui::box_icon::warning);
}

void quest::cmd_launch_sim()
{
    tell_failed_start(driver::cmd_launch_sim(lab_starter(), context_.log));
}

void quest::launch_dnd()
{
    tell_failed_start(driver::launch_dnd(lab_starter(), context_.log));
}

void quest::launch_MSsim()
{
    tell_failed_start(driver::launch_MSsim(lab_starter(), context_.log));
}

void quest::launch_MSsim2()
{
    tell_failed_start(driver::launch_MSsim2(lab_starter(), context_.log));
}

void quest::launch_WinSim()
{
    tell_failed_start(driver::launch_WinSim(lab_starter(), context_.log));
}

// ---- Exhibits, diagrams, clue ----------------------------------------------

void quest::close_exhibit_and_diagram()
{
    context_.windows.unload(kDiagramWindow);
    context_.windows.unload(kExhibitWindow);
}

void quest::exhibitbutton_Click(int index)
{
    if (index < 0 || index > 2 || gone())
        return;
    ui::window_registry& windows = context_.windows;
    auto* exhibit = qobject_cast<Exhibit*>(windows.load(kExhibitWindow));
    if (!exhibit)
        return;
    exhibit->clear_text();
    const QString name = current_question.exhibits[index + 1];
    if (name.isEmpty())
        return;
    const auto path = file_names::find(settings.data_folder, name);
    if (!path) {
        context_.prompts.message(QStringLiteral("File Not Found: ") + name, ui::buttons::ok);
        return;
    }
    // A file that cannot be read leaves the text box empty.
    QString problem;
    if (const auto text = read_exhibit_text(*path, &problem))
        exhibit->append_text(*text);
    else
        context_.log.append(QStringLiteral("exhibitbutton_Click()"), kSource,
                            step_error::of(error_code::bad_file_format, problem));
    windows.show(kExhibitWindow);
}

void quest::diagrambutton_Click(int index)
{
    if (index < 0 || index > 2 || gone())
        return;
    const QString name = current_question.diagrams[index + 1];
    if (name.isEmpty())
        return;
    const auto path = file_names::find(settings.data_folder, name);
    if (!path) {
        context_.prompts.message(QStringLiteral("File Not Found: ") + name, ui::buttons::ok);
        return;
    }
    if (auto* diagram = qobject_cast<Diagram*>(context_.windows.show(kDiagramWindow)))
        diagram->show_picture(*path);
}

void quest::cluebutton_Click()
{
    context_.prompts.message(current_question.clue, ui::buttons::ok, QStringLiteral("Clue"));
}

void quest::cmdtutor_Click()
{
    Module1::play_media(context_, this, html_question::tutor_clip_address(current_question.tutor_video));
}

void quest::HTML_Click(const QString& whichClicked)
{
    open_exhibit_link(context_, this, whichClicked);
}

// ---- Menus -----------------------------------------------------------------

void quest::menu_printquestion_Click()
{
    if (gone())
        return;
    program.print_mode = 99;
    show_answer();
    program.print_mode = 1;
    context_.windows.unload(kAnswerWindow);
}

void quest::menu_quittest_Click()
{
    if (state_.run_over || gone())
        return;
    quiz_run.current_position = static_cast<int16>(quiz_run.questions_to_ask + 1);
    end_the_test();
}

void quest::mnuBack_Click()
{
    ui::window_registry& windows = context_.windows;
    windows.unload(kWindow);
    windows.unload(kAnswerWindow);
    windows.show(kChooser);
}

void quest::menu_exit_Click()
{
    if (context_.prompts.message(QStringLiteral("Are you sure you want to exit the program?"), ui::buttons::yes_no,
                                 QStringLiteral("Exit Program?"))
        == ui::answer::no)
        return;
    context_.windows.end_program();
}

void quest::reshow_same_question()
{
    // The choices made on the page are stored first, as Back stores them, so
    // that the page built again in the new font still shows them.
    if (state_.run_over || showing_ || reading_page() || quiz_run.current_position < 1
        || quiz_run.current_position > quiz_run.questions_to_ask)
        return;
    read_and_store(driver::store_for::back, [this] {
        quiz_run.current_position = static_cast<int16>(quiz_run.current_position - 1);
        show_quest();
    });
}

void quest::menufont_Click(int index)
{
    if (index < 1 || index > 2)
        return;
    const QString caption = menufont[index]->text();
    settings.font_name = caption.isEmpty() ? QStringLiteral("Times New Roman") : caption;
    write_setting(context_.store, setting_key::savedfontname, settings.font_name);
    for (int i = 1; i <= 2; ++i)
        menufont[i]->setChecked(i == index);
    reshow_same_question();
}

void quest::menusize_Click(int index)
{
    if (index < 1 || index > 6)
        return;
    settings.font_size = kMenuSizes[index];
    write_setting(context_.store, setting_key::savedfont, QString::number(settings.font_size));
    for (int i = 1; i <= 6; ++i)
        menusize[i]->setChecked(i == index);
    reshow_same_question();
}

void quest::mnuSavefont_Click()
{
    write_setting(context_.store, setting_key::savedfont, QString::number(settings.font_size));
    write_setting(context_.store, setting_key::savedfontname, settings.font_name);
}

void quest::menu_showwrong_Click()
{
    quiz_run.show_answer_when_wrong = static_cast<int16>(1 - quiz_run.show_answer_when_wrong);
    menu_showwrong->setChecked(quiz_run.show_answer_when_wrong == 1);
}

void quest::menu_showright_Click()
{
    quiz_run.show_answer_when_right = static_cast<int16>(1 - quiz_run.show_answer_when_right);
    menu_showright->setChecked(quiz_run.show_answer_when_right == 1);
}

void quest::menu_shownumanswer_Click()
{
    quiz_run.show_answer_count = static_cast<int16>(1 - quiz_run.show_answer_count);
    menu_shownumanswer->setChecked(quiz_run.show_answer_count == 1);
}

void quest::menu_backbutton_Click()
{
    quiz_run.back_button_enabled = static_cast<int16>(1 - quiz_run.back_button_enabled);
    const bool on = quiz_run.back_button_enabled == 1;
    cmd_buttons[1]->setVisible(on);
    menu_backbutton->setChecked(on);
}

void quest::mnuEmbed_Click()
{
    settings.embed_media_player = settings.embed_media_player == 0 ? 1 : 0;
    mnuEmbed->setChecked(settings.embed_media_player == 1);
}

void quest::mnu_answer_at_top_Click()
{
    mnu_answer_at_top->setChecked(true);
    mnu_answer_at_bottom->setChecked(false);
    write_setting(context_.store, setting_key::putanswer, QStringLiteral("top"));
    program.verdict_position = QStringLiteral("top");
}

void quest::mnu_answer_at_bottom_Click()
{
    mnu_answer_at_bottom->setChecked(true);
    mnu_answer_at_top->setChecked(false);
    write_setting(context_.store, setting_key::putanswer, QStringLiteral("bottom"));
    program.verdict_position = QStringLiteral("bottom");
}

void quest::mnu_outlookexpress_Click()
{
    mnu_outlookexpress->setChecked(true);
    mnu_webmail->setChecked(false);
    write_setting(context_.store, setting_key::mailtype_question, QStringLiteral("outlook"));
    program.mail_type = QStringLiteral("outlook");
}

void quest::mnu_webmail_Click()
{
    mnu_webmail->setChecked(true);
    mnu_outlookexpress->setChecked(false);
    write_setting(context_.store, setting_key::mailtype_question, QStringLiteral("web"));
    QPointer<quest> self(this);
    // Web mail needs the user's address: asked until one is given.
    QString address = read_setting(context_.store, setting_key::email);
    while (address.isEmpty()) {
        if (!self || gone())
            return;
        address = context_.prompts
                      .input(QString::fromUtf16(startup::kEmailPrompt), QString::fromUtf16(startup::kEmailTitle))
                      .value_or(QString());
        if (!address.isEmpty())
            write_setting(context_.store, setting_key::email, address);
    }
    program.mail_type = QStringLiteral("web");
}

void quest::mnu_changeemailadd_Click()
{
    const QString stored = read_setting(context_.store, setting_key::email);
    const QString address = context_.prompts
                                .input(QString::fromUtf16(startup::kEmailPrompt),
                                       QString::fromUtf16(startup::kEmailTitle), stored)
                                .value_or(QString());
    if (!address.isEmpty())
        write_setting(context_.store, setting_key::email, address);
}

void quest::menu_contents_Click()
{
    Module1::open_document(context_, this, settings.program_folder + QString::fromUtf16(startup::kHelpDocument),
                           ui::show_command::normal);
}

void quest::menu_about_Click()
{
    if (gone())
        return;
    QPointer<quest> self(this);
    ui::window_registry& windows = context_.windows;
    // The keyboard comes back to where it was (hiding the window takes it
    // away from its control).
    QWidget* keyboard = QApplication::focusWidget();
    const QPointer<QWidget> had = keyboard && isAncestorOf(keyboard) ? keyboard : focusWidget();
    record_size();
    windows.hide(kWindow);
    windows.unload(QStringLiteral("About1"));
    if (QWidget* about = windows.show(QStringLiteral("About1")))
        about->raise();
    settings.return_form = QStringLiteral("quest");
    settings.modal_wait = -1;
    const auto ended = windows.wait_while([] { return settings.modal_wait == -1; }, this);
    if (ended == ui::window_registry::wait_end::program_ending)
        return;
    settings.return_form.clear();
    if (ended == ui::window_registry::wait_end::window_gone || !self || gone())
        return;
    windows.show(kWindow);
    if (had && isAncestorOf(had))
        ui::focus_in_window(this, had);
}

// ---- Routines nothing calls --------------------------------------------------

void quest::change_the_font(int16) {}

void quest::empty_procedure() {}

void quest::error_procedure() {}

void quest::quest_font_size_10()
{
    change_the_font(10);
}

void quest::quest_check_and_font_10()
{
    change_the_font(10);
}

void quest::quest_set_text_30() {}

// ---- Helpers -------------------------------------------------------------------

void quest::record_size()
{
    program.quest_width = static_cast<int16>(qMin(width() * 15, 32767));
    program.quest_height = static_cast<int16>(qMin(height() * 15, 32767));
}

}  // namespace tamsel::quiz_ui
