#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

// Timing shared by the benchmarks: the median of repeated samples, ours and the engine's
// alone taken in alternation, and one result line per measurement that scripts/run-bench
// gathers into its table.
namespace BenchTiming {

inline constexpr int kRounds = 7;

inline double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

// The median of several rounds, in milliseconds.
inline double MedianOf(const std::function<void()>& work, int rounds = kRounds)
{
    std::vector<double> samples;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Median(samples);
}

// Medians of two pieces of work measured in alternation, so that a passing load on the
// machine falls on both alike; in milliseconds. Each is run once first, unmeasured.
inline std::pair<double, double> MedianOfBoth(const std::function<void()>& first, const std::function<void()>& second,
                                              int rounds = kRounds)
{
    first();
    second();
    std::vector<double> samples[2];
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            // The order alternates too: neither always runs on the other's warm caches.
            const int run = (round % 2) ? 1 - which : which;
            QElapsedTimer timer;
            timer.start();
            (run == 0 ? first : second)();
            samples[run].push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    return {Median(samples[0]), Median(samples[1])};
}

// One line of the closing table: "RESULT" and six fields separated by tabs, which
// scripts/run-bench picks out of the output; and the same in words beside it.
inline void Row(const QString& measurement, const QString& ours, const QString& baseline, const QString& ratio,
                const QString& goal, const char* met)
{
    std::printf("RESULT\t%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(measurement), qPrintable(ours), qPrintable(baseline),
                qPrintable(ratio), qPrintable(goal), met);
    std::fflush(stdout);
}

inline void Result(const QString& measurement, const QString& ours, const QString& baseline, const QString& ratio,
                   const QString& goal, bool met)
{
    Row(measurement, ours, baseline, ratio, goal, met ? "yes" : "NO");
}

// A figure shown for information, with no goal of its own.
inline void Info(const QString& measurement, const QString& ours, const QString& baseline = QString(),
                 const QString& ratio = QString())
{
    Row(measurement, ours, baseline, ratio, QStringLiteral("none"), "-");
}

inline QString Ms(double ms) { return QString::number(ms, 'f', ms < 10 ? 2 : 1) + QStringLiteral(" ms"); }

// A time against the engine's own doing of the same work, with its goal as a ratio.
inline bool Ratio(const QString& measurement, double ours, double baseline, double goal,
                  const QString& baselineName = QStringLiteral("engine alone"))
{
    const double ratio = baseline > 0 ? ours / baseline : 0.0;
    const bool met = baseline > 0 && ratio <= goal;
    Result(measurement, Ms(ours), Ms(baseline) + u' ' + baselineName, QString::number(ratio, 'f', 2) + u'x',
           QStringLiteral("<= %1x").arg(goal, 0, 'f', qRound(goal * 10) * 10 == qRound(goal * 100) ? 1 : 2), met);
    return met;
}

// The medians of a page's times against those of the same page of the build before, within
// 1.1x of it; ours alone where no build before was named to set them beside.
inline void AgainstBefore(const QString& measurement, const std::vector<double>& ours, const std::vector<double>& before,
                          bool named)
{
    if (!named)
        Info(measurement, Ms(Median(ours)), QStringLiteral("KELVORA_BENCH_BEFORE names no build before to set it beside"));
    else
        Ratio(measurement, Median(ours), Median(before), 1.1, QStringLiteral("the build before, same page"));
}

// A rate against its goal, a floor: the ratio shown is the rate over the goal (1.00x or more meets it).
inline bool Rate(const QString& measurement, double rate, const QString& unit, double goal, const QString& baseline = {},
                 bool valid = true)
{
    const bool met = valid && rate >= goal;
    Result(measurement, QStringLiteral("%L1 %2").arg(rate, 0, 'f', rate < 1000 ? 1 : 0).arg(unit), baseline,
           QString::number(goal > 0 ? rate / goal : 0, 'f', 2) + QStringLiteral("x of goal"),
           QStringLiteral(">= %L1 %2").arg(goal, 0, 'f', 0).arg(unit), met);
    return met;
}

// Memory of the process, from the kernel's own counts, in megabytes.
inline double StatusMB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            const QByteArray kb = line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0);
            return kb.toDouble() / 1024.0;
        }
    }
    return 0;
}

// The peak of resident memory over a piece of work, above what was resident before it.
// The kernel's high-water mark is reset first, so the peak is the work's own.
inline double PeakAddedMB(const std::function<void()>& work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const double before = StatusMB("VmRSS:");
    work();
    return StatusMB("VmHWM:") - before;
}

} // namespace BenchTiming
