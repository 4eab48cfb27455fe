#include "startup/user_files.h"

#include "platform/settings_store.h"
#include "startup/number_text.h"

#include <QFile>
#include <cmath>

namespace tamsel::user_files {

namespace {

bool kept_in_name(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z');
}

QString blank_out(QString name)
{
    for (QChar& c : name)
        if (!kept_in_name(c))
            c = u' ';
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
    qsizetype start = 0;
    for (int n = 1; n <= kMaxQuestions && start < contents.size(); ++n) {
        qsizetype end = contents.indexOf('\n', start);
        if (end < 0)
            end = contents.size();
        QByteArray line = contents.mid(start, qMin(end - start, kLongestField));
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return parse_results_flags({});
    return parse_results_flags(file.read(qint64(kMaxQuestions) * 4096));
}

}  // namespace tamsel::user_files
