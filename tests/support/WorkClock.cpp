/*
 * Measures work by processor time in nanoseconds: the calling thread's own clock plus, when a
 * server process is given, that process's running time from the kernel.
 */
#include "support/WorkClock.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <ctime>

double WorkClock::Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    // With an even count this gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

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
