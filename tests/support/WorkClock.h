#pragma once

#include <QtGlobal>

#include <vector>

// The work a run of the program costs, apart from whatever else the machine runs meanwhile: the
// processor time of the program's thread and, on a server, of the server's process that serves
// the book's connection (on this machine: the test server is local).
class WorkClock
{
public:
    // `serverProcess` 0: the program's thread alone.
    explicit WorkClock(qint64 serverProcess) : m_server(serverProcess) {}

    bool Readable() const { return m_server == 0 || ServerTime() >= 0; }
    void Start() { m_started = Now(); }
    qint64 Elapsed() const { return Now() - m_started; }   // nanoseconds

    static double Median(std::vector<double> values);

private:
    qint64 Now() const;
    // The server process's time on the processor, from the system's record of it.
    qint64 ServerTime() const;

    qint64 m_server = 0;
    qint64 m_started = 0;
};
