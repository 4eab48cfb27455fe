#include "startup/about1.h"

#include "model/run_state.h"
#include "platform/window_tools.h"
#include "startup/builtin_pictures.h"
#include "startup/module1_ui.h"
#include "startup/welcome_core.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QtMath>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tamsel {

namespace {

// A picture of the current directory, or nothing when it is missing or not
// a picture.
QPixmap picture_file(const QString& name)
{
    QPixmap picture;
    if (QFileInfo(name).isFile())
        picture.load(name);
    return picture;
}

}  // namespace

About1::About1(ui::app_context& context)
    : ui::managed_window(context.windows), context_(context)
{
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(ui::twips(5010), ui::twips(4875));
    set_design_position(QPoint(ui::twips(5100), ui::twips(3300)));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(ui::twips_rect(120, 0, 4800, 2055));
    Image1->setScaledContents(true);
    Image1->setPixmap(pictures::about_banner(Image1->size()));
    Image1->setAccessibleName(QString::fromUtf16(pictures::kProgramLogoName));

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Details"));
    Text1->setGeometry(ui::twips_rect(120, 2160, 4815, 1095));
    Text1->setReadOnly(true);
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSizeF(8.25);
    Text1->setFont(courier);
    QPalette tip = Text1->palette();
    tip.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, palette().color(QPalette::ToolTipText));
    Text1->setPalette(tip);
    // Read, not edited: Tab reaches the details and goes on from them, and
    // the arrow keys move through their lines, so that a screen reader can
    // say them line by line.
    Text1->setFocusPolicy(Qt::StrongFocus);
    Text1->setTabChangesFocus(true);
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1->installEventFilter(this);

    Command3 = new QPushButton(QStringLiteral("&E-Mail Support"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(ui::twips_rect(120, 3480, 1695, 375));
    connect(Command3, &QPushButton::clicked, this, &About1::Command3_Click);

    Command1 = new QPushButton(QStringLiteral("&Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(ui::twips_rect(3600, 4200, 1335, 375));
    Command1->setDefault(true);
    Command1->setAutoDefault(true);
    connect(Command1, &QPushButton::clicked, this, &About1::Command1_Click);

    Label1 = new QLabel(startup::legal_notice(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(ui::twips_rect(120, 4605, 4695, 255));
    Label1->setAlignment(Qt::AlignCenter);
    QFont small = Label1->font();
    small.setPointSizeF(6.75);
    Label1->setFont(small);
}

Qt::WindowFlags About1::child_window_flags() const
{
    return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void About1::form_load()
{
    const QPixmap oem = picture_file(QStringLiteral("oemsplash.gif"));
    if (!oem.isNull())
        Image1->setPixmap(oem);
    if (oem_info.oem_code == u"vantry") {
        const QPixmap vantry = picture_file(QStringLiteral("vantryoptions.jpg"));
        if (!vantry.isNull())
            Image1->setPixmap(vantry);
    }
    QString details = startup::about_text(test_header.test_id, test_header.test_name,
                                          test_header.test_release, test_header.author_email);
    details.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text1->setPlainText(details);
    fit_details_height();
    Module1::prepare_form(this);
}

void About1::fit_details_height()
{
    // The details show whole lines only: all of them when the room above the
    // buttons holds them, otherwise as many whole lines as fit (the rest is
    // scrolled to), never a line cut in half.
    QString text = Text1->toPlainText();
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const int lines = qMax(1, int(text.count(QLatin1Char('\n'))) + 1);
    const qreal line = QFontMetricsF(Text1->font()).height();
    const int edges = qCeil(2 * Text1->document()->documentMargin()) + 2 * Text1->frameWidth();
    const int room = Command3->y() - Text1->y() - 4;
    const int fitting = qMax(1, qMin(lines, int((room - edges) / line)));
    Text1->resize(Text1->width(), qCeil(fitting * line) + edges + 1);
}

QWidget* About1::first_focus() const
{
    return Command1;
}

bool About1::eventFilter(QObject* watched, QEvent* event)
{
    // The details keep Enter, which they have no use for, from the window:
    // there it presses Close, as on the window's other controls. (Close is
    // pressed itself: having had the keyboard, it is no longer the default
    // button once the keyboard left it.)
    if (watched == Text1 && event->type() == QEvent::KeyPress
        && ui::is_plain_enter(*static_cast<const QKeyEvent*>(event))) {
        Command1->click();
        return true;
    }
    return ui::managed_window::eventFilter(watched, event);
}

void About1::Command3_Click()
{
    const QString address = startup::support_address(oem_info.is_oem, oem_info.oem_contact);
    Module1::open_document(context_, this,
                           startup::support_mail_link(address, test_header.test_name,
                                                      test_header.test_release, test_header.test_id),
                           ui::show_command::normal);
}

void About1::Command1_Click()
{
    ui::window_registry& windows = context_.windows;
    windows.hide(QStringLiteral("About1"));
    windows.unload(QStringLiteral("About1"));
    if (settings.return_form == u"pick_a_quiz")
        windows.show(QStringLiteral("pick_a_quiz"));
}

bool About1::form_query_unload(ui::unload_mode mode)
{
    unload_mode_ = mode;
    return true;
}

void About1::form_unload()
{
    settings.modal_wait = 0;
    if (unload_mode_ == ui::unload_mode::close_box && settings.return_form == u"pick_a_quiz")
        context_.windows.show(QStringLiteral("pick_a_quiz"));
}

}  // namespace tamsel
