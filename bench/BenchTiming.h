#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

// Timing shared by the benchmarks: the best of several rounds, and one line that sets
// a time beside its baseline from the same run.
namespace BenchTiming {

inline constexpr int kRounds = 5;

// Best of several rounds, in milliseconds.
inline double BestOf(const std::function<void()>& work, int rounds = kRounds)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Best times of two pieces of work measured in alternation, so that a passing load on
// the machine falls on both alike; in milliseconds.
inline std::pair<double, double> BestOfBoth(const std::function<void()>& first,
                                            const std::function<void()>& second, int rounds = 3 * kRounds)
{
    double best[2] = {1e300, 1e300};
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            QElapsedTimer timer;
            timer.start();
            (which == 0 ? first : second)();
            best[which] = std::min(best[which], timer.nsecsElapsed() / 1e6);
        }
    }
    return {best[0], best[1]};
}

inline void Report(const char* what, double ours, double raw, double goal)
{
    const double ratio = raw > 0 ? ours / raw : 0.0;
    std::printf("%-52s kelvora %9.2f ms   raw %9.2f ms   ratio %5.2f  %s %.1f)\n", what, ours, raw, ratio,
                ratio <= goal ? "(within goal" : "(ABOVE GOAL", goal);
}

} // namespace BenchTiming
