#pragma once
// What the question window's logic needs of the outside world, as small
// interfaces: the clock and the start of the outside lab programs. The
// program passes the system implementations; tests pass fixed or recording
// ones. The random source is tamsel::random_source (platform/random_source.h).

#include "platform/error_log.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tamsel {

class clock_source {
public:
    virtual ~clock_source() = default;
    virtual QDateTime now() const = 0;
};

class system_clock final : public clock_source {
public:
    QDateTime now() const override;
};

// For tests: a clock that shows the time it was given until told otherwise.
class fixed_clock final : public clock_source {
public:
    explicit fixed_clock(QDateTime when) : when_(std::move(when)) {}
    QDateTime now() const override { return when_; }
    void set(QDateTime when) { when_ = std::move(when); }
    void advance_seconds(qint64 seconds) { when_ = when_.addSecs(seconds); }

private:
    QDateTime when_;
};

// Starts an outside program with an argument list (never through a shell)
// and does not wait for it.
class process_starter {
public:
    virtual ~process_starter() = default;
    // A program that cannot be started (missing, not runnable) comes back as
    // error_code::start_failed naming the program, for the caller's log.
    virtual step_result start_detached(const QString& program, const QStringList& arguments,
                                       const QString& working_folder) = 0;
};

class detached_process_starter final : public process_starter {
public:
    step_result start_detached(const QString& program, const QStringList& arguments,
                               const QString& working_folder) override;
};

// For tests: records every start; every start fails when `fails` is set.
class recording_process_starter final : public process_starter {
public:
    struct started {
        QString program;
        QStringList arguments;
        QString working_folder;
    };
    explicit recording_process_starter(bool fails = false) : fails_(fails) {}
    step_result start_detached(const QString& program, const QStringList& arguments,
                               const QString& working_folder) override;
    const QList<started>& starts() const { return starts_; }

private:
    bool fails_;
    QList<started> starts_;
};

}  // namespace tamsel
