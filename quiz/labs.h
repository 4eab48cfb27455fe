#pragma once
// Lab and drag-and-drop exercises: questions whose diagrams(1) holds a lab
// marker are done in an outside program. This is what passes between the
// program and those programs: the hand-over files written in the current
// directory, the command lines, and the result files read back from the
// program folder. Markers compare exactly ("XXSIM" is no lab).

#include "model/question_record.h"
#include "platform/error_log.h"
#include "quiz/quiz_ports.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tamsel::quest {

enum class lab_kind {
    none,
    router,         // "xxsim": testsim.exe, keys checked in out.ini [general]
    drag_drop,      // "xxxdnd": DragnDrop.exe, out.ini [Answer] result
    dialog_sim,     // "xxxmssim": Sims/dlgsim.exe, Sims/OUT.ini [Answer] result
    drag_drop_two,  // "xxxmssim2": dnd5.exe of the data folder, OUT.ini [Answer] result
    named_program,  // "winsim": the program the question names in exhibits(2)
};

lab_kind lab_kind_of(const QString& marker);
// The result file of a kind, relative to the program folder ("out.ini",
// "Sims/OUT.ini", "OUT.ini"); empty for lab_kind::none. Looked up without
// regard to case.
QString result_file_of(lab_kind kind);
// The same by input kind ("Sim", "Drag_Drop", "MS_Sim", "MS_Sim2", "WinSim").
QString result_file_of_input_kind(const QString& input_kind);

// The hand-over files of the router lab, in the current directory.
inline constexpr auto kSimFile = u"sim.txt";
inline constexpr auto kAnswersFile = u"answers.txt";
inline constexpr auto kPictureFile = u"picture.txt";
inline constexpr auto kShowMeFile = u"sim_showme.txt";
inline constexpr auto kRouterConfigFile = u"router_config.txt";

// The lab preparation of a show, after the input kind is known. For "Sim" it
// writes "sim.txt" (the question text) and "answers.txt" (the trimmed,
// non-empty answer slots of the entry: the grading keys). For every lab kind
// it deletes the kind's result file, unless the lab prepared last
// (last_lab_entry) is this same entry: then a result that the outside program
// has already written for it is kept for Next to grade. last_lab_entry is set
// to entry. Returns the failed steps (a hand-over file not written) for the
// caller's log; the others still run. Reads current_question and
// settings.program_folder.
QList<step_error> prepare_lab(const QString& input_kind, int16 entry, int16& last_lab_entry);

// Exercise name handed to the lab programs: test id, "Q" and answers(1) of
// current_question, trimmed ("50012Q7").
QString exercise_name();
// The router lab's argument: exhibits(2) trimmed, or empty when it names a
// ".txt" file.
QString router_argument();

// A lab program that could not be started: its name as the launcher knows
// it and the path where it was looked for.
struct failed_start {
    QString program;
    QString path;
    bool operator==(const failed_start&) const = default;
};
using launch_result = std::optional<failed_start>;

// The message box text that tells the user about a failed start.
QString failed_start_text(const failed_start& failed);

// The launch buttons. Each starts its program with an argument list, with
// the current directory as working folder, and does not wait. A program that
// cannot be started (missing, not executable) becomes a line of the log
// (label "cmd_launch_sim()" for the dispatcher and the router lab, the
// launcher's own name otherwise; source "quest3") and comes back to the
// caller, which tells the user. A hand-over file that cannot be written, a
// base configuration or picture missing from the data folder, and a named
// program that would leave the program folder are logged only: the start
// goes on (or, for the refused program, does not happen).
//
// The router lab's "router_config.txt" and "picture.txt" name their file by
// its full path in the data folder (looked up without regard to case, exact
// name first), so that the lab program, started in the work folder, can
// open it.
launch_result cmd_launch_sim(process_starter& processes, error_log& log);
launch_result launch_dnd(process_starter& processes, error_log& log);
launch_result launch_MSsim(process_starter& processes, error_log& log);
launch_result launch_MSsim2(process_starter& processes, error_log& log);
launch_result launch_WinSim(process_starter& processes, error_log& log);

// A grading key of a router lab: "[key]value" or "key=value". The slot is
// trimmed before it is taken apart, so leading blanks do not shift the key.
// nullopt: a slot of neither form, which checks nothing.
struct grading_key {
    QString key;
    QString expected;
    bool operator==(const grading_key&) const = default;
};
std::optional<grading_key> parse_grading_key(const QString& slot);

// Lab grades (1 right, 99 wrong) from the result files in the program
// folder. The router lab compares every key of current_question's answer
// slots with out.ini [general] (trimmed, without regard to case; a lab
// without keys is right) and deletes nothing. The other kinds read
// [Answer] result: exactly "Success" is right; the file is deleted after the
// read, so a second grading without a new run of the program is wrong.
// A result file that is damaged (no regular file, or over kIniFileCap) is
// wrong too; problems gets its name and what is wrong with it, once. The
// delete keeps a link or pipe at the name aside instead (never its target);
// removal, when given, gets the error-log entries of that.
int16 grade_router_lab(QStringList& problems);
int16 grade_result_file(lab_kind kind, QStringList& problems, QList<step_error>* removal = nullptr);

}  // namespace tamsel::quest
