#include "chooser/quiz_start.h"

#include "chooser/categ_file.h"
#include "chooser/category_lists.h"
#include "startup/number_text.h"
#include "platform/file_writes.h"
#include "platform/text_files.h"
#include "startup/user_files.h"
#include "model/run_state.h"
#include "startup/module1_core.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace tamsel::pick_a_quiz {

namespace {

const QString kProcedure = QStringLiteral("start_the_quiz_from_command1()");
const QString kSource = QStringLiteral("pick_a_quiz");

int last_entry()
{
    return qBound(0, static_cast<int>(question_count), kMaxQuestions);
}

bool is_entry(int entry)
{
    return entry >= 1 && entry <= last_entry();
}

int entry_of_quiz_index(int q)
{
    return Module1::entry_of_quiz_index(q).value_or(0);
}

// Number of quiz indexes 1, 2, ... whose entry is a question of the bank
// (or of the chosen part). Quiz indexes beyond it would show empty entries.
int quiz_pool_size()
{
    int q = 0;
    while (q < kMaxQuestions && is_entry(entry_of_quiz_index(q + 1)))
        ++q;
    return q;
}

// Entries of the two parts of a two-part bank, in bank order; the cells past
// each list's end are cleared so that no stale entry is reached.
void build_sub_exam_lists()
{
    int intro = 0;
    int icnd = 0;
    for (int i = 1; i <= last_entry(); ++i) {
        const question_record& entry = question_table[i];
        if (in_sub_exam(entry, QStringLiteral("intro")))
            quiz_run.intro_list[++intro] = static_cast<int16>(i);
        else if (in_sub_exam(entry, QStringLiteral("icnd")))
            quiz_run.icnd_list[++icnd] = static_cast<int16>(i);
    }
    for (int k = intro + 1; k <= kMaxQuestions; ++k)
        quiz_run.intro_list[k] = 0;
    for (int k = icnd + 1; k <= kMaxQuestions; ++k)
        quiz_run.icnd_list[k] = 0;
}

// The quiz (1..4) of an entry as the run of the missed questions saw it:
// for one part of a two-part bank the quizzes interleave over the part's
// list, elsewhere over the bank (the entry's quiz_number).
int quiz_of_entry(int entry)
{
    if (!(category_table.category_mode == 0 && Module1::is_two_part_exam()
          && (settings.chosen_sub_exam == u"intro" || settings.chosen_sub_exam == u"icnd")))
        return question_table[static_cast<std::size_t>(entry)].quiz_number;
    const auto& list = settings.chosen_sub_exam == u"intro" ? quiz_run.intro_list : quiz_run.icnd_list;
    for (int k = 1; k <= kMaxQuestions && list[k] != 0; ++k)
        if (list[k] == entry)
            return (k - 1) % 4 + 1;
    return 0;
}

bool is_chosen_category(int entry)
{
    int c = question_table[static_cast<std::size_t>(entry)].category;
    if (c == 0)
        c = 1;
    return c >= 1 && c <= kMaxCategories && category_table.chosen[c] == -1;
}

void clear_run_values()
{
    for (int c = 1; c <= 100; ++c) {
        category_table.asked_counts[c] = 0;
        category_table.right_counts[c] = 0;
    }
    for (int i = 1; i <= kMaxQuestions; ++i)
        question_table[i].typed_answer.clear();
}

void read_options(const chooser_choices& choices)
{
    quiz_run.show_answer_when_right = choices.answer_when_right ? 1 : 0;
    quiz_run.show_answer_when_wrong = choices.answer_when_wrong ? 1 : 0;
    quiz_run.random_question_order = choices.random_questions ? 1 : 0;
    quiz_run.random_answer_order = choices.random_answers ? 1 : 0;
    quiz_run.show_answer_count = choices.show_answer_count ? 1 : 0;
    settings.embed_media_player = choices.embed_media_player ? 1 : 0;
    settings.show_category_names = choices.show_category_names ? 1 : 0;
    quiz_run.back_button_enabled = choices.back_button ? 1 : 0;
    quiz_run.live_scoring = choices.live_scoring ? 1 : 0;
}

// Positions of a category start: the entries of the chosen categories in
// bank order (for a two-part bank among the chosen part's entries).
void apply_categories()
{
    int n = 0;
    if (Module1::is_two_part_exam()) {
        for (int i = 1; i <= last_entry(); ++i) {
            const int entry = quiz_run.ask_order[i];
            if (is_entry(entry) && in_sub_exam(question_table[entry], settings.chosen_sub_exam)
                && is_chosen_category(entry))
                quiz_run.ask_order[++n] = static_cast<int16>(entry);
        }
    } else {
        const int positions = qBound(0, static_cast<int>(quiz_run.questions_to_ask), kMaxQuestions);
        for (int i = 1; i <= positions; ++i) {
            const int entry = quiz_run.ask_order[i];
            if (is_entry(entry) && is_chosen_category(entry))
                quiz_run.ask_order[++n] = static_cast<int16>(entry);
        }
    }
    quiz_run.questions_to_ask = static_cast<int16>(n);
}

// Positions of the chosen quiz whose saved flag says "not answered right".
// Returns the number kept; 0 leaves questions_to_ask as it was.
int apply_saved_wrong()
{
    int n = 0;
    for (int i = 1; i <= quiz_run.questions_to_ask; ++i) {
        const int entry = entry_of_quiz_index(i);
        if (is_entry(entry) && number_text::leading_value(quiz_run.result_flags[entry]) == 1)
            quiz_run.ask_order[++n] = static_cast<int16>(i);
    }
    if (n > 0)
        quiz_run.questions_to_ask = static_cast<int16>(n);
    return n;
}

// The missed questions of the run just ended, of the chosen quiz only for
// quizzes A to D.
void apply_immediate_wrong()
{
    quiz_run.quiz_stride = 1;
    quiz_run.quiz_start = 1;
    const int missed = qBound(0, static_cast<int>(quiz_run.missed_count), kMaxQuestions);
    int n = 0;
    for (int k = 1; k <= missed; ++k) {
        const int entry = quiz_run.missed_list[k];
        if (!is_entry(entry))
            continue;
        if (quiz_run.quiz_choice >= 1 && quiz_run.quiz_choice <= 4 && quiz_of_entry(entry) != quiz_run.quiz_choice)
            continue;
        quiz_run.ask_order[++n] = static_cast<int16>(entry);
    }
    quiz_run.missed_count = static_cast<int16>(n);
    quiz_run.questions_to_ask = static_cast<int16>(n);
}

// The shuffle: for each position, swap with a position drawn from 1..R,
// where R is the table's range bounded by the positions that hold a
// question (pool).
void shuffle(const random_source& random, int pool)
{
    const bool whole_bank = quiz_run.quiz_choice == 5 || quiz_run.quiz_choice == 6;
    double range = category_table.category_mode == -1 ? quiz_run.questions_to_ask : questions_available;
    if (!whole_bank)
        range /= 4;
    range = std::min(range, static_cast<double>(pool));
    if (range <= 0)
        return;
    const int top = std::min(pool, static_cast<int>(std::ceil(range)));
    for (int i = 1; i <= quiz_run.questions_to_ask; ++i) {
        double r = random ? random() : 0.0;
        if (!(r >= 0.0) || r >= 1.0)
            r = 0.0;
        int j = static_cast<int>(std::floor(range * r + 1));
        j = qBound(1, j, std::max(1, top));
        std::swap(quiz_run.ask_order[i], quiz_run.ask_order[j]);
    }
}

enum class mode { all, categories, saved_wrong, immediate_wrong, categ_wrong };

QString mode_text(mode m)
{
    switch (m) {
    case mode::all: return kModeAll.toString();
    case mode::categories: return kModeCategories.toString();
    case mode::saved_wrong: return kModeSavedWrong.toString();
    case mode::immediate_wrong: return kModeImmediateWrong.toString();
    case mode::categ_wrong: return kModeCategWrong.toString();
    }
    return kModeAll.toString();
}

}  // namespace

random_source clock_seeded_random()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    auto engine = std::make_shared<std::mt19937_64>(static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(ticks) << 1));
    return [engine] { return static_cast<double>((*engine)() >> 11) * 0x1.0p-53; };
}

int entry_of_position(int position)
{
    return Module1::entry_of_position(position).value_or(0);
}

namespace {

// result_flags from what lies at the results flags file's name. A folder or
// a file that cannot be read gives all "0" and an error.
step_result read_flags(const QString& name, const text_files::read_result& read)
{
    quiz_run.result_flags = user_files::parse_results_flags(read.ok() ? read.bytes : QByteArray());
    quiz_run.result_flags_read = quiz_run.result_flags;
    if (read.status == text_files::read_status::folder || read.status == text_files::read_status::unreadable) {
        quiz_run.result_flags_read = {};
        return step_error::of(error_code::file_not_found, read.problem.isEmpty() ? name : read.problem);
    }
    return std::nullopt;
}

// The start's read: a file that is not one the question window wrote (cut
// short, edited, no regular file, too large) is read as far as it is sound,
// then kept aside before the run's end writes a new one at its name.
void load_results_file(error_log& log, QStringList& notices)
{
    const QString name = user_files::results_file_name(test_header.test_id, program.student_name);
    const text_files::read_result read = text_files::read_own_file(name, user_files::kResultsFileCap);
    if (step_result failed = read_flags(name, read)) {
        log.append(kProcedure, kSource, *failed);
        return;
    }
    if (!user_files::results_file_damaged(read))
        return;
    // Kept aside under the folder's lock, read again there: another copy
    // may have written a sound file at the name since the read above, and
    // that file is read as it is, never moved. Without the lock the file
    // stays for the run's end, which keeps it aside under the lock.
    text_files::step(u"keep aside", name);
    const file_writes::file_lock lock(name);
    if (!lock.locked()) {
        user_files::take_flags_of_damaged_file(quiz_run.result_flags);
        log.append(kProcedure, kSource, lock.problem());
        return;
    }
    const user_files::results_file_now now = user_files::read_results_file_now(name);
    if (step_result failed = read_flags(name, now.read)) {
        log.append(kProcedure, kSource, *failed);
        return;
    }
    if (!now.aside)
        return;
    // Once kept aside the file is gone from its name, and another copy may
    // write a new one there before this run ends. The run's end then sets in
    // that file the flags this run changed and every flag the damaged file
    // had set (as this run leaves it); what the damaged file did not set,
    // the lines after a cut included, stays as the other copy wrote it.
    user_files::take_flags_of_damaged_file(now.flags);
    log.append(kProcedure, kSource, step_error::of(error_code::bad_file_format, now.aside->log_detail));
    if (!now.aside->notice.isEmpty())
        notices.append(now.aside->notice);
}

}  // namespace

step_result read_results_file()
{
    const QString name = user_files::results_file_name(test_header.test_id, program.student_name);
    return read_flags(name, text_files::read_own_file(name, user_files::kResultsFileCap));
}

namespace {

start_outcome start_run(chooser_choices& choices, start_services& services, QStringList& notices)
{
    clear_run_values();

    quiz_run.timed_quiz = choices.timed_quiz ? 1 : 0;
    if (const auto minutes = number_text::to_int16(choices.minutes_text))
        quiz_run.time_limit_minutes = *minutes;
    if (quiz_run.time_limit_minutes < 1)
        quiz_run.time_limit_minutes = 1;
    if (const auto count = number_text::to_int16(choices.count_text); count && *count >= 1 && *count <= kMaxQuestions)
        quiz_run.questions_to_ask = *count;
    quiz_run.quiz_start_time = services.clock ? services.clock() : QDateTime::currentDateTime();

    program.student_name = user_files::clean_student_name(choices.student_name);
    write_setting(services.store, setting_key::studentname, program.student_name);

    load_results_file(services.log, notices);

    const bool two_part = Module1::is_two_part_exam();
    if (two_part && quiz_run.retake_missed == 1) {
        if (const auto view = CCNA_Select_click(settings.retake_sub_exam_index, services.banks, services.log))
            choices.count_text = view->count_text;
    }

    const quiz_option& option = quiz_option_of(choices.which_quiz);
    quiz_run.quiz_choice = option.quiz_choice;
    quiz_run.quiz_start = option.quiz_start;
    quiz_run.quiz_stride = option.quiz_stride;
    if (walks_whole_bank(choices.which_quiz)
        && number_text::leading_value(choices.count_text) == questions_available)
        quiz_run.questions_to_ask = questions_available;
    if (quiz_run.questions_to_ask < 0)
        quiz_run.questions_to_ask = 0;

    read_options(choices);

    quiz_run.ask_saved_wrong = choices.ask_wrong ? 1 : 99;

    // A category-quiz file that gives no position counts as absent.
    bool categ_file_ignored = false;
    mode chosen = mode::all;
    for (;;) {
        if (quiz_run.ask_saved_wrong != 1)
            for (int i = 1; i <= kMaxQuestions; ++i)
                quiz_run.ask_order[i] = static_cast<int16>(i);
        if (two_part)
            build_sub_exam_lists();

        chosen = mode::all;
        if (category_table.category_mode == -1)
            chosen = mode::categories;
        if (quiz_run.ask_saved_wrong == 1)
            chosen = mode::saved_wrong;
        if (quiz_run.retake_missed == 1)
            chosen = mode::immediate_wrong;
        settings.question_set_mode = mode_text(chosen);
        if (!categ_file_ignored && choices.ask_wrong && quiz_run.retake_missed != 1
            && QFileInfo::exists(user_files::categ_results_file_name(test_header.test_id, program.student_name))) {
            chosen = mode::categ_wrong;
            settings.question_set_mode = mode_text(chosen);
        }

        if (chosen == mode::all) {
            quiz_run.questions_to_ask = static_cast<int16>(std::min<int>(quiz_run.questions_to_ask, quiz_pool_size()));
        } else if (chosen == mode::categories) {
            apply_categories();
        } else if (chosen == mode::saved_wrong) {
            quiz_run.questions_to_ask = static_cast<int16>(std::min<int>(quiz_run.questions_to_ask, quiz_pool_size()));
            if (apply_saved_wrong() == 0) {
                quiz_run.ask_saved_wrong = 99;
                continue;
            }
        } else if (chosen == mode::immediate_wrong) {
            if (quiz_run.missed_count <= 0)
                return {start_action::no_wrong_questions, kNoWrongMessage.toString(), {}};
            apply_immediate_wrong();
        } else {
            // Read, and kept aside when damaged, under the folder's lock: a
            // file that another copy saves at the name meanwhile is never
            // moved. Without the lock a damaged file stays where it is.
            const QString name =
                user_files::categ_results_file_name(test_header.test_id, program.student_name);
            const file_writes::file_lock lock(name);
            const categ_read_result read = read_categ_results();
            if (read.status != categ_file_status::loaded) {
                if (read.status == categ_file_status::unusable && !lock.locked()) {
                    services.log.append(kProcedure, kSource, lock.problem());
                } else if (read.status == categ_file_status::unusable) {
                    const text_files::set_aside aside = text_files::keep_damaged_file(name, read.problem);
                    services.log.append(kProcedure, kSource,
                                        step_error::of(error_code::bad_file_format, aside.log_detail));
                    if (!aside.notice.isEmpty())
                        notices.append(aside.notice);
                } else if (read.status == categ_file_status::unreadable) {
                    services.log.append(kProcedure, kSource, step_error::of(error_code::file_not_found, read.problem));
                }
                categ_file_ignored = true;
                continue;
            }
        }
        break;
    }

    if (quiz_run.random_question_order == 1 && quiz_run.ask_saved_wrong != 1)
        shuffle(services.random, chosen == mode::all ? quiz_pool_size() : quiz_run.questions_to_ask);

    // The questions of the run start as "not answered right": the entries
    // the positions actually ask, after the shuffle.
    const int stretch = std::min<long>(kMaxQuestions, static_cast<long>(quiz_run.quiz_stride) * quiz_run.questions_to_ask);
    for (int i = 1; i <= stretch; ++i)
        question_table[i].answer_state = kStateNotAnswered;
    for (int i = 1; i <= quiz_run.questions_to_ask; ++i) {
        const int entry = entry_of_position(i);
        if (entry >= 1 && entry <= kMaxQuestions) {
            quiz_run.result_flags[entry] = QStringLiteral("1");
            question_table[entry].answer_state = kStateNotAnswered;
        }
    }

    quiz_run.current_entry = 0;
    quiz_run.current_position = 0;
    quiz_run.right_count = 0;
    quiz_run.missed_count = 0;
    return {start_action::show_first_question, {}, {}};
}

}  // namespace

start_outcome start_the_quiz_from_command1(chooser_choices& choices, start_services& services)
{
    QStringList notices;
    start_outcome outcome = start_run(choices, services, notices);
    outcome.notices = notices;
    return outcome;
}

start_outcome command1_click(chooser_choices& choices, start_services& services)
{
    category_table.category_mode = 0;
    return start_the_quiz_from_command1(choices, services);
}

start_outcome cmd_start_cat_quiz_click(chooser_choices& choices, const QStringList& categories_to_ask,
                                       start_services& services)
{
    choices.which_quiz = kOptionAll;
    choices.count_text = which_quiz_click(kOptionAll, quiz_run.questions_to_ask, questions_available).count_text;
    choices.ask_wrong = false;
    category_table.category_mode = -1;
    for (int i = 1; i <= 50; ++i)
        category_table.chosen[i] = 0;
    if (categories_to_ask.isEmpty())
        return {start_action::refused, kSelectCategoryMessage.toString(), {}};
    choose_categories(categories_to_ask);
    return start_the_quiz_from_command1(choices, services);
}

std::optional<start_outcome> retake_on_load(chooser_choices& choices, start_services& services)
{
    quiz_run.retake_missed = 0;
    if (quiz_run.retake_request <= 0)
        return std::nullopt;
    quiz_run.retake_missed = 1;
    choices.which_quiz = bounded_option(quiz_run.quiz_choice);
    choices.count_text =
        which_quiz_click(choices.which_quiz, quiz_run.questions_to_ask, questions_available).count_text;
    choices.ask_wrong = true;
    start_outcome outcome = start_the_quiz_from_command1(choices, services);
    quiz_run.retake_request = 0;
    return outcome;
}

}  // namespace tamsel::pick_a_quiz
