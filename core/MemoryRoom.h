// Widget-free: needs no window and no database.
#pragma once

#include <QString>
#include <QtGlobal>
#include <limits>

// How much more memory the system lets this program take: the least of what its address-space
// and data limits leave, of what a memory limit of its control group leaves (a container's, a
// service's), and of the memory the machine has free, swap included. Work that would take more
// is better refused before it begins: past a control group's limit or the machine's memory the
// system does not refuse the room, it ends the program.
class MemoryRoom
{
public:
    static constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

    // Sets the process up so that the memory it takes, as the system counts it, is what it uses:
    // called once, at the start, before any thread of Qt's begins.
    static void SetUpProcess();

    // Bytes, at least 0; kNoLimit when the system tells nothing.
    static qint64 Left();

    // The room kept for the window's own work (its painting, a dialog, a thread of Qt's pool)
    // while the program's long work runs: Qt's widgets cannot be told that room ran out, they
    // end the program.
    static constexpr qint64 kWindowRoom = qint64(16) << 20;
    // Throws std::bad_alloc when less than kWindowRoom is left: long work that can be ended by
    // room refused asks this before it lets the window run.
    static void KeepWindowRoom();
    // From now on Left tells no more than `most`, as a system that left this program that much
    // would: a test so stands for a machine of little memory. kNoLimit: as the system tells.
    static void SetMost(qint64 most);
    // What the memory limits of this program's control groups leave, the least of them, read from
    // the system's files under `root`: "/" for the system's own (a test lays out a folder alike).
    // File cache a group holds and has not used of late is room left: the system hands it back
    // when room is asked for. kNoLimit where none is set.
    static qint64 GroupLeft(const QString& root = QStringLiteral("/"));
};
