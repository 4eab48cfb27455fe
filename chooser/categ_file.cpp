#include "chooser/categ_file.h"

#include "startup/number_text.h"
#include "startup/user_files.h"
#include "model/run_state.h"

#include "platform/file_writes.h"
#include "platform/text_files.h"


namespace tamsel::finalscore {

QByteArray categ_results_text()
{
    using number_text::standard_form;
    QString text = QStringLiteral("True\r\n");
    QStringList chosen;
    const int categories = qBound(0, static_cast<int>(category_table.count), kMaxCategories);
    for (int i = 1; i <= categories; ++i)
        if (category_table.chosen[i] == -1)
            chosen.append(standard_form(i));
    text += chosen.join(u',') + QStringLiteral(";\r\n");
    const int missed = qBound(0, static_cast<int>(quiz_run.missed_count), kMaxQuestions);
    text += standard_form(missed) + QStringLiteral("\r\n");
    for (int k = 1; k <= missed; ++k)
        text += standard_form(quiz_run.missed_list[k]) + QStringLiteral("\r\n");
    return text.toLatin1();
}

step_result save_categ_results(step_result* kept)
{
    const QString name = user_files::categ_results_file_name(test_header.test_id, program.student_name);
    const file_writes::file_lock lock(name);
    if (!lock.locked())
        return lock.problem();
    const auto aside = file_writes::clear_name(name, pick_a_quiz::kCategFileCap);
    if (kept)
        *kept = file_writes::aside_entry(aside);
    if (aside && !aside->kept)
        return step_error::of(error_code::file_not_written, aside->log_detail);
    return file_writes::write_whole(name, categ_results_text()).error;
}

QList<step_error> remove_categ_results()
{
    const QString name = user_files::categ_results_file_name(test_header.test_id, program.student_name);
    return file_writes::remove_file(name, pick_a_quiz::kCategFileCap).log_entries();
}

QString categ_not_saved_message(const QString& name)
{
    return QStringLiteral("The questions of this category quiz could not be saved to \"") + name
           + QStringLiteral("\". The file was left as it was.");
}

}  // namespace tamsel::finalscore

namespace tamsel::pick_a_quiz {

namespace {

struct categ_contents {
    QList<int> categories;
    QList<int16> ids;
};

bool reads_as_true(QString item)
{
    item = item.trimmed();
    if (item.size() >= 2 && item.startsWith(u'"') && item.endsWith(u'"'))
        item = item.mid(1, item.size() - 2).trimmed();
    return item.compare(u"true", Qt::CaseInsensitive) == 0
           || item.compare(u"#true#", Qt::CaseInsensitive) == 0;
}

// Line 2: numbers up to the first ";" (text after the last separator is
// dropped). false: a number outside 0..150.
bool read_category_line(const QString& line, QList<int>& categories)
{
    QString gathered;
    for (QChar c : line) {
        if (c == u',' || c == u';') {
            const int n = number_text::round_even(number_text::leading_value(gathered));
            if (n < 0 || n > kMaxCategories)
                return false;
            categories.append(n);
            gathered.clear();
            if (c == u';')
                break;
        } else {
            gathered += c;
        }
    }
    return true;
}

std::optional<categ_contents> parse(const QByteArray& bytes, QString& problem)
{
    const QStringList lines = text_files::split_lines(QString::fromLatin1(bytes));
    if (lines.isEmpty() || !reads_as_true(lines[0].section(u',', 0, 0))) {
        problem = QStringLiteral("the first line is not True");
        return std::nullopt;
    }
    if (lines.size() < 2) {
        problem = QStringLiteral("no category line");
        return std::nullopt;
    }
    categ_contents contents;
    if (!read_category_line(lines[1], contents.categories)) {
        problem = QStringLiteral("a category outside 0..150");
        return std::nullopt;
    }
    QStringList items;
    for (qsizetype i = 2; i < lines.size(); ++i)
        for (const QString& item : lines[i].split(u','))
            if (!item.trimmed().isEmpty())
                items.append(item.trimmed());
    if (items.isEmpty()) {
        problem = QStringLiteral("no missed count");
        return std::nullopt;
    }
    const std::optional<int16> missed = number_text::to_int16(items[0]);
    if (!missed) {
        problem = QStringLiteral("the missed count is not a number");
        return std::nullopt;
    }
    const int wanted = qBound(0, static_cast<int>(*missed), kMaxQuestions);
    const int last_entry = qBound(0, static_cast<int>(question_count), kMaxQuestions);
    for (qsizetype k = 1; k < items.size() && contents.ids.size() < wanted; ++k) {
        const std::optional<int16> id = number_text::to_int16(items[k]);
        if (id && *id >= 1 && *id <= last_entry)
            contents.ids.append(*id);
    }
    return contents;
}

}  // namespace

categ_read_result read_categ_results()
{
    categ_read_result result;
    const QString name = user_files::categ_results_file_name(test_header.test_id, program.student_name);
    const text_files::read_result read = text_files::read_own_file(name, kCategFileCap);
    if (read.status == text_files::read_status::absent)
        return result;
    if (!read.ok()) {
        result.status = read.damaged() ? categ_file_status::unusable : categ_file_status::unreadable;
        result.problem = read.problem;
        return result;
    }
    const QByteArray& bytes = read.bytes;

    QString problem;
    const std::optional<categ_contents> contents = parse(bytes, problem);
    if (!contents) {
        result.status = categ_file_status::unusable;
        result.problem = name + QStringLiteral(": ") + problem;
        return result;
    }
    if (contents->ids.isEmpty()) {
        result.status = categ_file_status::no_positions;
        return result;
    }

    category_table.category_mode = -1;
    for (int c : contents->categories) {
        category_table.chosen[c] = -1;
        category_table.listed[c] = -1;
    }
    const auto n = static_cast<int16>(contents->ids.size());
    for (int k = 1; k <= n; ++k)
        quiz_run.ask_order[k] = contents->ids[k - 1];
    quiz_run.quiz_start = 1;
    quiz_run.quiz_stride = 1;
    quiz_run.missed_count = n;
    quiz_run.questions_to_ask = n;
    result.status = categ_file_status::loaded;
    return result;
}

}  // namespace tamsel::pick_a_quiz
