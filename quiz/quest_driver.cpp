/*
 * Works out each step of one quiz run on the shared records (quiz_run, question_table,
 * current_question, settings) and leaves all drawing to the caller. show_quest advances the
 * position, fixes the shown answer order, picks the input kind and returns a show_view. The caller
 * then reads the page's inputs by running page_input_script, passes the result through
 * page_inputs_from and hands it to store_page_inputs on Next or Back. step_back sets up the next
 * show to land one position earlier, end_the_test closes a completed run, and timer_tick runs the
 * timed quiz. The window state's run_over makes every later call a no-op once the run has ended.
 */
#include "quiz/quest_driver.h"

#include "model/run_state.h"
#include "quiz/labs.h"
#include "quiz/question_page.h"
#include "quiz/quiz_text.h"
#include "quiz/results_file.h"
#include "startup/module1_core.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>

namespace tamsel::quest {

using quiz_text::contains_upper;
using quiz_text::standard_number;
using quiz_text::trim_blanks;

namespace {

const QString kSource = QStringLiteral("quest3");
// Separates the quiz letter from the test's name in both status lines.
const QString kSixBlanks = QStringLiteral("      ");

// Inclusive at both ends: entry 0 is the empty entry that show_quest falls back to, and
// kMaxQuestions is itself a valid index.
bool in_table(int index)
{
    return index >= 0 && index <= kMaxQuestions;
}

// quiz_choice 1..4 gives "A".."D"; any other choice gives an empty letter, and show_status_line
// then also drops "Quiz ".
QString quiz_letter()
{
    const int choice = quiz_run.quiz_choice;
    return choice >= 1 && choice <= 4 ? QString(QChar(u'A' + (choice - 1))) : QString();
}

QString name_and_release()
{
    return test_header.test_name + QStringLiteral(" v") + test_header.test_release;
}

bool is_lab_marker(const QString& text)
{
    return text == u"xxxdnd" || text == u"xxsim" || text == u"xxxmssim" || text == u"xxxmssim2"
           || text == u"winsim";
}

bool is_lab_input_kind(const QString& kind)
{
    return kind == kDragDrop || kind == kMsSim || kind == kMsSim2 || kind == kSim || kind == kWinSim;
}

// Only a value of type Bool counts; a script null or any other type becomes nullopt, which
// store_page_inputs treats as checked.
std::optional<bool> optional_bool(const QVariant& value)
{
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

}  // namespace

// Checks the Module1 result against the table bounds so that show_quest never indexes
// question_table out of range.
std::optional<int16> entry_of_position(int position)
{
    const auto entry = Module1::entry_of_position(position);
    if (!entry || !in_table(*entry))
        return std::nullopt;
    return entry;
}

int16 answer_count_of(const question_record& entry)
{
    int16 count = 0;
    for (int slot = 1; slot <= kAnswerSlots; ++slot)
        if (!trim_blanks(entry.answers[slot]).isEmpty())
            ++count;
    return count;
}

bool is_fill_in(const question_record& q)
{
    return q.question_kind.toUpper().startsWith(u"FILL");
}

bool keeps_bank_order(const question_record& q)
{
    return q.question_kind.toLower() == u"no_reorder" || is_fill_in(q);
}

std::array<int16, kAnswerSlots + 1> draw_shown_order(const question_record& entry, int16 answer_count,
                                                     int16 random_answer_order, random_source& random)
{
    // Slot 0 is unused; slots beyond count keep their own positions. With count 4 only slots 1..4
    // are shuffled.
    std::array<int16, kAnswerSlots + 1> order{0, 1, 2, 3, 4, 5, 6};
    const int count = qBound(0, int(answer_count), kAnswerSlots);
    if (random_answer_order == 1)
        for (int l = 1; l <= count; ++l)
            std::swap(order[l], order[draw_one_to(random, count)]);
    // The shuffle still draws from random even when the order is then thrown away, so the draws
    // made per show do not depend on the question kind.
    if (keeps_bank_order(entry))
        order = {0, 1, 2, 3, 4, 5, 6};
    return order;
}

void fix_answer_order(int16 entry_index, const std::array<int16, kAnswerSlots + 1>& shown_order)
{
    question_record& entry = question_table[entry_index];
    // The copy is taken before the flag is set, so current_question keeps answer_order_fixed 0.
    current_question = entry;
    if (entry.answer_order_fixed != 0)
        return;
    entry.answer_order_fixed = 1;
    // Builds the new order in current_question before writing it back, because reordering entry in
    // place would overwrite answers that later slots still read. With shown_order {0,3,1,2,4,5,6},
    // slot 1 gets answer 3, slot 2 gets answer 1 and slot 3 gets answer 2. qBound turns a bad
    // index into slot 1 or 6.
    for (int l = 1; l <= kAnswerSlots; ++l) {
        const int from = qBound(1, int(shown_order[l]), kAnswerSlots);
        current_question.answers[l] = entry.answers[from];
        current_question.correct_marks[l] = entry.correct_marks[from];
    }
    entry.answers = current_question.answers;
    entry.correct_marks = current_question.correct_marks;
}

std::array<int16, kAnswerSlots + 1> marks_on_answers(const question_record& q)
{
    std::array<int16, kAnswerSlots + 1> marks{};
    for (int slot = 1; slot <= kAnswerSlots; ++slot)
        marks[slot] = q.correct_marks[slot] == 1 && !trim_blanks(q.answers[slot]).isEmpty() ? 1 : 0;
    return marks;
}

int16 correct_count_of(const question_record& q)
{
    int16 count = 0;
    for (int16 mark : marks_on_answers(q))
        count += mark;
    return count;
}

QString decide_input_kind(const question_record& q, int16 radio_for_single, int16 one_correct_mark)
{
    // Radio buttons only when both flags are -1; show_quest sets one_correct_mark to 0 for more
    // than one correct answer, which gives check boxes.
    QString kind = radio_for_single == -1 && one_correct_mark == -1 ? QString::fromUtf16(kRadioButton)
                                                                     : QString::fromUtf16(kCheckBox);
    if (is_fill_in(q))
        kind = QString::fromUtf16(kFillIn);
    // The lab marker is checked after fill-in, so a fill-in question whose first diagram is
    // "xxsim" becomes Sim.
    const QString& marker = q.diagrams[1];
    if (marker == u"xxxdnd")
        kind = QString::fromUtf16(kDragDrop);
    if (marker == u"xxxmssim")
        kind = QString::fromUtf16(kMsSim);
    if (marker == u"xxxmssim2")
        kind = QString::fromUtf16(kMsSim2);
    if (marker == u"xxsim")
        kind = QString::fromUtf16(kSim);
    if (marker == u"winsim")
        kind = QString::fromUtf16(kWinSim);
    return kind;
}

QString question_caption(int16 position)
{
    const QString tail = test_header.test_name + QStringLiteral(" - Question ") + standard_number(position)
                         + QStringLiteral(" of") + standard_number(quiz_run.questions_to_ask);
    if (oem_info.is_oem != 0 && oem_info.oem_code.toUpper() == u"ZIDUZIR")
        return QStringLiteral("Dorvix") + u' ' + QStringLiteral("Practice Test for: ") + tail;
    return QStringLiteral("Tamsel Practice Test for ") + tail;
}

QString show_status_line()
{
    const int choice = quiz_run.quiz_choice;
    const QString prefix = choice >= 1 && choice <= 4 ? QStringLiteral("Quiz ") : QString();
    QString line = prefix + quiz_letter() + kSixBlanks + name_and_release();
    if (category_table.has_categories == -1 && settings.show_category_names != 0) {
        const int c = current_question.category;
        // A category index outside 0..kMaxCategories adds the label with an empty name rather than
        // reading past the table.
        line += QStringLiteral(" Category: ") + (c >= 0 && c <= kMaxCategories ? category_table.names[c] : QString());
    }
    return line;
}

QString next_status_line()
{
    return QStringLiteral("Quiz ") + quiz_letter() + kSixBlanks + name_and_release();
}

show_view show_quest(quest_window_state& window, random_source& random, error_log& log)
{
    const QString label = QStringLiteral("show_quest()");
    show_view view;
    if (window.run_over) {
        view.what = show_view::outcome::run_over;
        return view;
    }
    // Resets the per-show flags before anything can return past this point, and seeds random
    // before draw_shown_order uses it.
    settings.answer_from_next = 0;
    window.one_correct_mark = -1;
    random.seed_from_clock();
    // Advanced before the end check. With 20 questions, the show after the last moves the position
    // to 21 and returns end_run; end_the_test then steps it back to 20.
    quiz_run.current_position = static_cast<int16>(quiz_run.current_position + 1);
    view.caption = question_caption(quiz_run.current_position);
    view.score_panel_visible = quiz_run.live_scoring != 0;
    view.hide_back = quiz_run.back_button_enabled == 0;
    if (quiz_run.current_position > quiz_run.questions_to_ask) {
        view.what = show_view::outcome::end_run;
        return view;
    }

    int16 entry = 0;
    if (const auto found = entry_of_position(quiz_run.current_position)) {
        entry = *found;
    } else {
        log.append(label, kSource,
                   step_error::of(error_code::bad_value, QStringLiteral("position %1 names no question")
                                                             .arg(quiz_run.current_position)));
    }
    quiz_run.current_entry = entry;
    view.qid_caption = standard_number(question_table[entry].question_id);
    view.number_caption = standard_number(quiz_run.current_position);

    quiz_run.answer_count = answer_count_of(question_table[entry]);
    // From here on the code reads current_question, which fix_answer_order has just filled in the
    // shown order.
    fix_answer_order(entry, draw_shown_order(question_table[entry], quiz_run.answer_count,
                                             quiz_run.random_answer_order, random));

    settings.correct_count = correct_count_of(current_question);
    if (settings.correct_count > 1)
        window.one_correct_mark = 0;
    settings.input_kind = decide_input_kind(current_question, quiz_run.radio_for_single, window.one_correct_mark);

    if (is_lab_input_kind(settings.input_kind)) {
        // Lab preparation failures are logged one per line and do not stop the show; the view
        // still asks for the launch.
        for (const step_error& failed : prepare_lab(settings.input_kind, entry, window.last_lab_entry))
            log.append(label, kSource, failed);
        if (settings.input_kind == kDragDrop)
            view.launch_drag_drop = true;
        else
            view.launch_simulator = true;
    }

    // A Sim question never gets the clue button, even when it has a clue.
    view.clue_button = !trim_blanks(current_question.clue).isEmpty() && settings.input_kind != kSim;
    for (int n = 1; n <= kPictureSlots; ++n) {
        const QString& exhibit = current_question.exhibits[n];
        view.exhibit_buttons[n] = !trim_blanks(exhibit).isEmpty() && contains_upper(exhibit, QStringLiteral(".TXT"));
        const QString& diagram = current_question.diagrams[n];
        // Lab markers sit in the diagram slots but are not diagrams, so they get no button.
        view.diagram_buttons[n] = !trim_blanks(diagram).isEmpty() && !is_lab_marker(diagram);
    }
    const QString& second = current_question.diagrams[2];
    if (second == u"1900" || second == u"2950" || contains_upper(second, QStringLiteral(".TXT")))
        view.diagram_buttons[2] = false;

    // The first show after the window's Load keeps the Load's line, and clearing the flag makes
    // every later show write its own.
    if (window.caption_from_load == -1)
        window.caption_from_load = 0;
    else
        view.status_line = show_status_line();

    step_result failure;
    // Without the prefix the page stays empty. A log line is written only when read_page_prefix
    // reported a failure.
    if (const auto prefix = html_question::read_page_prefix(settings.program_folder, &failure))
        view.page = *prefix + html_question::build_question_html(current_question);
    else if (failure)
        log.append(label, kSource, *failure);
    return view;
}

QString page_input_script()
{
    // Index 0 of both arrays is null, so array index i is answer slot i. A radio button past the
    // number present, or an "ans" element that is not a checkbox, reads as null.
    return QStringLiteral(
        "(function () {\n"
        "  var r = { radio: [null], boxes: [null], fill: null };\n"
        "  var f = document.forms['frm'];\n"
        "  var radios = f ? f.querySelectorAll('input[name=\"radio1\"]') : [];\n"
        "  for (var i = 1; i <= 6; ++i) {\n"
        "    r.radio.push(i <= radios.length ? !!radios[i - 1].checked : null);\n"
        "    var box = f ? f.elements['ans' + i] : null;\n"
        "    r.boxes.push(box && box.type === 'checkbox' ? !!box.checked : null);\n"
        "  }\n"
        "  var fill = f ? f.elements['txt_fill'] : null;\n"
        "  r.fill = fill && typeof fill.value === 'string' ? fill.value : null;\n"
        "  return r;\n"
        "})()");
}

page_inputs page_inputs_from(const QVariant& script_result)
{
    page_inputs inputs;
    const QVariantMap map = script_result.toMap();
    const QVariantList radio = map.value(QStringLiteral("radio")).toList();
    const QVariantList boxes = map.value(QStringLiteral("boxes")).toList();
    for (int slot = 1; slot <= kAnswerSlots; ++slot) {
        // The size checks leave a slot nullopt when the script returned fewer entries or no map at
        // all.
        if (slot < radio.size())
            inputs.radio[slot] = optional_bool(radio[slot]);
        if (slot < boxes.size())
            inputs.boxes[slot] = optional_bool(boxes[slot]);
    }
    const QVariant fill = map.value(QStringLiteral("fill"));
    if (fill.typeId() == QMetaType::QString)
        inputs.fill_text = fill.toString();
    return inputs;
}

void store_page_inputs(const page_inputs& inputs, store_for when)
{
    if (!in_table(quiz_run.current_entry))
        return;
    question_record& entry = question_table[quiz_run.current_entry];
    const QString& kind = settings.input_kind;
    // A damaged answer_count is clamped into 0..6, so no loop runs past the slots.
    const int count = qBound(0, int(quiz_run.answer_count), kAnswerSlots);
    if (kind == kRadioButton || (kind == kWinSim && when == store_for::next)) {
        // Only slots 1..count are written; higher slots keep their earlier selections.
        for (int i = 1; i <= count; ++i)
            entry.selections[i] = inputs.radio[i].value_or(true) ? 1 : 0;
    } else if (kind == kCheckBox) {
        // All six slots are cleared first, so a box left unticked is not carried over from an
        // earlier visit.
        for (int i = 1; i <= kAnswerSlots; ++i)
            entry.selections[i] = 0;
        for (int i = 1; i <= count; ++i)
            if (inputs.boxes[i].value_or(true))
                entry.selections[i] = 1;
    } else if (kind == kFillIn) {
        // An unreadable box keeps the typed answer stored before.
        if (inputs.fill_text)
            entry.typed_answer = *inputs.fill_text;
    }
}

void step_back()
{
    // From position 5 this gives 3, and the next show adds 1 to reach 4. From position 1, -1 is
    // raised to 0 and the show returns to 1.
    quiz_run.current_position = static_cast<int16>(qMax(0, quiz_run.current_position - 2));
}

step_result end_the_test(quest_window_state& window, settings_store& store, error_log& log, QString* notice)
{
    if (window.run_over)
        return std::nullopt;
    // Set before the count and the file write, so a second call returns at once without counting
    // the run twice.
    window.run_over = true;
    const QString& id = test_header.test_id;
    // Counted in one step of the store: another copy ending a run at the
    // same time counts its own.
    count_setting(store, setting_key::num_times, id);
    quiz_run.current_position = static_cast<int16>(quiz_run.current_position - 1);
    return write_results_file(log, notice);
}

timer_view timer_tick(quest_window_state& window, const QDateTime& now)
{
    timer_view view;
    if (quiz_run.timed_quiz != 1 || window.run_over)
        return view;
    const auto whole_seconds = [](const QDateTime& t) {
        const qint64 ms = t.toMSecsSinceEpoch();
        // Rounds toward minus infinity, so times before the epoch still mark whole second
        // boundaries.
        return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    };
    const qint64 elapsed = whole_seconds(now) - whole_seconds(quiz_run.quiz_start_time);
    const qint64 limit = quiz_run.time_limit_minutes;
    // Expiry is strict: with a 5-minute limit, 300 elapsed seconds still run and 301 expire.
    if (elapsed - limit * 60 > 0) {
        quiz_run.timed_quiz = 99;
        window.run_over = true;
        view.what = timer_view::outcome::expired;
        return view;
    }
    // A tenth of a minute is 6 seconds. After 33 seconds, 5 tenths are gone, leaving 50 − 5 = 45
    // tenths of a 5-minute limit.
    const qint64 elapsed_tenths = static_cast<qint64>(std::floor(elapsed / 6.0));
    const QString left = quiz_text::standard_tenths(static_cast<int>(limit * 10 - elapsed_tenths));
    view.what = timer_view::outcome::running;
    view.caption = QStringLiteral("Practice Test for ") + test_header.test_name + QStringLiteral(" - Question ")
                   + standard_number(quiz_run.current_position) + QStringLiteral(" of")
                   + standard_number(quiz_run.questions_to_ask) + QStringLiteral(" ---  Time Left:") + left
                   + QStringLiteral(" min.");
    view.time_left = left + QStringLiteral(" min.");
    return view;
}

}  // namespace tamsel::quest
