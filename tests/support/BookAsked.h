#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <ostream>

class PgRoundTrips;

// What a piece of work asks of the open book's engine, counted exactly whatever else the machine
// runs: the statements sent and the rows handed back. A count judges what a timing of a few
// milliseconds cannot: whether the work follows what it was given or what the book holds.
class BookAsked
{
public:
    struct Counts
    {
        qint64 statements = 0;
        qint64 rows = 0;
        bool operator==(const Counts&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Counts& counts)
        {
            return out << counts.statements << " statements, " << counts.rows << " rows";
        }
    };

    BookAsked();
    ~BookAsked();
    BookAsked(const BookAsked&) = delete;
    BookAsked& operator=(const BookAsked&) = delete;

    // Makes the open book countable: on PostgreSQL it is opened again through a relay that counts
    // what passes, which this keeps (it must outlive the book's connection through it); on SQLite
    // the connection's own trace counts. False where the book could not be opened so.
    bool Watch();
    // What `work` asks of the book: on SQLite the statements the connection begins to run (not
    // a trigger's) and the rows they return; on PostgreSQL the statements the relay sees run and
    // the rows the server sends.
    Counts During(const std::function<void()>& work) const;

private:
    std::unique_ptr<PgRoundTrips> m_relay;
};
