#pragma once
// The random source of question order, answer order, flash cards and the
// study saver: one interface, clock-seeded in the program, scripted in tests.

#include <QList>
#include <random>

namespace tamsel {

class random_source {
public:
    virtual ~random_source() = default;
    // A number in [0, 1).
    virtual double next() = 0;
    // Starts a new sequence from the clock (the program's "Randomize").
    virtual void seed_from_clock() {}
};

// The program's source.
class clock_random_source final : public random_source {
public:
    clock_random_source();
    double next() override;
    void seed_from_clock() override;

private:
    std::mt19937_64 engine_;
};

// For tests: returns the given numbers in turn, over and over.
class scripted_random_source final : public random_source {
public:
    explicit scripted_random_source(QList<double> values) : values_(std::move(values)) {}
    double next() override;
    int calls() const { return calls_; }

private:
    QList<double> values_;
    int calls_ = 0;
};

// Int(n x r + 1): a whole number in 1..n drawn from one number of the source.
int draw_one_to(random_source& random, int n);

// The process-wide source the program uses where no other is passed in.
random_source& program_random();

}  // namespace tamsel
