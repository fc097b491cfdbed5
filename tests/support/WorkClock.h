#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

// What a piece of the program's work costs, apart from whatever else the machine runs meanwhile:
// the processor time of the thread that does it and, for a book on a server, of the server's
// process that serves the connection (the test server runs on this machine). A neighbour's work
// makes a run wait for the processor; it adds nothing to this.
class WorkClock
{
public:
    explicit WorkClock(qint64 serverProcess = 0) : m_server(serverProcess) {}

    // Whether the server's processor time can be read; always so with no server.
    bool Readable() const { return m_server == 0 || ServerTime() >= 0; }
    void Start() { m_started = Now(); }
    qint64 Elapsed() const { return Now() - m_started; }   // nanoseconds

    // The costs of two pieces of work run in turn, round after round, in milliseconds.
    struct Rounds
    {
        double ratio = 0;    // the median of each round's cost of the second over the first
        double first = 0;    // the median cost of the first
        double second = 0;   // the median cost of the second
    };
    // Runs `first` and `second` once in each of `rounds` rounds, the one first in one round and
    // the other in the next. Even the processor time of a run grows while a neighbour shares the
    // processor's caches, by as much as a half for a while: each cost is judged against the run
    // next to it in time, and the median of those judgements is the answer.
    static Rounds InTurn(const std::function<void()>& first, const std::function<void()>& second, int rounds);

    // Below this many milliseconds a cost is not judged against another: a scheduler's tick, a
    // neighbour's turn in the caches or a page of memory brought in moves a cost of a few
    // milliseconds by a third or more. There a count judges the work (rows read, statements sent).
    static constexpr double kFloorMs = 10;
    // Whether a cost, in milliseconds, lies above the floor: a ratio against it can be judged.
    static bool AboveFloor(double ms) { return ms >= kFloorMs; }

    // What `work` costs the calling thread, in nanoseconds.
    static qint64 Cost(const std::function<void()>& work);
    static double Median(std::vector<double> values);

private:
    qint64 Now() const;
    // The server process's time on the processor, from the system's record of it; -1 when unread.
    qint64 ServerTime() const;

    qint64 m_server = 0;
    qint64 m_started = 0;
};
