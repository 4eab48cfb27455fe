/*
 * Runs the window in one of two modes, picked once in form_load from program.study_saver_mode, and
 * most handlers check saver_mode_ before acting. In card mode deck_ and text1_ hold the card
 * state: turn_card and skip_card rewrite the text and report when the deck is done, and
 * cards_completed then hands control back to the chooser. In saver mode a 1000 ms FadeTimer ticks
 * timeline_ and order_, which choose saver_entry_ and the step to paint on the stage labels, while
 * a 20 ms scrolllogo timer moves the logo box. Keys and real mouse moves reach end_saver, which
 * unloads the window and ends the program.
 */
#include "study/sec_form.h"

#include "model/run_state.h"
#include "platform/window_tools.h"
#include "startup/builtin_pictures.h"
#include "startup/module1_ui.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace tamsel::Security {

namespace {

// The registry name: register_window adds the window under it, and open_flash_cards,
// cards_completed, Command3_Click and end_saver show or unload it by it.
const QString kName = QStringLiteral("Security");
// The frame window: both loads hide it, and leaving the cards shows it again before the next
// window.
const QString kFrame = QStringLiteral("MDI_MAIN");
const QString kChooser = QStringLiteral("pick_a_quiz");
const QString kWelcome = QStringLiteral("Welcome");
// end_saver passes this title to close_windows_titled.
const QString kSaverTitle = QStringLiteral("tamsel_study_saver");
// The card window's background, and also the right end of the gradient on the saver logo's band.
const QColor kCardBack(46, 118, 171);
// The back colour of a correct answer; fade_out compares each answer's back with it so that only
// marked labels are reset.
const QColor kMarked(0, 204, 0);
// The stage's colour and the first fore colour of every stage label, so a new label cannot be seen
// until a fade or show_answers gives it another colour.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// Design sizes, twips.
constexpr int kDesignWidth = 9165;
constexpr int kDesignHeight = 6930;
constexpr int kLogoWidth = 4815;
constexpr int kLogoHeight = 1815;
constexpr int kQuestnumWidth = 2055;
// Fixed ratio used by to_twips: 1920 pixels give 1920 * 15 = 28800 twips.
constexpr int kTwipsPerPixel = 15;

// Texts keep CR LF as line ends; the controls show one line break for it.
QString shown(const QString& text)
{
    QString out = text;
    // CR LF goes first: "a\r\nb" becomes "a\nb" here, whereas replacing the lone CR first would
    // give "a\n\nb".
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Any CR left over on its own also becomes a single break.
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

void set_fore(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

// A stage label's back colour. Black is the stage's own colour: such a label
// is drawn without a background, so that an empty label lying over another
// one never hides its text.
void set_label_back(QWidget* w, const QColor& color)
{
    ui::fill_background(w, color);
    // Autofill is off only for black, so a black label is see-through over the black stage, while
    // green (a marked answer) is painted.
    w->setAutoFillBackground(color != kBlack);
}

QColor back_of(const QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

void set_point_size(QWidget* w, int points)
{
    QFont font = w->font();
    font.setPointSize(points);
    w->setFont(font);
}

// A label that grows downward with its text at its width.
void fit_height(QLabel* label)
{
    // An empty label falls back to one line of its font instead of the height heightForWidth gives
    // for no text.
    const int height = label->text().isEmpty() ? label->fontMetrics().height()
                                                : label->heightForWidth(label->width());
    // qMax keeps each label at least one line tall, so stack_answer_labels always leaves room for
    // every slot.
    label->resize(label->width(), qMax(height, label->fontMetrics().height()));
}

int to_twips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

// Word-wrapped plain text aligned to the top, black on black: a label made here stays invisible
// until fade_in or the answer step changes its fore colour.
QLabel* stage_label(QWidget* parent, const QFont& font, Qt::Alignment align)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(align | Qt::AlignTop);
    label->setFont(font);
    set_fore(label, kBlack);
    set_label_back(label, kBlack);
    return label;
}

// The logo picture of the saver's logo box: the maker's name on a band over
// a light panel, drawn here so that it cannot go missing.
QPixmap saver_logo(QSize size)
{
    QPixmap picture(size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient panel(0, 0, 0, size.height());
    panel.setColorAt(0, QColor(250, 250, 250));
    panel.setColorAt(1, QColor(205, 222, 238));
    p.fillRect(picture.rect(), panel);
    // The top band takes 28% of the height: a 100-pixel-high logo gets a 28-pixel band.
    const int band = size.height() * 28 / 100;
    QLinearGradient top(0, 0, size.width(), 0);
    top.setColorAt(0, QColor(20, 62, 108));
    top.setColorAt(1, kCardBack);
    p.fillRect(QRect(0, 0, size.width(), band), top);
    QFont mark = ui::design_font(QStringLiteral("Arial"), 15, true);
    mark.setItalic(true);
    p.setFont(mark);
    p.setPen(kWhite);
    // Both texts share the band, one aligned left and one right, each inset 8 pixels from its
    // side.
    p.drawText(QRect(8, 0, size.width() - 16, band), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tamsel"));
    p.setFont(ui::design_font(QStringLiteral("Arial"), 8, true));
    p.setPen(QColor(255, 214, 90));
    p.drawText(QRect(8, 0, size.width() - 16, band), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("STUDY SAVER"));
    p.setPen(QPen(QColor(20, 62, 108), 2));
    // The 2-pixel frame is inset by 1 so the whole pen width lands inside the picture.
    p.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    return picture;
}

// The built-in partner picture (Merrow, a certification web site).
QPixmap partner_logo(QSize size)
{
    QPixmap picture(size);
    picture.fill(QColor(24, 24, 24));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(196, 30, 58));
    // A circle with a diameter of the height less 12 sits at the left, 6 pixels in; at 40 pixels
    // high it is 28 across, and the name starts 40 pixels from the left.
    p.drawEllipse(QRect(6, 6, size.height() - 12, size.height() - 12));
    p.setFont(ui::design_font(QStringLiteral("Arial"), 14, true));
    p.setPen(kWhite);
    p.drawText(QRect(6, 6, size.height() - 12, size.height() - 12), Qt::AlignCenter, QStringLiteral("M"));
    p.drawText(QRect(size.height(), 0, size.width() - size.height(), size.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Merrow"));
    return picture;
}

// The saver's stage: reports every mouse move over it in twips. The
// labels and the logo box on it cover much of the screen; they track the
// mouse too and pass their moves on, so that a move anywhere counts.
class stage final : public QWidget {
public:
    // Mouse tracking lets moves arrive with no button held, which is all the saver waits for.
    stage(sec_form* form, QWidget* parent) : QWidget(parent), form_(form) { setMouseTracking(true); }

    // Must run after every child of the stage exists; the constructor calls it once the logo box
    // and its labels are made.
    void track_children()
    {
        for (QWidget* child : findChildren<QWidget*>())
            child->setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A move passed on from a child arrives already mapped to the stage's own coordinates; it
        // is turned into twips here before the form sees it.
        const QPoint at = event->position().toPoint();
        form_->Frame1_MouseMove(to_twips(at.x()), to_twips(at.y()));
    }

private:
    sec_form* form_;
};

}  // namespace

// Draws the saver logo at its current size and hands every key to Picture1_KeyDown; StrongFocus
// lets the focus that scrolllogo_Timer sets actually land here.
class logo_box final : public QWidget {
public:
    logo_box(sec_form* form, QWidget* parent) : QWidget(parent), form_(form)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The logo is drawn again only when the box's size has changed, so the paints caused by
        // the 20 ms scroll reuse the cached pixmap.
        if (picture_.size() != size())
            picture_ = saver_logo(size());
        QPainter(this).drawPixmap(0, 0, picture_);
    }
    // The key itself is ignored: any key ends the saver.
    void keyPressEvent(QKeyEvent*) override { form_->Picture1_KeyDown(); }

private:
    sec_form* form_;
    QPixmap picture_;
};

void register_window(ui::app_context& context)
{
    // The factory holds context by reference, so the context has to outlive the registry entry;
    // the window gets the default random source.
    context.windows.add(kName, ui::placement::top_level, [&context] { return new sec_form(context); });
}

ui::managed_window* open_flash_cards(ui::app_context& context)
{
    return context.windows.show(kName);
}

sec_form::sec_form(ui::app_context& context, random_source& random)
    : ui::managed_window(context.windows), context_(context), random_(random)
{
    // No title bar, no border, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(kName);
    setFont(ui::design_font(QStringLiteral("Arial"), 20.25, true));
    ui::fill_background(this, kCardBack);
    // The design size is 9165 by 6930 twips; ui::twips turns it into pixels.
    resize(ui::twips(kDesignWidth), ui::twips(kDesignHeight));

    const QFont card_font = ui::design_font(QStringLiteral("Arial"), 12, true);
    Label2 = new QLabel(QStringLiteral("Flash Cards"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    set_fore(Label2, kWhite);
    Label2->setGeometry(ui::twips_rect(240, 180, 8685, 540));

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Question"));
    Text1->setFont(card_font);
    Text1->setReadOnly(true);
    // Read-only text with a scroll bar that is always there, so long answers can still be
    // scrolled.
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setGeometry(ui::twips_rect(360, 840, 8445, 4920));
    // eventFilter receives the text's focus events and moves the focus away.
    Text1->installEventFilter(this);

    cmd_main = new QPushButton(QStringLiteral("Question"), this);
    cmd_main->setObjectName(QStringLiteral("cmd_main"));
    cmd_main->setFont(card_font);
    cmd_main->setGeometry(ui::twips_rect(2895, 6000, 3375, 555));
    connect(cmd_main, &QPushButton::clicked, this, [this] { cmd_main_Click(); });

    cmd_next = new QPushButton(QStringLiteral("Next"), this);
    cmd_next->setObjectName(QStringLiteral("cmd_next"));
    cmd_next->setFont(card_font);
    cmd_next->setGeometry(ui::twips_rect(360, 6000, 1575, 555));
    cmd_next->hide();
    connect(cmd_next, &QPushButton::clicked, this, [this] { cmd_next_Click(); });

    Command3 = new QPushButton(QStringLiteral("Exit"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setFont(card_font);
    Command3->setGeometry(ui::twips_rect(7230, 6000, 1575, 555));
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    // The saver's stage, in front of the cards.
    Frame1 = new stage(this, this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::fill_background(Frame1, kBlack);
    // This is only the design size; layout_stage sets the stage to the full-screen rect later.
    Frame1->setGeometry(rect());
    Frame1->hide();

    lblQuestnum = stage_label(Frame1, ui::design_font(QStringLiteral("Arial"), 26.25, true), Qt::AlignRight);
    lblQuestnum->setObjectName(QStringLiteral("lblQuestnum"));
    lblQuestion = stage_label(Frame1, ui::design_font(QStringLiteral("Arial"), 26.25, true), Qt::AlignLeft);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    // Slot 0 of lblAnswer stays empty so slot k matches answer k, which runs 1..kAnswerSlots.
    for (int k = 1; k <= kAnswerSlots; ++k) {
        lblAnswer[k] = stage_label(Frame1, ui::design_font(QStringLiteral("MS Sans Serif"), 24, false), Qt::AlignLeft);
        lblAnswer[k]->setObjectName(QStringLiteral("lblAnswer_%1").arg(k));
    }

    // As a child of the stage the logo box hides and shows along with it.
    Picture1 = new logo_box(this, Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->resize(ui::twips(kLogoWidth), ui::twips(kLogoHeight));
    // The labels in the box keep a 6-pixel margin on each side.
    const int inner = Picture1->width() - 12;
    Label1 = new QLabel(QStringLiteral("Showing Questions From:"), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(ui::design_font(QStringLiteral("Arial"), 8.25, false));
    set_fore(Label1, QColor(255, 0, 0));
    Label1->setGeometry(6, ui::twips(570), inner, ui::twips(240));
    lblTestinfo = new QLabel(QStringLiteral("Test Info Here"), Picture1);
    lblTestinfo->setObjectName(QStringLiteral("lblTestinfo"));
    lblTestinfo->setTextFormat(Qt::PlainText);
    lblTestinfo->setFont(ui::design_font(QStringLiteral("MS Sans Serif"), 9.75, true));
    lblTestinfo->setAlignment(Qt::AlignCenter);
    lblTestinfo->setWordWrap(true);
    set_fore(lblTestinfo, kBlack);
    lblTestinfo->setGeometry(6, ui::twips(810), inner, ui::twips(660));
    Label3 = new QLabel(QStringLiteral("Copyright (c) Tamsel. All rights reserved."), Picture1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(ui::design_font(QStringLiteral("Arial"), 6.75, true));
    Label3->setAlignment(Qt::AlignCenter);
    set_fore(Label3, QColor(64, 64, 64));
    Label3->setGeometry(6, ui::twips(1500), inner, ui::twips(240));
    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(6, ui::twips(540), ui::twips(1800), ui::twips(300));
    // The partner picture is drawn once at the label's size and stays hidden until form_activate
    // finds the partner.
    Image1->setPixmap(partner_logo(Image1->size()));
    Image1->setAccessibleName(QString::fromUtf16(pictures::kMerrowLogoName));
    Image1->hide();
    Image2 = new QLabel(Picture1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(Picture1->rect());
    // Covers the whole box and scales whatever picture form_activate loads into it.
    Image2->setScaledContents(true);
    Image2->setAccessibleName(QString::fromUtf16(pictures::kVantryLogoName));
    Image2->hide();

    // Frame1 is declared as a plain QWidget; it was created as a stage above, which is what makes
    // this cast hold.
    static_cast<stage*>(Frame1)->track_children();

    FadeTimer = new QTimer(this);
    FadeTimer->setObjectName(QStringLiteral("FadeTimer"));
    // One timeline step a second.
    FadeTimer->setInterval(1000);
    connect(FadeTimer, &QTimer::timeout, this, [this] { FadeTimer_Timer(); });
    scrolllogo = new QTimer(this);
    scrolllogo->setObjectName(QStringLiteral("scrolllogo"));
    // One logo step every 20 ms.
    scrolllogo->setInterval(20);
    connect(scrolllogo, &QTimer::timeout, this, [this] { scrolllogo_Timer(); });
}

sec_form::~sec_form() = default;

QSize sec_form::screen_size() const
{
    // The form may have no screen before it is shown, so the primary screen is used, and 0 by 0
    // when there is none at all.
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    return where ? where->geometry().size() : QSize(0, 0);
}

QSize sec_form::screen_twips() const
{
    const QSize pixels = screen_size();
    return {to_twips(pixels.width()), to_twips(pixels.height())};
}

int sec_form::question_entry() const
{
    // Keeps the row index inside 0..kMaxQuestions before question_table is read, e.g. an entry of
    // -3 reads row 0.
    return qBound<int>(0, saver_entry_, kMaxQuestions);
}

void sec_form::show_cursor()
{
    // Works like a display count: each hide lowers it and each show raises it, and the cursor
    // comes back only at 0 or above, so two hides need two shows.
    if (++cursor_counter_ >= 0)
        unsetCursor();
}

void sec_form::hide_cursor()
{
    // The cursor goes blank as soon as the count drops below 0, e.g. from 0 to -1.
    if (--cursor_counter_ < 0)
        setCursor(Qt::BlankCursor);
}

// ---------------------------------------------------------------- Load

void sec_form::form_load()
{
    const QSize screen = screen_size();
    // Screen class from the pixel size; saver_font_size uses it to pick the stage fonts.
    screen_class_ = Security::screen_class(screen.width(), screen.height());
    // Only the value 1 selects the saver; any other value gives the flash cards.
    saver_mode_ = program.study_saver_mode == 1;
    if (saver_mode_)
        load_study_saver();
    else
        load_flash_cards();
}

void sec_form::load_flash_cards()
{
    context_.windows.hide(kFrame);
    // If the window was unloaded by this point, neither mode starts its deck or its timers.
    if (is_unloaded())
        return;
    // Not on top; the design size, in the middle of the screen (there is no
    // title bar to move it by).
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (const QScreen* where = QGuiApplication::primaryScreen())
        move(where->availableGeometry().center() - rect().center());

    // The deck is shuffled with the form's random source; its card count is copied to program, and
    // counting starts at card 1.
    deck_ = open_deck(random_);
    program.card_count = deck_.card_count;
    deck_.card_position = 1;
    show_quest();
    // After show_quest the card text is passed through html_to_text and stored again, so text1_
    // holds plain text.
    set_card_text(html_to_text(text1_));
}

void sec_form::load_study_saver()
{
    context_.windows.hide(kFrame);
    if (is_unloaded())
        return;
    // The whole screen, on top.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen())
        setGeometry(where->geometry());
    setWindowState(Qt::WindowFullScreen);
    for (QWidget* card : std::initializer_list<QWidget*>{Label2, Text1, cmd_main, cmd_next, Command3})
        card->hide();
    Frame1->setGeometry(rect());
    Frame1->show();
    Frame1->raise();

    // Timeline and order are built from these settings; the timers only fire after control returns
    // to the event loop, so both exist by the first tick.
    saver_settings_ = read_saver_settings(context_.store);
    FadeTimer->start();
    scrolllogo->start();
    timeline_.emplace(saver_settings_);
    order_.emplace(saver_settings_, random_);
    if (saver_settings_.random_order != 0)
        program.card_count = question_count;
    saver_entry_ = order_->entry();

    questnum_width_ = kQuestnumWidth;
    // The first layout gives the question label a width for fit_question_width; the second one
    // runs after the text and font have changed the label heights.
    layout_stage();
    show_saver_question();
    hide_cursor();
    layout_stage();
    // The empty answer labels wait under the first question, as they do
    // under every later one.
    stack_answer_labels();
}

void sec_form::form_activate()
{
    if (saver_mode_) {
        lblTestinfo->setText(test_header.test_name);
        // For this code the picture covers the box and the three text labels are hidden; the
        // picture is shown even when its file fails to load.
        if (oem_info.oem_code == u"vantry") {
            QPixmap picture;
            if (picture.load(settings.program_folder + QStringLiteral("vantryoptions.jpg")))
                Image2->setPixmap(picture);
            Image2->show();
            Image2->raise();
            Label1->hide();
            lblTestinfo->hide();
            Label3->hide();
        }
    } else {
        Frame1->hide();
        cmd_next->hide();
    }
    // The partner logo replaces Label1 only when partner_found is -1 and the code matches, in
    // either mode.
    if (oem_info.partner_found == -1 && oem_info.oem_code == u"mrw") {
        Image1->show();
        Label1->hide();
    }
}

bool sec_form::form_query_unload(ui::unload_mode mode)
{
    // Only close-box requests are caught; other unload modes, and any close while end_saver is
    // already running, go through unchanged.
    if (mode != ui::unload_mode::close_box || ending_)
        return true;
    // A close request from outside (the desktop's close keys) must not
    // leave the program running with every window hidden: the saver ends
    // the program as a key would, the cards go back as Exit does.
    if (saver_mode_)
        end_saver(true);
    else
        Command3_Click();
    // This close is refused; the path chosen above unloads the window itself.
    return false;
}

void sec_form::form_unload()
{
    FadeTimer->stop();
    scrolllogo->stop();
    // Balances the hide_cursor of the saver load; after end_saver(true) the count goes -1, 0, then
    // 1 here, and the cursor stays shown.
    show_cursor();
}

// ---------------------------------------------------------------- Cards

void sec_form::set_card_text(const QString& text)
{
    // text1_ keeps CR LF; only the control gets the shown() form.
    text1_ = text;
    Text1->setPlainText(shown(text));
}

void sec_form::show_quest()
{
    cmd_main->setText(QStringLiteral("Show Answer"));
    set_card_text(show_card_question(deck_));
}

void sec_form::show_answer()
{
    deck_.card_side = 0;
    cmd_main->setText(QStringLiteral("Show Next Question"));
    // Appends the answer side to the question already on the card and moves the position on by
    // one.
    set_card_text(text1_ + answer_side_text(deck_.card_entry));
    ++deck_.card_position;
}

void sec_form::cmd_main_Click()
{
    if (is_unloaded())
        return;
    QString text = text1_;
    // turn_card rewrites the copy of the text and reports what is now shown; on the last card it
    // reports the deck done instead.
    const turn_result turned = turn_card(deck_, text);
    if (turned == turn_result::cards_completed) {
        cards_completed();
        return;
    }
    // answer_shown means the next press brings a new question; any other result means the question
    // side is up.
    cmd_main->setText(turned == turn_result::answer_shown ? QStringLiteral("Show Next Question")
                                                          : QStringLiteral("Show Answer"));
    set_card_text(text);
}

void sec_form::cmd_next_Click()
{
    if (is_unloaded())
        return;
    QString text;
    // skip_card fills the empty text with the next card's text unless the deck is done.
    if (skip_card(deck_, text) == turn_result::cards_completed) {
        cards_completed();
        return;
    }
    set_card_text(text);
}

void sec_form::cards_completed()
{
    ui::app_context& context = context_;
    context.prompts.message(QString::fromUtf16(kCardsCompletedMessage), ui::buttons::ok,
                            QString::fromUtf16(kCardsCompletedTitle));
    // The message box waits for its answer; if the program began ending meanwhile, nothing more is
    // opened.
    if (context.windows.ending())
        return;
    // The chooser (its Load runs again) in the frame, which comes back with it.
    context.windows.show(kFrame);
    context.windows.show(kChooser);
    context.windows.unload(kName);
}

void sec_form::Command3_Click()
{
    if (is_unloaded())
        return;
    ui::app_context& context = context_;
    // The frame is shown before the welcome window so that window can appear inside it.
    context.windows.show(kFrame);
    // Loading the welcome window runs the start-up sequence again (bank,
    // captions, partner looks); its Load shows it at the end.
    context.windows.show(kWelcome);
    // If the welcome load started the program's end, the autostart and the unload are skipped.
    if (context.windows.ending())
        return;
    Module1::edition_autostart();
    context.windows.unload(kName);
}

bool sec_form::eventFilter(QObject* watched, QEvent* event)
{
    // Text1.GotFocus: the card text never keeps the focus or a selection.
    if (watched == Text1 && event->type() == QEvent::FocusIn && !saver_mode_) {
        QTextCursor cursor = Text1->textCursor();
        cursor.clearSelection();
        Text1->setTextCursor(cursor);
        cmd_main->setFocus();
    }
    return ui::managed_window::eventFilter(watched, event);
}

void sec_form::paintEvent(QPaintEvent* event)
{
    ui::managed_window::paintEvent(event);
    if (saver_mode_)
        return;
    // Line1 .. Line4: a border 5 pixels wide along the edges.
    QPainter p(this);
    p.setPen(QPen(kBlack, 5));
    p.setBrush(Qt::NoBrush);
    // Inset so the 5-pixel pen, centred on the outline, lies within the window on every side.
    p.drawRect(rect().adjusted(2, 2, -3, -3));
}

// ---------------------------------------------------------------- Saver

void sec_form::resizeEvent(QResizeEvent* event)
{
    ui::managed_window::resizeEvent(event);
    // The stage depends on the window size only in saver mode.
    if (saver_mode_)
        layout_stage();
}

void sec_form::layout_stage()
{
    const QSize screen = screen_twips();
    Frame1->setGeometry(rect());
    // Lefts, widths and the top come from the screen width in twips and the number label's width.
    const saver_layout layout = layout_saver(screen.width(), questnum_width_);
    lblQuestnum->setGeometry(ui::twips(layout.questnum_left), ui::twips(layout.top),
                             ui::twips(questnum_width_), lblQuestnum->height());
    fit_height(lblQuestnum);
    lblQuestion->setGeometry(ui::twips(layout.question_left), ui::twips(layout.top),
                             ui::twips(layout.question_width), lblQuestion->height());
    fit_height(lblQuestion);
    for (int k = 1; k <= kAnswerSlots; ++k) {
        // Answers keep their vertical place; stack_answer_labels sets it.
        lblAnswer[k]->setGeometry(ui::twips(layout.answer_left), lblAnswer[k]->y(),
                                  ui::twips(layout.answer_width), lblAnswer[k]->height());
        fit_height(lblAnswer[k]);
    }
    // The logo box sits 30 twips in from the right and bottom: in a window 28800 twips wide its
    // left is 28800 - 4815 - 30 = 23955.
    logo_left_ = to_twips(width()) - kLogoWidth - 30;
    logo_top_ = to_twips(height()) - kLogoHeight - 30;
    Picture1->move(ui::twips(logo_left_), ui::twips(logo_top_));
}

void sec_form::show_saver_question()
{
    question_record& q = question_table[question_entry()];
    // The font size comes from the screen class and the question's length; a size of 0 or less
    // keeps the current fonts.
    const int points = saver_font_size(screen_class_, question_measure(q.question_text));
    if (points > 0) {
        set_point_size(lblQuestnum, points);
        set_point_size(lblQuestion, points);
    }
    lblQuestnum->setText(saver_number_text(saver_entry_));
    fit_height(lblQuestnum);
    // The table row is converted in place, so later visits find plain text already.
    q.question_text = html_to_text(q.question_text);
    lblQuestion->setText(shown(q.question_text));
    const int screen_width = screen_twips().width();
    // The width is worked out in twips from the label's left, its width and the screen width, then
    // turned back into pixels.
    lblQuestion->resize(ui::twips(fit_question_width(to_twips(lblQuestion->x()), to_twips(lblQuestion->width()),
                                                     screen_width)),
                        lblQuestion->height());
    fit_height(lblQuestion);
}

void sec_form::show_saver_answers()
{
    for (int k = 1; k <= kAnswerSlots; ++k)
        answer_prefixes_[k] = QString(QChar(u'A' + k - 1)) + QStringLiteral(". ");
    const question_record& q = question_table[question_entry()];
    // Only the first count slots get new text here.
    const int count = saver_answer_count(saver_entry_);
    for (int k = 1; k <= count; ++k)
        lblAnswer[k]->setText(shown(saver_answer_text(k, q.answers[k])));
    size_answer_fonts();
    // Restacks because the new texts and fonts have changed the heights.
    stack_answer_labels();
}

void sec_form::size_answer_fonts()
{
    const int points = saver_font_size(screen_class_, answers_measure(saver_entry_));
    if (points <= 0)
        return;
    for (int k = 1; k <= kAnswerSlots; ++k)
        set_point_size(lblAnswer[k], points);
}

void sec_form::stack_answer_labels()
{
    // The first answer starts 500 twips below the question, and each further one 300 twips below
    // the one before.
    int top = lblQuestion->y() + lblQuestion->height() + ui::twips(500);
    for (int k = 1; k <= kAnswerSlots; ++k) {
        fit_height(lblAnswer[k]);
        lblAnswer[k]->move(lblAnswer[k]->x(), top);
        top += lblAnswer[k]->height() + ui::twips(300);
    }
}

void sec_form::fade_in()
{
    // Black through red and yellow to white, in one pass.
    const auto paint = [this](const QColor& color) {
        set_fore(lblQuestion, color);
        set_fore(lblQuestnum, color);
    };
    // Three runs of 256 steps, (v,0,0), (255,v,0) and (255,255,v), ending on white.
    for (int v = 0; v <= 255; ++v)
        paint(QColor(v, 0, 0));
    for (int v = 0; v <= 255; ++v)
        paint(QColor(255, v, 0));
    for (int v = 0; v <= 255; ++v)
        paint(QColor(255, 255, v));
}

void sec_form::fade_out()
{
    // White down to black in 256 steps, answers included, ending on (0,0,0) so all labels are
    // hidden again.
    for (int s = 0; s <= 255; ++s) {
        const QColor grey(255 - s, 255 - s, 255 - s);
        set_fore(lblQuestion, grey);
        set_fore(lblQuestnum, grey);
        for (int k = 1; k <= kAnswerSlots; ++k)
            set_fore(lblAnswer[k], grey);
    }
    // Green backs go back to black so the next question starts unmarked.
    for (int k = 1; k <= kAnswerSlots; ++k)
        if (back_of(lblAnswer[k]) == kMarked)
            set_label_back(lblAnswer[k], kBlack);
}

void sec_form::highlight_correct_answers()
{
    const question_record& q = question_table[question_entry()];
    for (int k = 1; k <= kAnswerSlots; ++k)
        if (q.correct_marks[k] == 1)
            set_label_back(lblAnswer[k], kMarked);
}

void sec_form::FadeTimer_Timer()
{
    if (is_unloaded() || !timeline_ || !order_)
        return;
    const timeline_step step = timeline_->tick();
    // A new question is put up before the step's action, so a fade_in in the same tick applies to
    // it.
    if (step.advance) {
        order_->advance();
        saver_entry_ = order_->entry();
        show_saver_question();
        stack_answer_labels();
    }
    using action = timeline_step::action;
    switch (step.what) {
    case action::fade_in:
        fade_in();
        break;
    case action::show_answers: {
        // The answers turn white before their texts are set, so they appear at once without a
        // fade.
        const int count = saver_answer_count(saver_entry_);
        for (int k = 1; k <= count; ++k)
            set_fore(lblAnswer[k], kWhite);
        show_saver_answers();
        break;
    }
    case action::highlight:
        highlight_correct_answers();
        break;
    case action::fade_out:
        fade_out();
        break;
    case action::none:
        break;
    }
}

void sec_form::stop_saver()
{
    fade_out();
    FadeTimer->stop();
}

void sec_form::text_saver_step()
{
    // The older timeline changed texts only: the question shows in white as
    // soon as it is put up, the answers at their second; nothing fades and
    // nothing is marked.
    if (is_unloaded() || !timeline_ || !order_)
        return;
    const timeline_step step = timeline_->tick();
    if (step.advance) {
        order_->advance();
        saver_entry_ = order_->entry();
        show_saver_question();
        stack_answer_labels();
        // The question shows in white straight away, since this timeline has no fade.
        set_fore(lblQuestion, kWhite);
        set_fore(lblQuestnum, kWhite);
    }
    if (step.what == timeline_step::action::show_answers) {
        const int count = saver_answer_count(saver_entry_);
        for (int k = 1; k <= count; ++k)
            set_fore(lblAnswer[k], kWhite);
        show_saver_answers();
    }
}

void sec_form::scrolllogo_Timer()
{
    // Nothing moves in card mode; the focus is taken every tick so keys keep reaching the logo
    // box.
    if (is_unloaded() || !saver_mode_)
        return;
    Picture1->setFocus();
    // next_logo_left gives the new left from the current one, the box width and the window width,
    // all in twips.
    logo_left_ = next_logo_left(logo_left_, kLogoWidth, to_twips(width()));
    Picture1->move(ui::twips(logo_left_), ui::twips(logo_top_));
}

void sec_form::keyPressEvent(QKeyEvent* event)
{
    if (saver_mode_) {
        // Any key in saver mode ends the saver; in card mode keys get the usual handling.
        Picture1_KeyDown();
        return;
    }
    ui::managed_window::keyPressEvent(event);
}

void sec_form::Picture1_KeyDown()
{
    if (saver_mode_)
        end_saver(true);
}

void sec_form::Frame1_MouseMove(int x, int y)
{
    // mouse_ decides whether a reported position counts as a real move.
    if (saver_mode_ && mouse_.moved(x, y))
        end_saver(false);
}

void sec_form::end_saver(bool show_cursor_first)
{
    if (ending_ || is_unloaded())
        return;
    // Set before anything else, so a close request raised during the unload comes back through
    // form_query_unload and passes straight through.
    ending_ = true;
    ui::app_context& context = context_;
    // Only this program's own windows are looked at: the outside saver
    // program's windows are not ours to close.
    Module1::close_windows_titled(kSaverTitle);
    if (show_cursor_first)
        show_cursor();
    context.windows.unload(kName);
    context.windows.end_program();
}

}  // namespace tamsel::Security
