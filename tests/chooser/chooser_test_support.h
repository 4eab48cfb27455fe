#pragma once
// Helpers of the chooser tests: a plain bank built in the records, a pinned
// random source and the services a start needs.

#include "chooser/quiz_start.h"
#include "model/run_state.h"
#include "platform/error_log.h"
#include "platform/settings_store.h"
#include "startup/startup_core.h"
#include "support/test_support.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace tamsel::testing {

// A test that is not two-part: entries 1..n with the categories category_of
// gives, question ids and quiz numbers as start-up sets them, the chooser's
// counts (questions_available = n, a quarter per quiz).
inline void make_plain_bank(int n, const QStringList& category_names = {QStringLiteral("Alpha")},
                            const std::function<int(int)>& category_of = {})
{
    test_header.test_id = QStringLiteral("70123");
    startup::number_question_table();
    for (int i = 1; i <= n; ++i) {
        question_table[i].question_text = QStringLiteral("Question %1").arg(i);
        question_table[i].category = static_cast<int16>(category_of ? category_of(i) : 1);
    }
    for (int c = 0; c < category_names.size(); ++c)
        category_table.names[c + 1] = category_names[c];
    category_table.count = static_cast<int16>(category_names.size());
    category_table.has_categories = -1;
    question_count = static_cast<int16>(n);
    questions_available = static_cast<int16>(n);
    quiz_run.questions_to_ask = static_cast<int16>(n / 4);
}

// Draws the values given, over and over.
inline pick_a_quiz::random_source pinned_random(std::vector<double> values)
{
    auto next = std::make_shared<std::size_t>(0);
    return [values = std::move(values), next] {
        const double r = values[*next % values.size()];
        ++*next;
        return r;
    };
}

// The entries the run asks, position by position.
inline std::vector<int> asked_entries()
{
    std::vector<int> entries;
    for (int p = 1; p <= quiz_run.questions_to_ask; ++p)
        entries.push_back(pick_a_quiz::entry_of_position(p));
    return entries;
}

inline std::vector<int> every_nth(int first, int step, int count)
{
    std::vector<int> v;
    for (int k = 0; k < count; ++k)
        v.push_back(first + k * step);
    return v;
}

// Fresh records, a temporary current directory, an in-memory settings store
// and an error log in the work folder.
class chooser_test : public shared_state_test {
protected:
    void SetUp() override
    {
        shared_state_test::SetUp();
        pick_a_quiz::count_spinner_last_position = 0;
    }

    pick_a_quiz::start_services services(pick_a_quiz::random_source random = {})
    {
        return pick_a_quiz::start_services{store, log, std::move(random),
                                           [] { return QDateTime(QDate(2024, 5, 6), QTime(10, 30)); },
                                           pick_a_quiz::compiled_bank_finder()};
    }

    work_folder folder;
    memory_settings_store store;
    error_log log{folder.file(QStringLiteral("error.log"))};
};

}  // namespace tamsel::testing
