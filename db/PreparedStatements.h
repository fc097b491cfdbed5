#pragma once

#include <QByteArray>
#include <QHash>

// What one PostgreSQL connection keeps of the statement texts it runs, and of the statements
// the server holds for it. Nothing here talks to the server: the engine asks which step a run
// takes, does it, and reports what came of it. The cache is right only when a caller cannot
// tell it is there: the same rows, the same errors, each statement run once.
//
// A text is in one of four states:
//   Unknown      never run, or forgotten. Its run goes unprepared and moves it to SeenOnce;
//                a text that may not be kept (its result list holds "*", it changes tables,
//                it runs a statement the server holds by name, it binds typed values) runs
//                unprepared every time and stays Unknown.
//   SeenOnce     run once, unprepared. Its next run prepares it and runs it by name.
//   Prepared     held by the server under a name of ours, never reused on one connection. A
//                name carries a token drawn at random for the cache, so that a statement a
//                user prepares by hand on the connection ("PREPARE kelvora_3") meets none of
//                ours, either way round.
//   PlannedEach  once read a long run of rows: planned for its values at every run, never prepared.
// The cache as a whole is serving, or ToBeForgotten: the server may still hold statements the
// cache has let go, which are let go by name once the transaction allows it. Until then
// every text runs unprepared and no state moves.
//
// Each event and its move:
//   Run             Unknown -> SeenOnce; SeenOnce -> (asks to be prepared); Prepared and
//                   PlannedEach stay. No move while ToBeForgotten.
//   Prepared        the server took the text under a new name: SeenOnce or Unknown -> Prepared.
//                   A failed prepare is no event: the failure is the statement's own.
//   RowsRead        a long read: SeenOnce or Prepared -> PlannedEach (a Prepared text's
//                   server copy to be let go now).
//   LetGoOldest     more kept than allowed: the least recently run Prepared -> Unknown
//                   (its server copy to be let go now).
//   ForgetAll       a schema change, or a kept statement whose plan went stale or which the
//                   server no longer holds: SeenOnce and Prepared -> Unknown; the cache
//                   ToBeForgotten. PlannedEach stays: what a text reads does not change with it.
//   AllForgotten    the server holds none of the cache's names: the cache serves again.
//   Reset           the connection closed or was lost: every text Unknown, the cache serving.
class PreparedStatements
{
public:
    PreparedStatements();

    enum class State { Unknown, SeenOnce, Prepared, PlannedEach };
    // What the run of a text that may be kept does.
    enum class Step { Unprepared, Prepare, ByName };
    struct Next
    {
        Step step = Step::Unprepared;
        QByteArray name;   // ByName: the server's name of the statement
    };

    // Statements kept prepared at most; past this the least recently run is let go.
    static constexpr int kKept = 256;
    // Texts remembered as SeenOnce, and as PlannedEach, at most; past this that memory starts again.
    static constexpr int kRemembered = 1024;
    // A read of this many rows or more moves its text to PlannedEach. A plan kept for any
    // values guesses how many rows a value selects: for an account that holds a large share of
    // the movements it reads them one by one through an index where the plan for that account
    // reads them in bulk, at twice the time. Beside such a read, planning it costs nothing
    // worth keeping.
    static constexpr int kLongRead = 1000;

    State StateOf(const QByteArray& text) const;
    bool ToBeForgotten() const { return m_toBeForgotten; }
    int PreparedCount() const { return m_count[int(State::Prepared)]; }

    // The run of a text that may be kept; mayKeep() is asked only of an Unknown text, which
    // stays Unknown when it answers false.
    template <typename MayKeep>
    Next Run(const QByteArray& text, MayKeep&& mayKeep)
    {
        if (m_toBeForgotten)
            return {};
        const auto found = m_texts.find(text);
        if (found == m_texts.end()) {
            if (mayKeep())
                Learn(text);
            return {};
        }
        switch (found->state) {
        case State::SeenOnce:
            return {Step::Prepare, {}};
        case State::Prepared:
            found->used = ++m_uses;
            return {Step::ByName, found->name};
        default:
            return {};
        }
    }
    // A name never given before on this connection, nor one a user would choose.
    QByteArray NewName();
    // What every name the cache gives starts with.
    const QByteArray& NamePrefix() const { return m_namePrefix; }
    void Prepared(const QByteArray& text, const QByteArray& name);
    // A run of the text read this many rows. The name of a server copy to let go, or empty.
    QByteArray RowsRead(const QByteArray& text, int rows);
    // While more are Prepared than kept: the least recently run one's name, let go; else empty.
    QByteArray LetGoOldest();
    void ForgetAll();
    void AllForgotten() { m_toBeForgotten = false; }
    void Reset();

private:
    struct Entry
    {
        State state = State::Unknown;
        QByteArray name;    // Prepared only
        quint64 used = 0;   // Prepared only: when last run, for letting go of the oldest
    };

    void Learn(const QByteArray& text);
    void Move(Entry& entry, State to);
    void DropAll(State state);

    QHash<QByteArray, Entry> m_texts;   // by the text sent to the server; Unknown texts are absent
    int m_count[4] = {};                 // texts in each state
    quint64 m_uses = 0;
    QByteArray m_namePrefix;             // "kelvora_", the random token and "_"
    quint64 m_names = 0;                 // never reset: a name is never reused on one connection
    bool m_toBeForgotten = false;
};
