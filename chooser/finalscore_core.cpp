/*
 * Computes the results window's figures from the program-wide run state and tables. It builds the
 * score texts, the question lists, per-category lines, the missed list used for a retake and the
 * diagnostic testing log. calc_list, fill_missed_list and log_correct_questions each walk run
 * positions from 1 to questions_to_ask, staying below kListSlots. They map each position to a bank
 * entry with entry_of_position, and record_at checks the entry before question_table is read.
 * write_testing_log_start writes the log whole, and the two append steps then add to it.
 */
#include "chooser/finalscore_core.h"

#include "model/run_state.h"
#include "startup/module1_core.h"
#include "platform/file_writes.h"
#include "platform/spoken_text.h"

#include <QFile>
#include <QRegularExpression>

namespace tamsel::finalscore {

namespace {

// The standard print form of a number: a leading blank when non-negative and
// one trailing blank.
QByteArray print_form(int n)
{
    // lead(5) gives " 5 " and lead(-1) gives "-1 ". The text holds only digits, signs and blanks,
    // so Latin-1 holds it.
    return (lead(n) + QLatin1Char(' ')).toLatin1();
}

enum class write_mode { fresh, append };

// The testing log is started anew (written whole) and then added to. A
// link, pipe or device at its name is kept aside first: the log never
// writes through a link nor waits on a pipe.
step_result write_lines(const QString& path, write_mode mode, const QList<QByteArray>& lines)
{
    // Every line, the last one included, ends with CR LF.
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    const file_writes::outcome written =
        mode == write_mode::fresh ? file_writes::write_whole(path, bytes) : file_writes::append(path, bytes);
    // A failed write is returned first. Otherwise any error from setting aside a link, pipe or
    // device at the name is returned; with neither, the result is empty.
    if (written.error)
        return written.error;
    return written.aside_error();
}

}  // namespace

QString lead(int n)
{
    // Only non-negative numbers get the blank: 7 gives " 7" and -3 gives "-3".
    return n >= 0 ? QLatin1Char(' ') + QString::number(n) : QString::number(n);
}

QString digits(int n)
{
    return QString::number(n);
}

std::optional<int> percent(int part, int whole)
{
    // With nothing asked there is no percentage, and the division by zero is avoided;
    // compute_score then leaves the percentage text empty.
    if (whole == 0)
        return std::nullopt;
    // Dividing in double before scaling makes 1 of 3 give 33, where integer division would give 0.
    const double value = static_cast<double>(part) / static_cast<double>(whole) * 100.0;
    return static_cast<int>(value);  // truncation toward zero, as Int does for these values
}

int16 entry_of_position(int16 position)
{
    // An entry the rule cannot find becomes 0, which record_at then refuses.
    return Module1::entry_of_position(position).value_or(0);
}

namespace {
const question_record* record_at(int16 entry)
{
    // Entries outside 1..kMaxQuestions, including the 0 for not found, give nullptr, so callers
    // skip that position.
    if (entry < 1 || entry > kMaxQuestions)
        return nullptr;
    return &question_table[entry];
}
}  // namespace

score_texts compute_score()
{
    score_texts s;
    s.right = lead(quiz_run.right_count);
    s.total = lead(quiz_run.questions_to_ask);
    const auto p = percent(quiz_run.right_count, quiz_run.questions_to_ask);
    if (p) {
        // The bar is bounded to 0..100 so it never leaves its frame. The percentage text keeps the
        // unbounded figure.
        s.percentage = lead(*p) + QLatin1Char('%');
        s.bar_percent = qBound(0, *p, 100);
    }
    // Only exactly 100 earns the perfect message; a run with nothing asked gets the try-again
    // text.
    s.message = (p && *p == 100) ? QString::fromUtf16(kPerfectMessage) : QString::fromUtf16(kTryAgainMessage);
    return s;
}

question_list calc_list(list_filter filter)
{
    question_list list;
    // The walk stops at questions_to_ask or at kListSlots, whichever comes first.
    for (int p = 1; p <= quiz_run.questions_to_ask && p < kListSlots; ++p) {
        const question_record* q = record_at(entry_of_position(static_cast<int16>(p)));
        if (!q)
            continue;
        const bool wanted = filter == list_filter::all
                            || (filter == list_filter::missed && q->answer_state == kStateWrong)
                            || (filter == list_filter::correct && q->answer_state == kStateRight);
        // Position 3 holding question 120 gives " 3.) [120]  " followed by the plain question
        // text.
        if (wanted)
            list.lines << lead(p) + QStringLiteral(".) [") + digits(q->question_id) + QStringLiteral("]  ")
                              + ui::text_of_markup(q->question_text);
        // Wrong answers are counted even when the filter hides them, so the window can decide on
        // the retake button whichever list is shown.
        if (q->answer_state == kStateWrong)
            ++list.wrong_count;
    }
    return list;
}

std::optional<int16> position_of_line(const QString& line)
{
    // The position is the text before the first dot, so " 12.) [305]  ..." gives 12. A line with
    // no dot, a non-numeric prefix or a position outside 1..kListSlots-1 gives nullopt.
    const qsizetype dot = line.indexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    bool ok = false;
    const int p = line.left(dot).trimmed().toInt(&ok);
    if (!ok || p < 1 || p >= kListSlots)
        return std::nullopt;
    return static_cast<int16>(p);
}

category_results category_lines()
{
    category_results out;
    // has_categories uses -1 for yes; any other value returns empty lists.
    if (category_table.has_categories != -1)
        return out;
    const bool two_part = Module1::is_two_part_exam();
    // Two-part banks scan every category slot but keep only those whose listed mark is -1; other
    // banks scan slots 1..40 only.
    const int last = two_part ? kMaxCategories : 40;
    for (int c = 1; c <= last; ++c) {
        if (category_table.names[c].isEmpty())
            continue;
        if (two_part && category_table.listed[c] != -1)
            continue;
        const int asked = category_table.asked_counts[c];
        const int right = category_table.right_counts[c];
        // A category never asked shows 0% instead of dividing by zero.
        const int r = asked != 0 ? percent(right, asked).value_or(0) : 0;
        // The pad right-aligns the percentage in three characters: 5 gets two blanks, 75 gets one,
        // and 100 gets none.
        const QString pad = r < 10 ? QStringLiteral("  ") : (r < 100 ? QStringLiteral(" ") : QString());
        const QString text = pad + digits(r) + QStringLiteral("% (") + digits(right) + QLatin1Char('/')
                             + digits(asked) + QLatin1Char(')');
        out.texts << text;
        out.names << category_table.names[c];
        out.lines << text + QLatin1Char(' ') + category_table.names[c];
    }
    return out;
}

void fill_missed_list()
{
    // The count is reset so that each call refills missed_list from slot 1.
    quiz_run.missed_count = 0;
    for (int p = 1; p <= quiz_run.questions_to_ask && p < kListSlots; ++p) {
        const question_record* q = record_at(entry_of_position(static_cast<int16>(p)));
        // The count never passes kMaxQuestions, so missed_list is never written beyond that slot.
        if (q && q->answer_state == kStateWrong && quiz_run.missed_count < kMaxQuestions) {
            ++quiz_run.missed_count;
            quiz_run.missed_list[quiz_run.missed_count] = q->question_id;
        }
    }
}

chart_options visible_chart_options()
{
    chart_options options;
    if (category_table.has_categories != -1)
        return options;
    // Category results show whenever the bank has categories. The category chart also needs at
    // least one category among 1..count with questions asked.
    options.category_results = true;
    for (int c = 1; c <= category_table.count && c <= kMaxCategories; ++c)
        if (category_table.asked_counts[c] > 0)
            options.categories = true;
    return options;
}

step_result write_testing_log_start(const QString& path)
{
    QList<QByteArray> lines{"Category Information"};
    for (int c = 1; c <= category_table.count && c <= kMaxCategories; ++c)
        lines << (category_table.names[c] + QStringLiteral(": ") + lead(category_table.asked_counts[c])).toUtf8();
    lines << "Question History";
    // Every question_table slot from 0 to kMaxQuestions is logged, one answer state per line,
    // whatever the run asked.
    for (int i = 0; i <= kMaxQuestions; ++i)
        lines << print_form(question_table[i].answer_state);
    return write_lines(path, write_mode::fresh, lines);
}

step_result append_testing_log_missed(const QString& path)
{
    QList<QByteArray> lines{("NUMBER WRONG: " + digits(quiz_run.missed_count)).toLatin1(), "Wrong Questions: "};
    // Every slot from 0 to kMaxQuestions is written, whatever missed_count says.
    for (int i = 0; i <= kMaxQuestions; ++i)
        lines << print_form(quiz_run.missed_list[i]);
    return write_lines(path, write_mode::append, lines);
}

step_result log_correct_questions(const QString& path)
{
    QList<QByteArray> lines{"Correct Questions"};
    for (int p = 1; p <= quiz_run.questions_to_ask && p < kListSlots; ++p) {
        const int16 entry = entry_of_position(static_cast<int16>(p));
        const question_record* q = record_at(entry);
        // Bank entry numbers, not run positions, are logged for right answers.
        if (q && q->answer_state == kStateRight)
            lines << print_form(entry);
    }
    return write_lines(path, write_mode::append, lines);
}

QString window_caption()
{
    return QStringLiteral("Practice Test Results for: ") + test_header.test_name;
}

}  // namespace tamsel::finalscore
