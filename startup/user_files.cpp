#include "chooser/user_files.h"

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

}  // namespace tamsel::user_files
