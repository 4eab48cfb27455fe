#pragma once
// The tips of the tip of the day: the tips file of the data folder (one tip
// a line, empty lines skipped, UTF-8) and the two values the tip dialog
// keeps in the settings store (whether tips show when the chooser opens, and
// which tip comes next).

#include "platform/settings_store.h"

#include <QString>
#include <QStringList>

namespace tamsel::pick_a_quiz {

inline constexpr auto kTipsFileName = u"TipOfDay.txt";
// A tips file is a page or two of text; a larger file is not one.
inline constexpr qint64 kTipsSizeCap = 256 * 1024;

struct tips_read {
    QStringList tips;
    QString problem;  // why there are no tips: missing, unreadable, too large, empty
};

// The tips of a file. A missing, unreadable, oversized or empty file gives
// no tips and says why; nothing is ever written.
tips_read read_tips(const QString& path);

// Store values of the tip dialog (setting_key::tips_at_startup, "1"/"0",
// missing: shown; setting_key::next_tip, the index of the next tip: anything
// that is no index in range starts at the first tip).
bool tips_at_startup(const settings_store& store);
void set_tips_at_startup(settings_store& store, bool show);
int next_tip_index(const settings_store& store, int tip_count);
void set_next_tip_index(settings_store& store, int index);

}  // namespace tamsel::pick_a_quiz
