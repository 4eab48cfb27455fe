#include "startup/welcome.h"

#include "model/run_state.h"
#include "platform/window_tools.h"
#include "platform/wrapping_label.h"
#include "startup/builtin_pictures.h"
#include "startup/ctooltip.h"
#include "startup/edition_config.h"
#include "startup/module1_ui.h"
#include "startup/partner.h"
#include "startup/startup_core.h"
#include "startup/welcome_core.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>

namespace tamsel {

namespace {

const QString kLoadLabel = QStringLiteral("Welcome form load()");
const QString kSource = QStringLiteral("Welcome");
const QColor kNavy(4, 0, 89);
const QColor kVantryYellow(255, 204, 0);
// Room between the test's name and the background's answer marks, in pixels.
constexpr int kTextGap = 12;
constexpr qreal kSmallestTestNamePoints = 10;

QFont font_of(const char* family, qreal points, bool bold = false, bool underline = false)
{
    QFont font{QString::fromLatin1(family)};
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

void set_text_color(QWidget* widget, const QColor& color)
{
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, color);
    widget->setPalette(colors);
}

// Loads a picture file into a label. A missing file or one that is no
// picture leaves the label as it was and comes back as the error to log.
step_result load_picture(QLabel* label, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return step_error::of(error_code::file_not_found, path);
    QPixmap picture;
    if (!picture.load(path))
        return step_error::of(error_code::bad_file_format, path);
    label->setPixmap(picture);
    return std::nullopt;
}

QString with_trailing_slash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

Welcome::Welcome(ui::app_context& context, bank_selector select_bank)
    : ui::managed_window(context.windows), context_(context), select_bank_(std::move(select_bank))
{
    setFixedSize(ui::twips(9165), ui::twips(7395));
    set_design_position(QPoint(ui::twips(3015), ui::twips(1545)));
    setMouseTracking(true);

    auto label = [this](const char* name, QRect place) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(place);
        l->setTextFormat(Qt::PlainText);
        return l;
    };

    Image1 = label("Image1", ui::twips_rect(0, 0, 9180, 7380));
    Image1->setScaledContents(true);
    Image1->setPixmap(pictures::welcome_background(size()));
    Image1->setMouseTracking(true);
    // The pictures are named for screen readers: the background carries the
    // program's wordmark, the partner's logo its name.
    Image1->setAccessibleName(QStringLiteral("Tamsel Practice Test"));

    Image2 = label("Image2", ui::twips_rect(0, 0, 5055, 1635));
    Image2->setScaledContents(true);
    Image2->setAccessibleName(QString::fromUtf16(pictures::kMerrowLogoName));
    Image2->hide();

    pic_pollex = label("pic_pollex", ui::twips_rect(8880, 3420, 6135, 6135));
    pic_pollex->setAutoFillBackground(true);
    QPalette yellow = pic_pollex->palette();
    yellow.setColor(QPalette::Window, kVantryYellow);
    pic_pollex->setPalette(yellow);
    pic_pollex->hide();

    // The test's name stays whole and clear of the background's answer
    // marks: a long name wraps and, when it must, gets a smaller font.
    test_name = new ui::wrapping_label(this);
    test_name->setObjectName(QStringLiteral("test_name"));
    {
        QRect place = ui::twips_rect(420, 2130, 8715, 1305);
        place.setRight(qMin(place.right(), pictures::welcome_marks_area(size()).left() - kTextGap));
        test_name->setGeometry(place);
    }
    test_name->set_design_font(font_of("Tahoma", 18));
    test_name->set_smallest_point_size(kSmallestTestNamePoints);
    set_text_color(test_name, kNavy);

    txtTestDescription = label("txtTestDescription", ui::twips_rect(540, 3480, 5355, 1455));
    txtTestDescription->setFont(font_of("Tahoma", 9.75));
    txtTestDescription->setWordWrap(true);
    txtTestDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtTestDescription->setMouseTracking(true);
    set_text_color(txtTestDescription, QColor(64, 64, 64));

    lblLabels_2 = label("lblLabels_2", ui::twips_rect(600, 4920, 1095, 255));
    lblLabels_2->setText(QStringLiteral("Written by"));
    lblLabels_2->setFont(font_of("Tahoma", 9.75));
    set_text_color(lblLabels_2, QColor(64, 64, 64));

    author_name2 = label("author_name2", ui::twips_rect(1560, 4920, 3735, 255));
    author_name2->setFont(font_of("Tahoma", 9.75, false, true));
    set_text_color(author_name2, palette().color(QPalette::Highlight));
    author_name2->setMouseTracking(true);
    // The label is part of the window's area for the balloon: a move on it
    // shows the balloon and must not also reach the window, whose own moves
    // (the bare window) remove it.
    author_name2->setAttribute(Qt::WA_NoMousePropagation);

    Label5 = label("Label5", ui::twips_rect(7410, 1740, 975, 255));
    Label5->setText(QStringLiteral("Release"));
    Label5->setAlignment(Qt::AlignCenter);

    lRelease = label("lRelease", ui::twips_rect(8100, 1690, 975, 255));
    lRelease->setFont(font_of("MS Sans Serif", 9.75, true));
    lRelease->setAlignment(Qt::AlignCenter);

    lblOEMGreeting = label("lblOEMGreeting", ui::twips_rect(360, 1290, 8415, 315));
    lblOEMGreeting->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblOEMGreeting->setFont(font_of("MS Sans Serif", 8.25, true));
    set_text_color(lblOEMGreeting, QColor(224, 224, 224));
    lblOEMGreeting->hide();

    lblFeedback = label("lblFeedback", ui::twips_rect(570, 5730, 1995, 285));
    lblFeedback->setText(QString::fromUtf16(startup::kFeedbackCaption));
    lblFeedback->setAlignment(Qt::AlignCenter);
    lblFeedback->setFont(font_of("Tahoma", 8.25, true, true));
    set_text_color(lblFeedback, QColor(0, 0, 255));
    lblFeedback->setCursor(Qt::PointingHandCursor);
    lblFeedback->setMouseTracking(true);
    lblFeedback->hide();

    // The legal notice sits whole inside the window's bottom edge, dark
    // enough to read on the background's pale blue.
    Label2 = label("Label2", ui::twips_rect(2280, 7200, 4635, 255));
    Label2->setText(startup::legal_notice());
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(font_of("Tahoma", 7.5));
    {
        const int high = QFontMetrics(Label2->font()).height() + 2;
        Label2->setGeometry(Label2->x(), height() - high - 2, Label2->width(), high);
    }
    set_text_color(Label2, QColor(64, 64, 64));

    auto button = [this](const char* name, QRect place, const QString& caption) {
        auto* b = new picture_button(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(caption);
        b->setGeometry(place);
        b->set_picture(pictures::button_face(caption, place.size(), false));
        b->set_down_picture(pictures::button_face(caption, place.size(), true));
        QPalette back = b->palette();
        back.setColor(QPalette::Button, kNavy);
        b->setPalette(back);
        return b;
    };
    cmd_start_real = button("cmd_start_real", ui::twips_rect(3600, 6300, 1845, 550), QStringLiteral("Start"));
    cmd_start_real->hide();
    Start_Quiz = button("Start_Quiz", ui::twips_rect(3600, 6300, 1845, 550), QStringLiteral("Start"));
    Start_Quiz->hide();
    help_command = button("help_command", ui::twips_rect(5430, 6300, 1305, 550), QStringLiteral("Help"));
    help_command->setToolTip(QString::fromUtf16(startup::kHelpTip));
    About = button("About", ui::twips_rect(6720, 6300, 1125, 550), QStringLiteral("About"));
    Command1 = button("Command1", ui::twips_rect(7830, 6300, 1335, 550), QStringLiteral("Exit"));

    auto vantry = [&](const char* name, QRect place, const QString& caption) {
        QLabel* l = label(name, place);
        l->setPixmap(pictures::vantry_face(caption, place.size()));
        l->setAccessibleName(caption);
        l->setCursor(Qt::PointingHandCursor);
        l->hide();
        return l;
    };
    Vantry_Start = vantry("Vantry_Start", ui::twips_rect(600, 5580, 1205, 540), QStringLiteral("Start"));
    Vantry_Help = vantry("Vantry_Help", ui::twips_rect(2340, 5580, 1205, 540), QStringLiteral("Help"));
    Vantry_Exit = vantry("Vantry_Exit", ui::twips_rect(4080, 5580, 1205, 530), QStringLiteral("Exit"));

    connect(cmd_start_real, &QAbstractButton::clicked, this, &Welcome::cmd_start_real_Click);
    connect(Start_Quiz, &QAbstractButton::clicked, this, &Welcome::Start_Quiz_Click);
    connect(help_command, &QAbstractButton::clicked, this, &Welcome::help_command_Click);
    connect(About, &QAbstractButton::clicked, this, &Welcome::About_Click);
    connect(Command1, &QAbstractButton::clicked, this, &Welcome::Command1_Click);
    for (picture_button* b : {help_command, cmd_start_real, About, Command1}) {
        connect(b, &picture_button::mouse_moved, this, [this, b] { show_hover_picture(b); });
        connect(b, &picture_button::pointer_left, this, [this, b] { show_normal_picture(b); });
    }
    for (QWidget* w : std::initializer_list<QWidget*>{Image1, txtTestDescription, author_name2, lblFeedback,
                                                      Vantry_Start, Vantry_Help, Vantry_Exit})
        w->installEventFilter(this);
}

Welcome::~Welcome() = default;

Qt::WindowFlags Welcome::child_window_flags() const
{
    return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

QList<picture_button*> Welcome::picture_buttons() const
{
    return {cmd_start_real, Start_Quiz, help_command, About, Command1};
}

void Welcome::trap(const QString& procedure, const step_error& error)
{
    context_.log.append(procedure, kSource, error);
}

void Welcome::load_failed(const step_error& error)
{
    trap(kLoadLabel, error);
}

void Welcome::form_load()
{
    QPointer<Welcome> self(this);
    ui::window_registry& windows = context_.windows;
    const QString command_line = context_.command_line;
    const bool study_saver = aaa_kv::is_study_saver_command_line(command_line);
    const QString loading = QStringLiteral("loading");
    const QString me = QStringLiteral("Welcome");

    // 1. The author balloon.
    balloon_ = std::make_unique<CTooltip>();
    balloon_->set_Style(1);
    balloon_->set_Icon(1);

    // 2. The animated splash, waited for on the first start only.
    if (!study_saver && settings.first_start == -1) {
        windows.load(loading);
        windows.show(loading);
        settings.first_start = 0;
        windows.wait_while([] { return settings.modal_wait == -1; }, this);
        if (!self || is_unloaded() || windows.ending())
            return;
    }
    // 3. The splash again, standing still while the bank loads.
    if (!study_saver) {
        if (QWidget* splash = windows.show(loading)) {
            splash->repaint();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!self || is_unloaded() || windows.ending())
                return;
        }
    }
    // 4.
    settings.program_folder = with_trailing_slash(context_.application_folder);
    // 5. The bank; an id of no test of this edition ends the program here.
    const aaa_kv::selection_result selected = select_bank_(command_line);
    if (selected.outcome != aaa_kv::selection::loaded) {
        context_.prompts.message(QString::fromUtf16(aaa_kv::kUnknownTestMessage), ui::buttons::ok);
        windows.end_program();
        return;
    }
    if (selected.bank_error)
        load_failed(*selected.bank_error);
    // The bank's pictures, exhibits and pages come from the data folder.
    if (!QFileInfo(settings.data_folder).isDir())
        load_failed(step_error::of(error_code::folder_missing, settings.data_folder));
    // 6.
    settings.edition_name = startup::edition_name_of(program.data_file_name);
    settings.feedback_address = startup::feedback_address_for(settings.edition_name);
    // 7. An OEM's background picture.
    if (auto failed = load_picture(Image1, QStringLiteral("oemsplash.jpg")))
        load_failed(*failed);
    // 8.
    for (const step_error& error : startup::read_oem_file(QStringLiteral("oem.oem")))
        load_failed(error);
    // 9.
    windows.unload(QStringLiteral("finalscore"));
    // 10.
    windows.hide(me);
    setCursor(Qt::WaitCursor);
    // 11. - 13.
    startup::round_question_count();
    txtTestDescription->setText(test_header.test_description);
    lRelease->setText(test_header.test_release);
    startup::number_question_table();
    // 14. - 15.
    windows.unload(QStringLiteral("quest"));
    windows.unload(loading);
    // 16.
    cmd_start_real->show();
    Start_Quiz->hide();
    // 17. Partner looks.
    if (const step_result damaged = find_partner_edition(settings.program_folder))
        load_failed(*damaged);
    apply_partner_looks();
    // 18. - 19. Captions.
    test_name->show_text(test_header.test_name);
    setWindowTitle(startup::welcome_caption());
    author_name2->setText(test_header.author_email);
    // 20. The feedback link.
    const startup::feedback_link_state feedback = startup::feedback_link(context_.store, test_header.test_id);
    if (feedback.shown) {
        lblFeedback->show();
        if (!feedback.caption.isEmpty())
            lblFeedback->setText(feedback.caption);
    }
    // 21.
    quiz_run.questions_to_ask = startup::default_questions_to_ask();
    // 22.
    repaint();
    unsetCursor();
    // 23. The write probe.
    if (startup::write_probe(QDir::currentPath(), context_.log) == startup::probe_result::failed)
        context_.prompts.message(QString::fromUtf16(startup::kPermissionMessage), ui::buttons::ok,
                                 QString::fromUtf16(startup::kPermissionTitle));
    if (!self || is_unloaded() || windows.ending())
        return;
    // 24. The study saver.
    if (study_saver) {
        program.study_saver_mode = 1;
        windows.hide(me);
        if (!windows.show(QStringLiteral("Security")) && !windows.ending())
            load_failed(step_error::of(error_code::window_missing, QStringLiteral("Security")));
        if (!self || is_unloaded() || windows.ending())
            return;
    }
    // 25.
    if (oem_info.oem_code == u"vantry")
        cmd_start_real->hide();
    // 26.
    normal_pictures_.clear();
    for (picture_button* b : picture_buttons())
        normal_pictures_.insert(b, b->picture());
    // 27. The keyboard starts on Start: the frame takes this focus along
    // when it shows the window, whether or not it is active yet.
    if (!cmd_start_real->isHidden())
        cmd_start_real->setFocus();
    windows.show(me);
    Module1::prepare_form(this);
}

void Welcome::apply_partner_looks()
{
    const partner_looks looks = current_partner_looks();
    if (looks.brindle_greeting) {
        lblOEMGreeting->setText(QString::fromUtf16(kBrindleGreeting));
        lblOEMGreeting->show();
    }
    if (looks.merrow_logo) {
        if (auto failed = load_picture(Image2, settings.program_folder + QStringLiteral("merrowlogo.jpg")))
            load_failed(*failed);
        Image2->show();
        Image2->raise();
    }
    if (looks.vantry_layout)
        apply_vantry_layout();
}

void Welcome::apply_vantry_layout()
{
    // The background box fills the narrower window, behind the three
    // picture buttons.
    setFixedSize(ui::twips(5800), ui::twips(7390));
    pic_pollex->setGeometry(rect());
    pic_pollex->setScaledContents(true);
    pic_pollex->setPixmap(pictures::vantry_background(size()));
    pic_pollex->setAccessibleName(QStringLiteral("Vantry Practice Test"));
    if (auto failed = load_picture(pic_pollex, QStringLiteral("vantrybackground.jpg")))
        load_failed(*failed);
    pic_pollex->show();
    pic_pollex->lower();
    for (QLabel* l : {Vantry_Start, Vantry_Help, Vantry_Exit}) {
        l->show();
        l->raise();
    }
    setAutoFillBackground(true);
    QPalette back = palette();
    back.setColor(QPalette::Window, kVantryYellow);
    setPalette(back);
    for (QWidget* w : std::initializer_list<QWidget*>{About, lblLabels_2, author_name2, Image1, test_name, Label2,
                                                      Start_Quiz, Command1, help_command, lRelease, Label5,
                                                      txtTestDescription})
        w->hide();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == Image1 || w == Image2)
            continue;
        QPalette colors = w->palette();
        colors.setColor(QPalette::Window, kVantryYellow);
        colors.setColor(QPalette::Button, kVantryYellow);
        w->setPalette(colors);
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->adjustSize();
}

bool Welcome::form_query_unload(ui::unload_mode mode)
{
    if (mode == ui::unload_mode::close_box)
        settings.exit_requested = -1;
    return true;
}

void Welcome::form_unload()
{
    hide_author_tip();
    ui::window_registry& windows = context_.windows;
    for (const char* name : {"quest", "pick_a_quiz", "finalscore", "Exhibit", "Diagram"}) {
        const QString window = QString::fromLatin1(name);
        // The results window's own Load closes the chain that ends here;
        // it stays.
        if (window == u"finalscore" && windows.is_loading(window))
            continue;
        windows.unload(window);
    }
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (settings.exit_requested == -1)
        windows.end_program();
}

void Welcome::form_activate()
{
    QMdiArea* area = context_.windows.mdi_area();
    const QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    if (!active || active->widget() != this)
        return;
    if (!cmd_start_real->isHidden())
        cmd_start_real->setFocus();
    // The splash that had the keyboard is gone and left none of the
    // program's windows active (a desktop without a window manager moves
    // it nowhere): the frame takes it, so that the keys reach Start.
    QWidget* frame = window();
    if (frame != this && frame->isVisible() && !QApplication::activeWindow())
        frame->activateWindow();
}

bool Welcome::event(QEvent* event)
{
    // The frame itself may become the active window only after this window
    // was activated inside it (the window system answers later): Start gets
    // the focus then as well, unless the frame is about to give the keyboard
    // back to a control of this window (Help, after the box that Help
    // opened). The frame puts the focus back only after this event, so its
    // own focus control is asked, not the application's, which has none yet.
    if (event->type() == QEvent::WindowActivate && !isWindow() && !is_unloaded()) {
        const QWidget* focused = window()->focusWidget();
        if (!focused || !isAncestorOf(focused))
            form_activate();
    }
    return ui::managed_window::event(event);
}

void Welcome::start_quiz_click_sub()
{
    ui::window_registry& windows = context_.windows;
    const QString label = QStringLiteral("start_quiz_click_sub()");
    const QString chooser = QStringLiteral("pick_a_quiz");
    windows.unload(QStringLiteral("About1"));
    QWidget* loaded = windows.hide(chooser);
    if (!loaded && !windows.ending())
        trap(label, step_error::of(error_code::window_missing, chooser));
    Module1::prepare_form(loaded);
    if (!windows.show(chooser) && !windows.ending())
        trap(label, step_error::of(error_code::window_missing, chooser));
    windows.hide(QStringLiteral("Welcome"));
}

void Welcome::cmd_start_real_Click()
{
    start_quiz_click_sub();
}

void Welcome::Start_Quiz_Click()
{
    start_quiz_click_sub();
}

void Welcome::help_command_Click()
{
    Module1::open_document(context_, this, settings.program_folder + QString::fromUtf16(startup::kHelpDocument),
                           ui::show_command::normal);
}

void Welcome::About_Click()
{
    QPointer<Welcome> self(this);
    ui::window_registry& windows = context_.windows;
    windows.unload(QStringLiteral("About1"));
    settings.return_form = QStringLiteral("welcome");
    if (QWidget* about = windows.show(QStringLiteral("About1")))
        about->raise();
    windows.hide(QStringLiteral("Welcome"));
    settings.modal_wait = -1;
    const auto ended = windows.wait_while([] { return settings.modal_wait == -1; }, this);
    if (ended == ui::window_registry::wait_end::program_ending)
        return;
    settings.return_form.clear();
    if (ended == ui::window_registry::wait_end::window_gone || !self)
        return;
    windows.show(QStringLiteral("Welcome"));
    // The keyboard goes back to About, which opened the window, not to
    // Start, where the window's activation puts it.
    if (self && !self->is_unloaded() && About->isVisible())
        ui::focus_in_window(this, About);
}

void Welcome::Command1_Click()
{
    Module1::exit_program(context_);
    context_.windows.end_program();
}

void Welcome::author_name2_Click()
{
    Module1::mail_to(context_, this, author_name2->text());
}

void Welcome::lblFeedback_Click()
{
    if (context_.prompts.message(QString::fromUtf16(startup::kSurveyQuestion), ui::buttons::ok_cancel,
                                 QString::fromUtf16(startup::kSurveyTitle))
        != ui::answer::ok)
        return;
    QString email = read_setting(context_.store, setting_key::email);
    if (email.isEmpty())
        email = context_.prompts
                    .input(QString::fromUtf16(startup::kEmailPrompt), QString::fromUtf16(startup::kEmailTitle),
                           email)
                    .value_or(QString());
    write_setting(context_.store, setting_key::email, email);
    Module1::open_document(context_, this,
                           startup::survey_link(edition_config::survey_page(), test_header.test_id, email,
                                                test_header.test_name),
                           ui::show_command::maximized);
    write_setting(context_.store, setting_key::survey_done, QStringLiteral("yes"), test_header.test_id);
}

void Welcome::show_author_tip()
{
    if (balloon_shown_ == -1 || test_header.author_bio.size() < 3 || !balloon_)
        return;
    balloon_shown_ = -1;
    balloon_->set_Title(QString::fromUtf16(startup::kAuthorTipTitle));
    balloon_->set_TipText(test_header.author_bio);
    balloon_->Create(this);
}

void Welcome::hide_author_tip()
{
    if (balloon_shown_ == 0)
        return;
    balloon_shown_ = 0;
    if (balloon_)
        balloon_->Destroy();
}

QPixmap Welcome::normal_picture(const picture_button* button) const
{
    return normal_pictures_.value(button);
}

void Welcome::show_hover_picture(picture_button* over)
{
    for (picture_button* b : picture_buttons()) {
        if (b == over)
            b->set_picture(b->down_picture());
        else
            show_normal_picture(b);
    }
}

void Welcome::show_normal_picture(picture_button* button)
{
    const QPixmap normal = normal_pictures_.value(button);
    if (!normal.isNull())
        button->set_picture(normal);
}

bool Welcome::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove) {
        if (watched == Image1) {
            hide_author_tip();
            show_hover_picture(nullptr);
        } else if (watched == txtTestDescription) {
            hide_author_tip();
        } else if (watched == author_name2) {
            show_author_tip();
        }
    } else if (type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && widget && widget->rect().contains(mouse->position().toPoint())) {
            if (watched == author_name2)
                author_name2_Click();
            else if (watched == lblFeedback)
                lblFeedback_Click();
            else if (watched == Vantry_Start)
                Vantry_Start_Click();
            else if (watched == Vantry_Help)
                Vantry_Help_Click();
            else if (watched == Vantry_Exit)
                Vantry_Exit_Click();
        }
    }
    return ui::managed_window::eventFilter(watched, event);
}

void Welcome::mouseMoveEvent(QMouseEvent* event)
{
    hide_author_tip();
    ui::managed_window::mouseMoveEvent(event);
}

void Welcome::resizeEvent(QResizeEvent* event)
{
    Image1->setGeometry(rect());
    ui::managed_window::resizeEvent(event);
}

}  // namespace tamsel
