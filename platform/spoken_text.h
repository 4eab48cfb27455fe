#pragma once
// Text a window shows, made into what a screen reader can say in one go:
// each line a sentence of its own. A speech engine reads line ends as plain
// spaces, so "The answer(s): A C" followed by the question would run on
// into it.

#include <QString>

namespace tamsel::ui {

// The shown lines, trimmed, empty ones left out, each ending in a stop
// ("." unless it already ends in one of . ? ! : ;, also inside closing
// brackets or quotes), joined by one space.
QString as_spoken(const QString& shown);

}  // namespace tamsel::ui
