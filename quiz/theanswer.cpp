#include "quiz/theanswer.h"

#include "model/run_state.h"
#include "platform/spoken_text.h"
#include "platform/window_tools.h"
#include "quiz/answer_page.h"
#include "quiz/page_view.h"
#include "quiz/question_page.h"
#include "quiz/quest3.h"
#include "startup/module1_ui.h"

#include <QFrame>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace tamsel::quiz_ui {

namespace {

const QString kSource = QStringLiteral("theanswer");
const QString kWindow = QStringLiteral("theanswer");

// The design's sizes are those of the client area.
constexpr int kDesignWidth = 10080;
constexpr int kDesignHeight = 7185;
constexpr int kFrameWidth = 9255;
constexpr int kFrameHeight = 1095;

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

theanswer::theanswer(ui::app_context& context, quiz_services& services)
    : ui::managed_window(context.windows), context_(context), services_(services)
{
    setWindowTitle(QStringLiteral("The Answer"));
    set_design_position(QPoint(ui::twips(60), ui::twips(345)));
    ui::fill_background(this, QColor(4, 0, 89));

    Text1 = new page_view(services_.page_engine_to_use(), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Answer"));
    Text1->set_link_opener([this](const QUrl& url) {
        Module1::open_document(context_, this, url, ui::show_command::normal);
    });
    connect(Text1, &page_view::page_finished, this, [](bool ok) {
        if (ok)
            program.page_loaded = -1;
    });

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    ui::fill_background(Frame1, QColor(4, 0, 89));
    Command1 = button(Frame1, "Command1", QStringLiteral("&E-mail feedback to author"),
                      ui::twips_rect(120, 240, 3615, 375));
    webcmd = button(Frame1, "webcmd", QStringLiteral("&Jump to WEB Link"), ui::twips_rect(120, 600, 3615, 375));
    webcmd->hide();
    Command2 = button(Frame1, "Command2", QStringLiteral("&Print"), ui::twips_rect(4080, 360, 1095, 495));
    cmdtutor = button(Frame1, "cmdtutor", QStringLiteral("Online Tutor"), ui::twips_rect(5520, 360, 1095, 495));
    cmdtutor->setFont(ui::design_font(QStringLiteral("Arial"), 8.25, true));
    cmdtutor->setToolTip(QStringLiteral("Launches a web browser for a brief presentation."));
    cmdtutor->hide();
    Closeb = button(Frame1, "Closeb", QStringLiteral("&Close"), ui::twips_rect(7080, 360, 2055, 495));
    Closeb->setFont(ui::design_font(QStringLiteral("MS Sans Serif"), 8.25, true));
    connect(Command1, &QPushButton::clicked, this, &theanswer::Command1_Click);
    connect(webcmd, &QPushButton::clicked, this, &theanswer::webcmd_Click);
    connect(Command2, &QPushButton::clicked, this, &theanswer::Command2_Click);
    connect(cmdtutor, &QPushButton::clicked, this, &theanswer::cmdtutor_Click);
    connect(Closeb, &QPushButton::clicked, this, &theanswer::Closeb_Click);

    setMinimumSize(ui::twips(kDesignWidth), ui::twips(kDesignHeight));
    resize(minimumSize());
}

void theanswer::form_load()
{
    if (oem_info.oem_code == u"vantry") {
        ui::fill_background(this, QColor(235, 163, 83));
        ui::fill_background(Frame1, QColor(235, 163, 83));
    }
    cmdtutor->hide();
    if (settings.answer_from_next == -1) {
        if (auto* question = context_.windows.find_as<quest>(QStringLiteral("quest")))
            question->cmd_buttons[0]->setEnabled(false);
        settings.answer_from_next = 0;
    }
    resize(minimumSize());
    if (QMdiSubWindow* sub = context_.windows.sub_window(kWindow))
        sub->adjustSize();
    Module1::prepare_form(this);
}

QWidget* theanswer::first_focus() const
{
    return Closeb;
}

void theanswer::form_unload()
{
    enable_next();
}

void theanswer::resizeEvent(QResizeEvent* event)
{
    ui::managed_window::resizeEvent(event);
    Text1->setGeometry(ui::twips(120), ui::twips(120), qMax(0, width() - ui::twips(225)),
                       qMax(0, height() - ui::twips(1410)));
    Frame1->setGeometry((width() - ui::twips(kFrameWidth)) / 2, height() - ui::twips(1245), ui::twips(kFrameWidth),
                        ui::twips(kFrameHeight));
}

bool theanswer::set_wow_explanation_html(QString& body)
{
    QPointer<theanswer> self(this);
    const QString document =
        page_font_style(settings.font_size) + ::tamsel::theanswer::set_wow_explanation_html(body);
    program.page_loaded = 0;
    Text1->write(document, settings.data_folder);
    Text1->click_objects().attach_exhibit_links(document, this, QStringLiteral("HTML_Click1"));
    const page_view::wait_end ended = Text1->wait_loaded(context_.windows, this);
    if (!self || ended == page_view::wait_end::window_gone || ended == page_view::wait_end::program_ending)
        return false;
    if (ended == page_view::wait_end::loaded)
        describe_close_by_page();
    else
        context_.log.append(QStringLiteral("set_wow_explanation_html()"), kSource,
                            step_error::of(error_code::bad_value, QStringLiteral("the answer page did not load")));
    return true;
}

void theanswer::describe_close_by_page()
{
    // The window opens with the keyboard on Close, and a screen reader says
    // the focused control and its description: Close is described by the
    // page it closes (verdict, answers, question, explanation), so the page
    // is heard as it comes (a description that changes on the focused
    // control is said too).
    QPointer<QPushButton> close = Closeb;
    Text1->read(QStringLiteral("document.body ? document.body.innerText : ''"), [close](const QVariant& shown) {
        if (close)
            close->setAccessibleDescription(ui::as_spoken(shown.toString()));
    });
}

void theanswer::hideEvent(QHideEvent* event)
{
    // The page Close told of goes with the window; the next page tells its
    // own once it is loaded.
    Closeb->setAccessibleDescription({});
    ui::managed_window::hideEvent(event);
}

void theanswer::set_web_link(const std::optional<QString>& link)
{
    webcmd->hide();
    if (!link)
        return;
    answer_web_link_ = *link;
    webcmd->show();
}

void theanswer::enable_next()
{
    if (auto* question = context_.windows.find_as<quest>(QStringLiteral("quest")))
        question->cmd_buttons[0]->setEnabled(true);
}

void theanswer::ClickClose()
{
    enable_next();
    context_.windows.hide(kWindow);
    context_.windows.wake_waits();
}

void theanswer::Closeb_Click()
{
    ClickClose();
}

void theanswer::theanswer_hide()
{
    context_.windows.hide(kWindow);
    context_.windows.wake_waits();
}

void theanswer::Command1_Click()
{
    const QUrl mail = ::tamsel::theanswer::feedback_mail(program.mail_type, read_setting(context_.store, setting_key::email));
    Module1::open_document(context_, this, mail, ui::show_command::normal);
}

void theanswer::Command2_Click()
{
    ui::app_context& context = context_;
    if (!services_.printer.print(*Text1, this, context.windows))
        context.prompts.message(QStringLiteral("Printing Error - 15DEC02."), ui::buttons::ok,
                                QStringLiteral("Printing Error"));
}

void theanswer::webcmd_Click()
{
    Module1::open_document(context_, this, answer_web_link_, ui::show_command::normal);
}

void theanswer::cmdtutor_Click()
{
    Module1::play_media(context_, this, html_question::tutor_clip_address(current_question.tutor_video));
}

void theanswer::HTML_Click1(const QString& whichClicked)
{
    open_exhibit_link(context_, this, whichClicked);
}

}  // namespace tamsel::quiz_ui
