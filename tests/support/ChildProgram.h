#pragma once

#include "support/InChild.h"

#include <QByteArray>
#include <functional>
#include <sys/types.h>

// Another copy of the program at work beside the test at the same time: a forked child that runs
// `work` while the test goes on. The two speak a line at a time through a pipe each way, so that
// each side is handed its turn by the other, never by a timing. The child shares nothing with the
// test but what it was given (it opens a book connection of its own: ChildBook), and its work's
// answer comes back at its end.
class ChildProgram
{
public:
    // One side's ends of the two pipes.
    class Turns
    {
    public:
        Turns(int in, int out) : m_in(in), m_out(out) {}
        void Say(const QByteArray& line) const;
        // The next line the other side said; empty when it ended, or said nothing for a minute.
        QByteArray Hear() const;
        // Whether a line came within `ms` milliseconds (it is then read by Hear).
        bool Waiting(int ms) const;

    private:
        friend class ChildProgram;
        int m_in;
        int m_out;
    };

    explicit ChildProgram(const std::function<QByteArray(const Turns&)>& work);
    // Ends a child still running (the test failed on its way).
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return m_child > 0; }
    const Turns& Test() const { return m_turns; }
    void Say(const QByteArray& line) const { m_turns.Say(line); }
    QByteArray Hear() const { return m_turns.Hear(); }
    // Waits for the child to end: how it ended, and what its work gave back.
    ChildEnd End();

private:
    pid_t m_child = -1;
    Turns m_turns{-1, -1};
};
