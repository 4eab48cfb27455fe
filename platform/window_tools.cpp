#include "platform/window_tools.h"

#include <QPalette>
#include <QWidget>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

namespace tamsel::ui {

int close_windows_titled(const QString& filter)
{
    if (filter.isEmpty())
        return 0;
    // Closing a window may close or create others: work on a guarded copy.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    int asked = 0;
    for (const auto& w : windows) {
        if (!w || !w->windowTitle().contains(filter, Qt::CaseSensitive))
            continue;
        ++asked;
        w->close();
    }
    return asked;
}

QString widest_list_text(const QStringList& items)
{
    qsizetype best = 0;
    for (qsizetype i = 1; i < items.size(); ++i)
        if (items[i].size() > items[best].size())
            best = i;
    return (items.isEmpty() ? QString() : items[best]) + QLatin1Char(' ');
}

int fit_list_width(QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i)->text());
    const int width = QFontMetrics(list.font()).horizontalAdvance(widest_list_text(items));
    // The view scrolls to its widest item by itself; the extent is kept on
    // the list so that a caller (and a test) can read what was measured.
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list.setProperty("horizontal_extent", width);
    return width;
}

void install_font_substitutes()
{
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                           QStringLiteral("Nimbus Sans"), QStringLiteral("Arial"),
                           QStringLiteral("DejaVu Sans")};
    const QStringList mono{QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                           QStringLiteral("Nimbus Mono PS"), QStringLiteral("DejaVu Sans Mono")};
    for (const char* family : {"Tahoma", "MS Sans Serif", "Small Fonts"})
        QFont::insertSubstitutions(QString::fromLatin1(family), sans);
    QFont::insertSubstitutions(QStringLiteral("Courier New"), mono);
}

QFont design_font(const QString& family, qreal points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void fill_background(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

namespace {

bool takes_focus(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

}  // namespace

bool focus_in_window(QWidget* window, QWidget* focus)
{
    if (!window || !window->isVisible())
        return false;
    QWidget* target = focus && (focus == window || window->isAncestorOf(focus)) && takes_focus(focus) ? focus : nullptr;
    for (QWidget* w = window->nextInFocusChain(); !target && w && w != window; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && takes_focus(w) && (w->focusPolicy() & Qt::TabFocus))
            target = w;
    (target ? target : window)->setFocus(Qt::OtherFocusReason);
    return true;
}

QPoint place_clear_of(const QRect& screen, const QRect& keep, const QSize& size, QPoint fallback)
{
    auto onto_screen = [&](QPoint at) {
        at.setX(qMax(screen.left(), qMin(at.x(), screen.right() + 1 - size.width())));
        at.setY(qMax(screen.top(), qMin(at.y(), screen.bottom() + 1 - size.height())));
        return at;
    };
    const int centre_x = keep.center().x() - size.width() / 2;
    const int centre_y = keep.center().y() - size.height() / 2;
    const QPoint candidates[] = {
        {centre_x, keep.bottom() + 1},
        {centre_x, keep.top() - size.height()},
        {keep.right() + 1, centre_y},
        {keep.left() - size.width(), centre_y},
    };
    for (QPoint at : candidates) {
        at = onto_screen(at);
        const QRect place(at, size);
        if (screen.contains(place) && !place.intersects(keep))
            return at;
    }
    return onto_screen(fallback);
}

keyboard_place keyboard_place::current()
{
    keyboard_place place;
    place.window_ = QApplication::activeWindow();
    place.focus_ = QApplication::focusWidget();
    if (!place.window_ && place.focus_)
        place.window_ = place.focus_->window();
    if (!place.window_) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)) {
                place.window_ = w;
                break;
            }
        }
    }
    if (place.window_ && !place.focus_)
        place.focus_ = place.window_->focusWidget();
    return place;
}

void keyboard_place::restore(const QWidget* closing) const
{
    if (!window_ || !window_->isVisible())
        return;
    // A window that the user made active meanwhile keeps the keyboard.
    QWidget* top = window_->window();
    QWidget* active = QApplication::activeWindow();
    if (active && active != top && active != closing)
        return;
    if (active != top)
        top->activateWindow();
    QWidget* now = window_->focusWidget();
    focus_in_window(window_, focus_ && takes_focus(focus_) ? focus_.data() : now);
}

}  // namespace tamsel::ui
