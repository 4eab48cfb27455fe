#pragma once
// Starting outside programs (the lab programs): the program and its
// arguments as a list, never a command line for a shell; not waited for.

#include "platform/error_log.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tamsel {

class process_starter {
public:
    virtual ~process_starter() = default;
    // Starts `program` with `arguments` in `working_directory` and returns at
    // once. A program that cannot be started comes back as a step_error
    // (error_code::start_failed, naming the program) for the caller's log.
    virtual step_result start_detached(const QString& program, const QStringList& arguments,
                                       const QString& working_directory) = 0;
};

// QProcess::startDetached. Keeps the ids of the processes it started.
class qt_process_starter final : public process_starter {
public:
    step_result start_detached(const QString& program, const QStringList& arguments,
                               const QString& working_directory) override;
    const QList<qint64>& started() const { return started_; }

private:
    QList<qint64> started_;
};

// Records every start; fails the starts of the programs named by fail_for,
// or every start when made with fail_all.
class recording_process_starter final : public process_starter {
public:
    explicit recording_process_starter(bool fail_all = false) : fail_all_(fail_all) {}
    struct start {
        QString program;
        QStringList arguments;
        QString working_directory;
    };
    step_result start_detached(const QString& program, const QStringList& arguments,
                               const QString& working_directory) override;
    const QList<start>& starts() const { return starts_; }
    void fail_for(const QString& program) { failing_.append(program); }

private:
    bool fail_all_;
    QList<start> starts_;
    QStringList failing_;
};

}  // namespace tamsel

// The window layer names them from its own namespace.
namespace tamsel::ui {
using tamsel::process_starter;
using tamsel::qt_process_starter;
using tamsel::recording_process_starter;
}  // namespace tamsel::ui
