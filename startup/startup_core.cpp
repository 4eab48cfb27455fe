#include "startup/startup_core.h"

#include "model/blanks.h"
#include "model/run_state.h"
#include "platform/file_writes.h"
#include "platform/text_files.h"
#include "startup/edition_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tamsel::startup {

QString edition_name_of(const QString& data_file_name)
{
    QString name = data_file_name;
    name.remove(QStringLiteral(".dat"));
    name.remove(QStringLiteral("pxi_"));
    return name;
}

QString feedback_address_for(const QString& edition_name)
{
    return QStringLiteral("qc_") + edition_name + QLatin1Char('@') + edition_config::mail_domain();
}

namespace {

// "oem.oem" holds two short lines; a larger file at its name is not one.
constexpr qint64 kOemFileCap = 64 * 1024;

// Line n (from 1) of the file as text; nullopt past the end of the file or
// when the line holds no text (a binary file).
std::optional<QString> text_line(const QList<QByteArray>& lines, int n)
{
    if (n > lines.size() || lines[n - 1].contains('\0'))
        return std::nullopt;
    return text_files::decode_text(lines[n - 1]);
}

}  // namespace

QList<step_error> read_oem_file(const QString& path)
{
    QList<step_error> errors;
    oem_info.is_oem = 0;
    const text_files::read_result read = text_files::read_file(path, kOemFileCap);
    if (read.status == text_files::read_status::absent || read.status == text_files::read_status::folder)
        return errors;
    if (!read.ok()) {
        errors.append(step_error::of(read.damaged() ? error_code::bad_file_format : error_code::file_not_found,
                                     read.problem));
        return errors;
    }
    const QList<QByteArray> lines = text_files::split_lines(read.bytes);
    if (auto line = text_line(lines, 1))
        oem_info.oem_code = *line;
    else
        errors.append(step_error::of(error_code::bad_file_format, path + QStringLiteral(" line 1")));
    if (auto line = text_line(lines, 2))
        oem_info.oem_contact = *line;
    else
        errors.append(step_error::of(error_code::bad_file_format, path + QStringLiteral(" line 2")));
    if (trim_blanks(oem_info.oem_contact).toUpper() != u"TAMSEL")
        oem_info.is_oem = 1;
    return errors;
}

void round_question_count()
{
    question_count = static_cast<int16>(question_count / 4 * 4);
}

void number_question_table()
{
    for (int k = 1; k <= kMaxQuestions; ++k) {
        question_table[k].question_id = static_cast<int16>(k);
        const int quiz = k % 4;
        question_table[k].quiz_number = static_cast<int16>(quiz == 0 ? 4 : quiz);
    }
}

int16 default_questions_to_ask()
{
    return static_cast<int16>(question_count / 4);
}

QString title_word()
{
    if (oem_info.is_oem == 1 && oem_info.oem_code.toUpper() == u"ZIDUZIR")
        return QStringLiteral("Dorvix");
    return {};
}

QString welcome_caption()
{
    return title_word() + QStringLiteral(" Practice Test for: ") + test_header.test_name;
}

feedback_link_state feedback_link(const settings_store& store, const QString& test_id)
{
    feedback_link_state state;
    if (setting_number(read_setting(store, setting_key::num_times, test_id)) > 3) {
        state.shown = true;
        if (read_setting(store, setting_key::survey_done, test_id) == u"yes")
            state.caption = QStringLiteral("Update Feedback");
    }
    return state;
}

probe_result write_probe(const QString& folder, error_log& log)
{
    const QString path = QDir(folder).filePath(QStringLiteral("file.wrt"));
    // Only a file of ours counts as there: a link (even a dangling one), a
    // pipe or a device at the name is kept aside (logged) and a file made.
    if (file_writes::what_is_at(path) == file_writes::name_holds::own_file)
        return probe_result::already_there;
    const file_writes::outcome written = file_writes::append(path, "TEST\n");
    if (const step_result kept = written.aside_error())
        log.append(QStringLiteral("Welcome form load()"), QStringLiteral("Welcome"), *kept);
    if (written.error)
        log.append(QStringLiteral("Welcome form load()"), QStringLiteral("Welcome"), *written.error);
    return file_writes::what_is_at(path) == file_writes::name_holds::own_file ? probe_result::created
                                                                               : probe_result::failed;
}

}  // namespace tamsel::startup
