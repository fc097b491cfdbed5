#include "support/WorkClock.h"

#include <QFile>

#include <algorithm>
#include <ctime>

qint64 WorkClock::Now() const
{
    timespec own {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own);
    return qint64(own.tv_sec) * 1000000000 + own.tv_nsec + (m_server ? ServerTime() : 0);
}

qint64 WorkClock::ServerTime() const
{
    QFile stat(QStringLiteral("/proc/%1/schedstat").arg(m_server));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 ns = stat.readAll().split(' ').value(0).toLongLong(&ok);
    return ok ? ns : -1;
}

qint64 WorkClock::Cost(const std::function<void()>& work)
{
    WorkClock clock;
    clock.Start();
    work();
    return clock.Elapsed();
}

double WorkClock::Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + qsizetype(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

WorkClock::Rounds WorkClock::InTurn(const std::function<void()>& first, const std::function<void()>& second, int rounds)
{
    std::vector<double> ratios, firsts, seconds;
    for (int round = 0; round < rounds; ++round) {
        qint64 costs[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + round) % 2;
            costs[which] = Cost(which == 0 ? first : second);
        }
        firsts.push_back(costs[0] / 1e6);
        seconds.push_back(costs[1] / 1e6);
        ratios.push_back(double(costs[1]) / double(std::max<qint64>(costs[0], 1)));
    }
    return {Median(ratios), Median(firsts), Median(seconds)};
}
