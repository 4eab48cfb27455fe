/*
 * Makes the program's numbers in [0, 1) with a 64-bit Mersenne Twister seeded from the current
 * milliseconds. Its test source cycles through fixed numbers. draw_one_to turns one such number
 * into a whole number from 1 to n.
 */
#include "platform/random_source.h"

#include <QDateTime>
#include <cmath>

namespace tamsel {

clock_random_source::clock_random_source()
{
    seed_from_clock();
}

double clock_random_source::next()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

void clock_random_source::seed_from_clock()
{
    engine_.seed(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()));
}

double scripted_random_source::next()
{
    if (values_.isEmpty())
        return 0.0;
    // The values repeat: with {0.1, 0.7}, the third call gives 0.1 again. An empty list gives 0.0
    // and leaves calls_ unchanged.
    const double value = values_[calls_ % values_.size()];
    ++calls_;
    return value;
}

int draw_one_to(random_source& random, int n)
{
    const double r = random.next();
    const int value = static_cast<int>(std::floor(n * r + 1));
    // Example: n = 6 and r = 0.5 give floor(4) = 4. The clamp keeps a scripted 1.0, which gives
    // floor(7) = 7, at 6.
    return value < 1 ? 1 : (value > n ? n : value);
}

random_source& program_random()
{
    static clock_random_source source;
    return source;
}

}  // namespace tamsel
