#include "chooser/tip_of_the_day.h"

#include "chooser/tips_file.h"
#include "platform/window_access.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tamsel::pick_a_quiz {

namespace {

// The pause between the word of the heading and Next Tip told anew.
constexpr std::chrono::milliseconds kTellAgainAfter{250};

}  // namespace

tip_of_the_day::tip_of_the_day(settings_store& store, QStringList tips, QWidget* parent)
    : QDialog(parent), store_(store), tips_(std::move(tips))
{
    setObjectName(QStringLiteral("TipOfTheDay"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setAttribute(Qt::WA_DeleteOnClose);

    heading = new QLabel(QStringLiteral("Did you know..."), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);

    tip_text = new QLabel(this);
    tip_text->setObjectName(QStringLiteral("tip_text"));
    tip_text->setTextFormat(Qt::PlainText);
    tip_text->setWordWrap(true);
    tip_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tip_text->setMinimumSize(360, 110);
    tip_text->setFrameShape(QFrame::StyledPanel);
    tip_text->setMargin(10);
    tip_text->setAutoFillBackground(true);
    QPalette paper = tip_text->palette();
    paper.setColor(QPalette::Window, QColor(255, 255, 225));
    paper.setColor(QPalette::WindowText, Qt::black);
    tip_text->setPalette(paper);

    show_at_startup = new QCheckBox(QStringLiteral("&Show tips at startup"), this);
    show_at_startup->setObjectName(QStringLiteral("show_at_startup"));
    show_at_startup->setChecked(tips_at_startup(store_));

    next_tip = new QPushButton(QStringLiteral("&Next Tip"), this);
    next_tip->setObjectName(QStringLiteral("next_tip"));
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(next_tip, &QPushButton::clicked, this, &tip_of_the_day::show_next_tip);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(show_at_startup);
    buttons->addStretch();
    buttons->addWidget(next_tip);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(tip_text, 1);
    layout->addLayout(buttons);

    show_tip(next_tip_index(store_, static_cast<int>(tips_.size())));
}

void tip_of_the_day::show_tip(int index)
{
    if (tips_.isEmpty())
        return;
    index_ = index;
    tip_text->setText(tips_.at(index_));
    set_next_tip_index(store_, (index_ + 1) % static_cast<int>(tips_.size()));
}

void tip_of_the_day::show_next_tip()
{
    if (tips_.isEmpty())
        return;
    show_tip((index_ + 1) % static_cast<int>(tips_.size()));
    // A screen reader says nothing of a label that changes beside the
    // keyboard, nor (through this toolkit's bridge) of a changed name or
    // description; it says the control that gets the keyboard, with its
    // description. Next Tip is described by the tip it showed and gets the
    // keyboard (Alt+N leaves it where it was); where it had it already, it is
    // told anew as the control with the keyboard, after a word of the
    // heading, so that the reader does not take it for the control it had.
    next_tip->setAccessibleDescription(tips_.at(index_));
    if (!next_tip->hasFocus() && isAncestorOf(QApplication::focusWidget())) {
        next_tip->setFocus(Qt::ShortcutFocusReason);
    } else if (next_tip->hasFocus()) {
        ui::tell_keyboard_on(heading);
        // A moment later: a reader drops a focus event that a newer one
        // follows at once.
        QTimer::singleShot(kTellAgainAfter, next_tip, [button = next_tip] {
            if (button->hasFocus())
                ui::tell_keyboard_on(button);
        });
    }
}

void tip_of_the_day::open_clear_of(const QRect& keep_in_view, QPoint fallback)
{
    opened_from_ = ui::keyboard_place::current();
    adjustSize();
    if (!keep_in_view.isNull()) {
        const QScreen* on = screen();
        const QRect room = on ? on->availableGeometry() : QRect();
        // The frame's title and borders come on top of the dialog's size.
        const QSize outside = frameGeometry().size().expandedTo(size());
        if (!room.isEmpty())
            move(ui::place_clear_of(room, keep_in_view, outside, fallback));
    }
    show();
    raise();
    activateWindow();
    ok->setFocus(Qt::OtherFocusReason);
}

void tip_of_the_day::done(int result)
{
    set_tips_at_startup(store_, show_at_startup->isChecked());
    QDialog::done(result);
    opened_from_.restore(this);
}

}  // namespace tamsel::pick_a_quiz
