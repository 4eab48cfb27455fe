#include "startup/user_files.h"

#include "platform/file_writes.h"
#include "platform/settings_store.h"
#include "platform/text_files.h"
#include "startup/number_text.h"

#include <QDir>
#include <cmath>

namespace tamsel::user_files {

namespace {

// Blank, "0".."9", and the letters of every script (with the marks that
// some scripts write their vowels with). Upper-case A-Z are the only letters
// a name of A-Z has after upper-casing, so such names keep their files.
bool kept_in_name(char32_t c)
{
    if (c == U' ' || (c >= U'0' && c <= U'9'))
        return true;
    return QChar::isLetter(c) || QChar::isMark(c);
}

// Every character that is not kept becomes a blank, unit for unit: the name
// keeps its length.
QString blank_out(QString name)
{
    for (qsizetype i = 0; i < name.size();) {
        const bool pair = name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(name[i], name[i + 1]) : name[i].unicode();
        const qsizetype units = pair ? 2 : 1;
        if (!kept_in_name(c))
            for (qsizetype k = i; k < i + units; ++k)
                name[k] = u' ';
        i += units;
    }
    return name;
}

// The test id comes from the compiled banks; it is made safe all the same,
// as a file name part must never hold a path separator.
QString safe_test_id(const QString& test_id)
{
    QString id = test_id;
    for (QChar& c : id)
        if (c == u'/' || c == u'\\' || c.unicode() < 32)
            c = u'_';
    return id;
}

}  // namespace

QString clean_student_name(const QString& typed)
{
    QString name = typed.toUpper();
    if (name.trimmed().isEmpty())
        name = QStringLiteral("STUDENT");
    return blank_out(name);
}

QString file_safe_name(const QString& student_name)
{
    return blank_out(student_name.toUpper());
}

QString results_file_name(const QString& test_id, const QString& student_name)
{
    return safe_test_id(test_id) + u'.' + file_safe_name(student_name) + QStringLiteral(".results");
}

QString categ_results_file_name(const QString& test_id, const QString& student_name)
{
    return safe_test_id(test_id) + u'.' + file_safe_name(student_name)
           + QStringLiteral(".categ.results");
}

QString history_file_name(const QString& test_id, const QString& student_name)
{
    return QStringLiteral("history.") + safe_test_id(test_id) + u'.'
           + file_safe_name(student_name).trimmed() + QStringLiteral(".htm");
}

QByteArray results_file_text(const std::array<QString, kListSlots>& flags)
{
    auto standard = [](int n) { return (n >= 0 ? QByteArray(" ") : QByteArray()) + QByteArray::number(n); };
    QByteArray text;
    text.reserve(kMaxQuestions * 12);
    for (int i = 1; i <= kMaxQuestions; ++i)
        text += standard(setting_number(flags[i])) + ',' + standard(i) + "\r\n";
    return text;
}

std::array<QString, kListSlots> parse_results_flags(const QByteArray& contents)
{
    constexpr qsizetype kLongestField = 64;
    std::array<QString, kListSlots> flags;
    for (int i = 1; i <= kMaxQuestions; ++i)
        flags[i] = QStringLiteral("0");
    const QList<QByteArray> lines = text_files::split_lines(contents);
    for (int n = 1; n <= kMaxQuestions && n <= lines.size(); ++n) {
        const QByteArray line = lines[n - 1].left(kLongestField);
        const qsizetype comma = line.indexOf(',');
        const QString first = QString::fromLatin1(comma < 0 ? line : line.left(comma)).trimmed();
        const double value = number_text::leading_value(first);
        const bool whole = std::abs(value) <= 32767 && value == std::trunc(value);
        flags[n] = QString::number(whole ? static_cast<int>(value) : 0);
    }
    return flags;
}

std::array<QString, kListSlots> read_results_flags(const QString& path)
{
    return parse_results_flags(text_files::read_own_file(path, kResultsFileCap).bytes);
}

bool results_file_sound(const QByteArray& contents)
{
    const QList<QByteArray> lines = text_files::split_lines(contents);
    if (lines.size() != kMaxQuestions)
        return false;
    for (int n = 1; n <= kMaxQuestions; ++n) {
        const QList<QByteArray> fields = lines[n - 1].split(',');
        bool flag_ok = false;
        bool id_ok = false;
        if (fields.size() != 2)
            return false;
        fields[0].trimmed().toShort(&flag_ok);
        if (!flag_ok || fields[1].trimmed().toInt(&id_ok) != n || !id_ok)
            return false;
    }
    return true;
}

bool results_file_damaged(const text_files::read_result& read)
{
    return read.damaged() || (read.ok() && !results_file_sound(read.bytes));
}

results_file_now read_results_file_now(const QString& path)
{
    results_file_now now;
    now.read = text_files::read_own_file(path, kResultsFileCap);
    now.flags = parse_results_flags(now.read.ok() ? now.read.bytes : QByteArray());
    now.sound = now.read.ok() && results_file_sound(now.read.bytes);
    if (results_file_damaged(now.read))
        now.aside = text_files::keep_damaged_file(
            path, now.read.damaged() ? now.read.problem : QStringLiteral("not a results flags file"));
    return now;
}

bool run_changed_flag(int id)
{
    const QString& read = quiz_run.result_flags_read[id];
    return read.isNull() || quiz_run.result_flags[id] != read;
}

void take_flags_of_damaged_file(const std::array<QString, kListSlots>& damaged)
{
    for (int id = 1; id <= kMaxQuestions; ++id) {
        if (damaged[id] == u"0")
            continue;
        if (!run_changed_flag(id))
            quiz_run.result_flags[id] = damaged[id];
        quiz_run.result_flags_read[id] = QString();
    }
}

report_to_view history_report_to_view(const QString& path)
{
    report_to_view view;
    // The report's lock, as its save takes it: no other copy is putting a
    // new report in place while the name is looked at and cleared. It is
    // given back before the caller opens or tells anything.
    const file_writes::file_lock lock(path);
    QString what;
    switch (file_writes::what_is_at(path, &what)) {
    case file_writes::name_holds::own_file:
        view.open = true;
        break;
    case file_writes::name_holds::nothing:
        break;
    case file_writes::name_holds::folder:
        view.logged =
            step_error::of(error_code::file_not_found, QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                                                           what + QStringLiteral(", which is left as it is"));
        break;
    case file_writes::name_holds::not_ours:
        // Never handed to the desktop, kept aside or not. Without the lock
        // nothing is moved: the report could not be opened because another
        // copy held it, and the log says so.
        view.logged = lock.locked() ? file_writes::aside_entry(file_writes::clear_name(path))
                                    : step_error::of(error_code::file_not_opened,
                                                     QDir::toNativeSeparators(path) + QStringLiteral(": ")
                                                         + lock.failure_reason());
        break;
    }
    return view;
}

}  // namespace tamsel::user_files
