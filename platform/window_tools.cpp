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

}  // namespace tamsel::ui
