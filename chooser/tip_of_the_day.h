#pragma once
// The tip of the day: a small dialog over the tips file of the data folder,
// one tip at a time, with "Next Tip" and a "Show tips at startup" box whose
// state, and the next tip, are kept in the settings store.

#include "platform/settings_store.h"
#include "platform/window_tools.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tamsel::pick_a_quiz {

class tip_of_the_day final : public QDialog {
    Q_OBJECT
public:
    // tips must not be empty. Shows the stored next tip first.
    tip_of_the_day(settings_store& store, QStringList tips, QWidget* parent = nullptr);

    // Shows the dialog active, with the keyboard on OK (Enter takes OK,
    // Escape closes it), clear of `keep_in_view` (global coordinates) where
    // the screen has room, else with its top left corner at `fallback`; a
    // null `keep_in_view` leaves the dialog where Qt puts it. When it closes,
    // the window it was opened from gets the keyboard back.
    void open_clear_of(const QRect& keep_in_view = {}, QPoint fallback = {});

    void show_next_tip();
    int tip_index() const { return index_; }

    QLabel* heading;
    QLabel* tip_text;
    QCheckBox* show_at_startup;
    QPushButton* next_tip;
    QPushButton* ok;

protected:
    void done(int result) override;

private:
    void show_tip(int index);

    settings_store& store_;
    QStringList tips_;
    int index_ = 0;
    ui::keyboard_place opened_from_;
};

}  // namespace tamsel::pick_a_quiz
