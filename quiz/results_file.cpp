#include "quiz/results_file.h"

#include "platform/settings_store.h"
#include "quiz/file_output.h"
#include "quiz/quiz_text.h"

#include <QFile>

namespace tamsel::quest {

QString results_file_name(const QString& test_id, const QString& student_name)
{
    return test_id + u'.' + student_name + QStringLiteral(".results");
}

QByteArray results_file_text(const std::array<QString, kListSlots>& flags)
{
    QByteArray text;
    text.reserve(kMaxQuestions * 12);
    for (int i = 1; i <= kMaxQuestions; ++i) {
        const QString line = quiz_text::standard_number(setting_number(flags[i])) + u','
                             + quiz_text::standard_number(i) + QStringLiteral("\r\n");
        text += line.toLatin1();
    }
    return text;
}

void write_results_file(error_log& log)
{
    const QString path = results_file_name(test_header.test_id, program.student_name);
    if (auto failed = quiz_files::write_whole(path, results_file_text(quiz_run.result_flags)))
        log.append(QStringLiteral("write_results_file()"), QStringLiteral("quest3"), *failed);
}

std::array<QString, kListSlots> parse_results_flags(const QByteArray& contents)
{
    std::array<QString, kListSlots> flags;
    for (int i = 1; i <= kMaxQuestions; ++i)
        flags[i] = QStringLiteral("0");
    QList<QByteArray> lines = contents.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the break that ends the last line
    const int count = qMin(int(lines.size()), int(kMaxQuestions));
    for (int n = 1; n <= count; ++n) {
        QByteArray line = lines[n - 1];
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype comma = line.indexOf(',');
        const QString first = QString::fromLatin1(comma < 0 ? line : line.left(comma)).trimmed();
        flags[n] = QString::number(setting_number(first));
    }
    return flags;
}

std::array<QString, kListSlots> read_results_flags(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return parse_results_flags({});
    return parse_results_flags(file.readAll());
}

}  // namespace tamsel::quest
