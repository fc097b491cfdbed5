#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

// Work that may end the program it runs in (room refused, a limit set for it alone), run in a
// child process of the test so that the test itself goes on to tell what became of it.
struct ChildEnd
{
    bool exited = false;   // the child ended by itself, not by a signal
    int status = -1;       // its exit status, or the signal that ended it
    QByteArray told;       // what the work gave back

    bool Normal() const { return exited && status == 0; }
    // How the child ended, in words, for a failure's message.
    QString Described() const;
};

// Makes ready for a fork of this process: no thread of a pool is counted on in the child, and
// none holds what the child's first steps need.
void ReadyToFork();

// Runs `work` in a forked child and gives how the child ended. The child shares nothing with the
// test but what it was given: it must use no database connection nor thread of the test's.
ChildEnd InChild(const std::function<QByteArray()>& work);

// A figure of this process's status ("VmSize", "VmHWM", ...), in bytes; -1 when it cannot be read.
qint64 ProcessFigure(QByteArrayView name);

// Limits this process's address space to `more` bytes past `from` (RLIM_INFINITY: no limit);
// false when the system refused.
bool LimitAddressSpace(qint64 from, quint64 more);

// Room taken from this process's heap, for work that must meet room refused at one point of its
// own. Under an address-space limit that lets the heap grow no more, Fill takes every piece the
// heap can still give, of every size, and leaves free one stretch of `leave` bytes, whatever the
// heap held before; GiveAll hands everything back (as does the end of the ballast).
class Ballast
{
public:
    Ballast();
    ~Ballast();
    Ballast(const Ballast&) = delete;
    Ballast& operator=(const Ballast&) = delete;

    void Fill(size_t leave = 0);
    void GiveAll();

private:
    bool Take(size_t size);

    std::vector<void*> m_pieces;   // its room is taken before the heap is filled
};

// AddressSanitizer reserves terabytes of address space for itself, so that no limit of the
// address space can be set under it; nor can its allocator refuse room as the system does.
// Nor does its allocator hand room let go of back at once: it holds it aside a while, to catch
// a use after it was let go, so that what a piece of work grows the process by tells nothing of
// what the work holds at once.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimits = false;
constexpr bool kPeaksMeasured = false;
#else
constexpr bool kAddressSpaceLimits = true;
constexpr bool kPeaksMeasured = true;
#endif
