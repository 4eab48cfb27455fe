#include "quiz/diagram_window.h"

#include "quiz/quiz_text.h"
#include "startup/module1_ui.h"

#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>

namespace tamsel::quiz_ui {

namespace {

const QString kWindow = QStringLiteral("Diagram");
const QString kSource = QStringLiteral("Diagram");

// The design's sizes are those of the client area.
constexpr int kDesignWidth = 10920;
constexpr int kDesignHeight = 7050;

}  // namespace

Diagram::Diagram(ui::app_context& context) : ui::managed_window(context.windows), context_(context)
{
    setWindowTitle(QStringLiteral("Diagram"));
    set_design_position(QPoint(ui::twips(1980), ui::twips(2085)));

    // As a browser shows a picture alone: on white, from the top left corner,
    // at its own size, scrolled when it is larger than the window.
    Image1 = new QScrollArea(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setWidgetResizable(false);
    Image1->setBackgroundRole(QPalette::Base);
    QPalette white = Image1->palette();
    white.setColor(QPalette::Base, Qt::white);
    Image1->setPalette(white);
    Picture = new QLabel;
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setBackgroundRole(QPalette::Base);
    Picture->setContentsMargins(8, 8, 8, 8);
    Image1->setWidget(Picture);
    Image1->setAccessibleName(QStringLiteral("Diagram"));
    Picture->setAccessibleName(QStringLiteral("Diagram picture"));

    Command1 = new QPushButton(QStringLiteral("&Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &Diagram::Command1_Click);
    // Close is the default button: Enter closes the window.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(keys, this);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, Command1, &QPushButton::click);
    }

    setMinimumSize(ui::twips(kDesignWidth), ui::twips(kDesignHeight));
    resize(minimumSize());
}

void Diagram::form_load()
{
    Module1::prepare_form(this);
}

void Diagram::resizeEvent(QResizeEvent* event)
{
    ui::managed_window::resizeEvent(event);
    Image1->setGeometry(ui::twips(120), ui::twips(120), qMax(0, width() - ui::twips(225)),
                        qMax(0, height() - ui::twips(675)));
    const int button_width = ui::twips(1695);
    Command1->setGeometry((width() - button_width) / 2, height() - ui::twips(450), button_width, ui::twips(375));
}

QSize Diagram::picture_size() const
{
    if (movie_)
        return movie_->currentPixmap().size();
    return Picture->pixmap().size();
}

void Diagram::show_picture(const QString& path)
{
    picture_ = path;
    // What the picture shows, in words: the picture's own name for flat
    // review, and the description of the view that takes the keyboard, so
    // that a screen reader says it as the window opens and whenever the
    // keyboard comes back to the picture.
    const QString words = quiz_text::picture_text(path);
    Picture->setAccessibleName(words);
    Image1->setAccessibleDescription(words);
    if (movie_) {
        Picture->setMovie(nullptr);
        delete movie_;
        movie_ = nullptr;
    }
    Picture->clear();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.supportsAnimation() && reader.imageCount() != 1) {
        movie_ = new QMovie(path, QByteArray(), this);
        if (movie_->isValid()) {
            Picture->setMovie(movie_);
            movie_->start();
            Picture->adjustSize();
            return;
        }
        delete movie_;
        movie_ = nullptr;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        context_.log.append(QStringLiteral("show_picture()"), kSource,
                            step_error::of(error_code::bad_file_format,
                                           QStringLiteral("%1: %2").arg(path, reader.errorString())));
        Picture->adjustSize();
        return;
    }
    Picture->setPixmap(QPixmap::fromImage(image));
    Picture->adjustSize();
}

void Diagram::Command1_Click()
{
    context_.windows.hide(kWindow);
}

void Diagram::Diagram_refresh()
{
    if (!picture_.isEmpty())
        show_picture(picture_);
}

}  // namespace tamsel::quiz_ui
