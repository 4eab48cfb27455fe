#include "quiz/labs.h"

#include "model/run_state.h"
#include "platform/file_names.h"
#include "platform/file_writes.h"
#include "quiz/file_output.h"
#include "quiz/quiz_text.h"
#include "startup/module1_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace tamsel::quest {

using quiz_text::contains_upper;
using quiz_text::trim_blanks;

namespace {

const QString kSource = QStringLiteral("quest3");
const QString kCrLf = QStringLiteral("\r\n");

QByteArray lines_of(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + kCrLf;
    return text.toUtf8();
}

void log_failure(error_log& log, const QString& label, const step_result& failed, bool dash = false)
{
    if (failed)
        log.append(label, kSource, *failed, dash);
}

// The full path of a file of the data folder, for a lab program that runs
// in the work folder. A name that is not there is logged and still handed
// over by its path, so that the lab program names what it misses.
QString data_file_path(error_log& log, const QString& label, const QString& name)
{
    const auto found = file_names::find(settings.data_folder, name);
    const QString path = QFileInfo(found ? *found : file_names::join(settings.data_folder, name)).absoluteFilePath();
    if (!found)
        log.append(label, kSource, step_error::of(error_code::file_not_found, path), true);
    return path;
}

// Starts `name` of `folder` (looked up without regard to case) in the
// current directory. A failed start is logged and returned for the user.
launch_result start_program(process_starter& processes, error_log& log, const QString& label, bool dash,
                            const QString& folder, const QString& name, const QStringList& arguments)
{
    const QString path = file_names::resolve(folder, name);
    auto failed = processes.start_detached(path, arguments, QDir::currentPath());
    if (!failed)
        return std::nullopt;
    log.append(label, kSource, *failed, dash);
    return failed_start{name, path};
}

launch_result router_lab_start(process_starter& processes, error_log& log)
{
    const QString label = QStringLiteral("cmd_launch_sim()");
    // The three optional files of a router lab: another lab's copies must not
    // reach this one. A link or pipe at such a name is kept aside and logged.
    for (const auto name : {kPictureFile, kShowMeFile, kRouterConfigFile}) {
        for (const step_error& entry : file_writes::remove_file(QString::fromUtf16(name)).log_entries())
            log_failure(log, label, entry, true);
    }

    const QString argument = router_argument();
    if (argument == u"noip") {
        log_failure(log, label, quiz_files::write_whole(QString::fromUtf16(kPictureFile),
                                                        lines_of({QStringLiteral("noip.jpg")})), true);
    } else if (argument.toLower().contains(u".jpg") || argument.toLower().contains(u".gif")) {
        log_failure(log, label, quiz_files::write_whole(QString::fromUtf16(kPictureFile),
                                                        lines_of({data_file_path(log, label, argument)})), true);
    }
    if (!current_question.clue.isEmpty())
        log_failure(log, label, quiz_files::write_whole(QString::fromUtf16(kShowMeFile),
                                                        lines_of({current_question.clue})), true);
    if (contains_upper(current_question.diagrams[2], QStringLiteral(".TXT")))
        log_failure(log, label,
                    quiz_files::write_whole(QString::fromUtf16(kRouterConfigFile),
                                            lines_of({data_file_path(log, label, current_question.diagrams[2])})),
                    true);

    return start_program(processes, log, label, true, settings.program_folder, QStringLiteral("testsim.exe"),
                         argument.isEmpty() ? QStringList{} : QStringList{argument});
}

}  // namespace

lab_kind lab_kind_of(const QString& marker)
{
    if (marker == u"xxsim")
        return lab_kind::router;
    if (marker == u"xxxdnd")
        return lab_kind::drag_drop;
    if (marker == u"xxxmssim")
        return lab_kind::dialog_sim;
    if (marker == u"xxxmssim2")
        return lab_kind::drag_drop_two;
    if (marker == u"winsim")
        return lab_kind::named_program;
    return lab_kind::none;
}

QString result_file_of(lab_kind kind)
{
    switch (kind) {
    case lab_kind::router:
    case lab_kind::drag_drop: return QStringLiteral("out.ini");
    case lab_kind::dialog_sim: return QStringLiteral("Sims/OUT.ini");
    case lab_kind::drag_drop_two:
    case lab_kind::named_program: return QStringLiteral("OUT.ini");
    case lab_kind::none: break;
    }
    return {};
}

QString result_file_of_input_kind(const QString& input_kind)
{
    if (input_kind == u"Sim")
        return result_file_of(lab_kind::router);
    if (input_kind == u"Drag_Drop")
        return result_file_of(lab_kind::drag_drop);
    if (input_kind == u"MS_Sim")
        return result_file_of(lab_kind::dialog_sim);
    if (input_kind == u"MS_Sim2")
        return result_file_of(lab_kind::drag_drop_two);
    if (input_kind == u"WinSim")
        return result_file_of(lab_kind::named_program);
    return {};
}

QList<step_error> prepare_lab(const QString& input_kind, int16 entry, int16& last_lab_entry)
{
    const QString result_file = result_file_of_input_kind(input_kind);
    if (result_file.isEmpty())
        return {};
    QList<step_error> failed;
    if (input_kind == u"Sim") {
        if (auto f = quiz_files::write_whole(QString::fromUtf16(kSimFile),
                                             lines_of({current_question.question_text})))
            failed.append(*f);
        QStringList keys;
        if (entry >= 0 && entry <= kMaxQuestions)
            for (int slot = 1; slot <= kAnswerSlots; ++slot) {
                const QString key = trim_blanks(question_table[entry].answers[slot]);
                if (!key.isEmpty())
                    keys.append(key);
            }
        if (auto f = quiz_files::write_whole(QString::fromUtf16(kAnswersFile), lines_of(keys)))
            failed.append(*f);
    }
    if (last_lab_entry != entry)
        file_names::remove_all(settings.program_folder, result_file, &failed);
    last_lab_entry = entry;
    return failed;
}

QString exercise_name()
{
    return (test_header.test_id + u'Q' + current_question.answers[1]).trimmed();
}

QString router_argument()
{
    const QString exhibit = current_question.exhibits[2];
    if (contains_upper(exhibit, QStringLiteral(".TXT")))
        return {};
    return trim_blanks(exhibit);
}

QString failed_start_text(const failed_start& failed)
{
    return QStringLiteral("The lab program \"") + failed.program
           + QStringLiteral("\" could not be started. It was looked for at \"") + failed.path + QStringLiteral("\".");
}

launch_result cmd_launch_sim(process_starter& processes, error_log& log)
{
    switch (lab_kind_of(current_question.diagrams[1])) {
    case lab_kind::drag_drop: return launch_dnd(processes, log);
    case lab_kind::dialog_sim: return launch_MSsim(processes, log);
    case lab_kind::drag_drop_two: return launch_MSsim2(processes, log);
    case lab_kind::named_program: return launch_WinSim(processes, log);
    case lab_kind::router:
    case lab_kind::none: break;
    }
    return router_lab_start(processes, log);
}

launch_result launch_dnd(process_starter& processes, error_log& log)
{
    return start_program(processes, log, QStringLiteral("launch_dnd()"), false, settings.program_folder,
                         QStringLiteral("DragnDrop.exe"), {exercise_name(), settings.data_folder});
}

launch_result launch_MSsim(process_starter& processes, error_log& log)
{
    return start_program(processes, log, QStringLiteral("launch_MSsim()"), false, settings.program_folder,
                         QStringLiteral("Sims/dlgsim.exe"), {exercise_name()});
}

launch_result launch_MSsim2(process_starter& processes, error_log& log)
{
    return start_program(processes, log, QStringLiteral("launch_MSsim2()"), false, settings.data_folder,
                         QStringLiteral("dnd5.exe"), {exercise_name() + QStringLiteral(".dnd")});
}

launch_result launch_WinSim(process_starter& processes, error_log& log)
{
    const QString label = QStringLiteral("launch_WinSim()");
    // The bank's command line: a program of the program folder and its
    // arguments. A program that would leave the program folder is refused.
    QStringList parts = QProcess::splitCommand(current_question.exhibits[2]);
    if (parts.isEmpty()) {
        log.append(label, kSource, step_error::of(error_code::start_failed, QStringLiteral("no program named")));
        return std::nullopt;
    }
    const QString name = parts.takeFirst().replace(u'\\', u'/');
    if (QDir::isAbsolutePath(name) || name.split(u'/').contains(QStringLiteral(".."))) {
        log.append(label, kSource,
                   step_error::of(error_code::start_failed, name + QStringLiteral(" is outside the program folder")));
        return std::nullopt;
    }
    return start_program(processes, log, label, false, settings.program_folder, name, parts);
}

std::optional<grading_key> parse_grading_key(const QString& slot)
{
    const QString text = trim_blanks(slot);
    const qsizetype close = text.indexOf(u']');
    if (close >= 0)
        return grading_key{text.mid(1, close - 1).trimmed(), text.mid(close + 1)};
    const qsizetype equals = text.indexOf(u'=');
    if (equals >= 0)
        return grading_key{text.left(equals).trimmed(), trim_blanks(text.mid(equals + 1))};
    return std::nullopt;
}

namespace {

// One value of a lab result file; a damaged file is named once in problems.
QString result_value(const QString& section, const QString& key, const QString& file, QStringList& problems)
{
    QString problem;
    const QString value = Module1::read_ini_value(section, key, file, &problem);
    if (!problem.isEmpty() && !problems.contains(problem))
        problems.append(problem);
    return value;
}

}  // namespace

int16 grade_router_lab(QStringList& problems)
{
    const QString out_ini = file_names::resolve(settings.program_folder, result_file_of(lab_kind::router));
    int16 grade = 1;
    for (int slot = 1; slot <= kAnswerSlots; ++slot) {
        if (current_question.answers[slot].isEmpty())
            continue;
        const auto key = parse_grading_key(current_question.answers[slot]);
        if (!key)
            continue;
        const QString found = result_value(QStringLiteral("general"), key->key, out_ini, problems);
        if (trim_blanks(found).toLower() != trim_blanks(key->expected).toLower())
            grade = 99;
    }
    return grade;
}

int16 grade_result_file(lab_kind kind, QStringList& problems, QList<step_error>* removal)
{
    const QString name = result_file_of(kind);
    if (name.isEmpty())
        return 99;
    const QString path = file_names::resolve(settings.program_folder, name);
    const QString result = result_value(QStringLiteral("Answer"), QStringLiteral("result"), path, problems);
    file_names::remove_all(settings.program_folder, name, removal);
    return result == u"Success" ? 1 : 99;
}

}  // namespace tamsel::quest
