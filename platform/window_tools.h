#pragma once
// Small routines on this program's own windows and controls.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QListWidget;

namespace tamsel::ui {

// Closes, as a close request would (the window's QueryUnload may refuse),
// every top-level window of this program whose title contains `filter`,
// compared exactly (letter case counts). Windows of other programs are never
// looked at. An empty filter would match every window and closes nothing.
// Returns the number of windows asked to close.
int close_windows_titled(const QString& filter);

// The text a list's width is measured on: its first longest item (in
// characters) followed by one blank; one blank for an empty list.
QString widest_list_text(const QStringList& items);

// Lets the list scroll sideways far enough to show its longest item: the
// width of widest_list_text in the list's font, in pixels. Returns it.
int fit_list_width(QListWidget& list);

// The window designs name the fonts of their original desktop ("Tahoma",
// "MS Sans Serif", "Courier New", "Small Fonts"); where those are missing,
// these stand in with similar metrics instead of the platform's default.
void install_font_substitutes();

// A font of the windows' designs: family, size in points, bold or not.
QFont design_font(const QString& family, qreal points, bool bold = false);

// Paints the widget's own background in the colour.
void fill_background(QWidget* widget, const QColor& colour);

}  // namespace tamsel::ui
