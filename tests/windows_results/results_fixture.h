#pragma once
// The results window at the end of a run of the 13-question fixture bank.
// The question window and the chooser are stand-ins that close the chain
// the way the real ones do: closing the question window closes the chooser,
// closing the chooser closes the welcome window.

#include "chooser/finalscore_window.h"
#include "startup_fixture.h"

#include <QFile>
#include <QList>
#include <QListWidget>

namespace tamsel::testing {

// A window of the closing chain: its Unload closes the next one.
class chain_window : public ui::managed_window {
public:
    chain_window(ui::window_registry& windows, QStringList& journal, QString next)
        : ui::managed_window(windows), journal_(journal), next_(std::move(next))
    {
    }
    void form_load() override { journal_ << window_name() + QStringLiteral(" load"); }
    void form_unload() override
    {
        journal_ << window_name() + QStringLiteral(" unload");
        if (!next_.isEmpty())
            windows().unload(next_);
    }

private:
    QStringList& journal_;
    QString next_;
};

class results_test : public startup_test {
protected:
    results_test()
    {
        chooser::register_results_window(world.context);
        world.windows.add(QStringLiteral("quest"), ui::placement::child, [this] {
            return new chain_window(world.windows, journal, QStringLiteral("pick_a_quiz"));
        });
        world.windows.add(QStringLiteral("pick_a_quiz"), ui::placement::child, [this] {
            return new chain_window(world.windows, journal, QStringLiteral("Welcome"));
        });
    }

    // The program started, the chooser opened and a run of the given entries
    // answered: state 1 right, 2 wrong. Sets the counters that the question
    // window leaves behind.
    void answered_run(const QList<int16>& entries, const QList<int16>& states, int16 quiz_choice = 2)
    {
        start();
        world.windows.load(QStringLiteral("pick_a_quiz"));
        world.windows.hide(QStringLiteral("Welcome"));
        world.windows.show(QStringLiteral("quest"));
        set_run(entries, states, quiz_choice);
    }

    static void set_run(const QList<int16>& entries, const QList<int16>& states, int16 quiz_choice)
    {
        quiz_run.quiz_choice = quiz_choice;
        quiz_run.quiz_start = 1;
        quiz_run.quiz_stride = 1;
        quiz_run.questions_to_ask = static_cast<int16>(entries.size());
        quiz_run.right_count = 0;
        for (int c = 0; c <= kMaxCategories; ++c) {
            category_table.asked_counts[c] = 0;
            category_table.right_counts[c] = 0;
        }
        for (qsizetype p = 0; p < entries.size(); ++p) {
            const int16 e = entries[p];
            quiz_run.ask_order[p + 1] = e;
            question_record& q = question_table[e];
            q.answer_state = states[p];
            ++category_table.asked_counts[q.category];
            if (states[p] == kStateRight) {
                ++quiz_run.right_count;
                ++category_table.right_counts[q.category];
            }
        }
    }

    // What the question window does at the end of a run: a completed run
    // adds to the history, one ended by the timer does not.
    finalscore_window* end_run(bool completed = true)
    {
        return chooser::show_results_window(world.context, completed ? chooser::history_entry::add
                                                                      : chooser::history_entry::none);
    }

    finalscore_window* results() const { return world.windows.find_as<finalscore_window>(QStringLiteral("finalscore")); }

    static QStringList texts_of(const QListWidget* list);

    QStringList journal;
};

inline QStringList results_test::texts_of(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The ten entries 10, 9, ... 1 asked in that order; entries 9, 5 and 2
// answered wrong: 7 right of 10.
inline QList<int16> reversed_ten() { return {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}; }
inline QList<int16> three_wrong() { return {1, 2, 1, 1, 1, 2, 1, 1, 2, 1}; }

}  // namespace tamsel::testing
