#pragma once
// What the question window's logic needs of the outside world, as small
// interfaces: the clock and the start of the outside lab programs. The
// program passes the system implementations; tests pass fixed or recording
// ones. The random source is tamsel::random_source (platform/random_source.h).

#include "platform/error_log.h"
#include "platform/process_starter.h"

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

}  // namespace tamsel
