#pragma once
// A quiz run on the fixture bank. As for a user, the work folder (the
// current directory, where work files and lab hand-over files go) and the
// program folder (result files of the lab programs; its "kv/" is the data
// folder) are two different temporary folders.

#include "platform/error_log.h"
#include "platform/random_source.h"
#include "quiz/quest_driver.h"
#include "support/test_support.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <string>
#include <vector>

namespace tamsel::testing {

class quiz_test : public shared_state_test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A run that asks the given entries in this order (stride 1 from 1).
    void start_run(std::initializer_list<int> entries);
    // The entry shown as current_question (shown order fixed, kind decided),
    // without the page: what a show leaves for the grading.
    void show_entry(int entry);

    QString program_folder() const { return program_dir.path() + u'/'; }
    QString data_folder() const { return program_folder() + QStringLiteral("kv/"); }
    // A file of the program folder ("out.ini", "kv/r1.txt").
    void write_program_file(const QString& name, const QByteArray& contents) const;
    bool program_file_exists(const QString& name) const;

    work_folder folder;
    temporary_folder program_dir;
    error_log log{QStringLiteral("error.log")};
};

// The fixture bank's labs, shown as test 90042 with a plain page prefix.
class lab_test : public quiz_test {
protected:
    void SetUp() override;

    // Shows entry as the next position of the run.
    void show(int entry);

    quest::quest_window_state window;
    scripted_random_source random{{0.0}};
};

// The compiled banks with at least one lab question.
std::vector<std::string> compiled_banks_with_labs();

// Golden page files: compares text with the file golden/<name>; with
// TAMSEL_UPDATE_GOLDEN=1 in the environment rewrites the file instead.
void expect_golden(const QString& name, const QString& text);

}  // namespace tamsel::testing
