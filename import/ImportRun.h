// Widget-free: the import run without its page; the page shows its progress and messages.
#pragma once

#include "db/DBImpTrans.h"
#include "import/OFXLines.h"
#include "import/RecordIterator.h"
#include "import/TQIFIn.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

// One import of bank statements: every chosen file is read and checked before the run's
// transaction opens; then each line already in the books (or of no amount in whole
// cents) is skipped, each line that "TransTypes.json" maps to an account is posted at
// once when both its accounts are in the chart, and every other line is parked in
// ImpTrans. Each posting is a savepoint inside the run's transaction, written whole or
// not at all. Before any line is asked whether it is known, the run takes the turn of each
// account of its lines (TakeTurns): another user's run of the same statement at the same moment
// waits for this one to end, then finds every line known, rather than parking each again.
//
// What the run tells is what the book holds. A commit that fails with its transaction still
// open writes nothing, nor does one that SQLite ended; one that a server ended may have been
// written, and the run then looks in the book for the lines it wrote (by account and FITID), and
// tells those it finds as imported. Room refused anywhere along the run is told naming the files,
// and ends only the run.
class ImportRun
{
public:
    // Told the steps done and the steps in all; false stops the work (the user cancelled).
    // A step is a line read, written, or looked for in the book after a commit in doubt.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // What the book holds of the run once it is over.
    enum class State
    {
        NotWritten,   // nothing: refused, stopped, or rolled back
        Written,      // the lines it posted and parked, as counted
        Unknown,      // its commit failed in doubt, and the book could not be looked at
    };

    struct Outcome
    {
        qint64 posted = 0;      // posted at once by their transaction type, in the book
        qint64 parked = 0;      // left in ImpTrans for the user to assign, in the book
        qint64 parkedKnown = 0; // of those, the ones on an account of the chart (the import page's Known list)
        qint64 skipped = 0;     // of no amount, or imported before
        State state = State::NotWritten;
        QStringList messages;   // for the user, in the order they arose

        bool Written() const { return state == State::Written; }
    };

    // The lines read from statements, as their readers keep them (TQIFIn::Records, OFXLines):
    // each line is built when it is asked for, so that a long statement is held in about the
    // room of its file rather than in a record of texts for every line.
    class Lines : public RecordList<Lines, DBImpTrans>
    {
    public:
        qsizetype size() const { return m_size; }
        DBImpTrans at(qsizetype i) const;
        // The files' names, as messages show them: "bank.ofx, card.ofx".
        QString Files() const { return m_names.join(QStringLiteral(", ")); }
        // The accounts the lines are of, as DBModule::CaselessID folds them, in ascending order.
        QStringList Accounts() const;

    private:
        friend class ImportRun;
        // One file's records: a QIF statement's, on the account chosen for it, or an OFX one's.
        using Records = std::variant<TQIFIn::Records, OFXLineList<OFXModule::TFinTran>>;
        // Each file's records, with the place of its first line among all.
        std::vector<std::pair<qsizetype, Records>> m_files;
        qsizetype m_size = 0;
        QStringList m_names;
        QSet<QString> m_accounts;
    };

    // Reads every file, in order, into lines (the QIF lines on `account`). False at the
    // first file that cannot be read, with a message naming it (also when its size refuses
    // it, or room for it is refused while it is read), or when the lines read are more than
    // the memory left to write them (RoomToWrite), with a message naming the files; nothing
    // is then imported, and `lines` is left empty.
    static bool ReadStatements(const QStringList& files, bool qif, const QString& account, Lines& lines,
                               QStringList& messages, const Progress& progress = {});

    // The run over the lines read. `chart` holds the chart's account ids as
    // DBModule::CaselessIDs gives them; a run stopped by `progress`, or one refused room
    // while it runs (told in its messages), writes nothing.
    static Outcome Run(const Lines& lines, const QString& transTypesFile, const QSet<QString>& chart,
                       const Progress& progress = {});
    // The memory the rest of an import of `lines` lines read takes, at most: the book's page
    // cache they fill, the run's record of each, and the import page's lists of them in view
    // (the lines read are let go of before the lists are filled).
    static qint64 RoomToWrite(qint64 lines);
    // What the user is told when room is refused to the run of `lines`: nothing was imported.
    static QString NoRoom(const Lines& lines);
    // The same, for the files chosen, before their lines are read.
    static QString NoRoom(const QStringList& files);
    // The files' names as messages show them: "bank.ofx, card.ofx".
    static QString FileNames(const QStringList& files);

    // Posts the line to postTo under originator, in a savepoint of its own.
    static bool Post(const DBImpTrans& line, const QString& postTo, const QString& originator,
                     const QSet<QString>& chart);

    // What became of a parked line asked to be posted.
    enum class Parked
    {
        Posted,   // posted, and gone from ImpTrans, in one savepoint
        Kept,     // left parked: `postable` refused it, or its posting or removal failed (shown)
        Gone,     // another user posted or removed it first: nothing was written
    };
    // Posts the parked line of `key`, which the open transaction took (TakenRows), to the posting
    // account its row holds now, under originator: read as it stands, posted when `postable` takes
    // it, and removed, all in one savepoint. A removal that removes nothing writes nothing.
    static Parked PostParked(qint64 key, const QString& originator, const QSet<QString>& chart,
                             const std::function<bool(const DBImpTrans&)>& postable);

private:
    static QString NoRoomFor(const QString& names);
    // What became of each line: nothing of it written, or posted, or parked.
    enum class Step : quint8 { None, Posted, Parked, ParkedKnown };

    static Outcome RunLines(const Lines& lines, const QString& transTypesFile, const QSet<QString>& chart,
                            const Progress& progress);
    // Takes, for the run's transaction, the turn of each account of its lines, in their order, so
    // that another user's import of the same lines waits until this one ends; before any line is
    // asked whether it is known. False with the account another import held past the wait, or
    // with an empty account and the engine's error when a statement failed.
    static bool TakeTurns(const QStringList& accounts, QString& held);
    // After a commit in doubt: which lines of `steps` the book holds, counted into `outcome`.
    static State LookInTheBook(const Lines& lines, const std::vector<Step>& steps, Outcome& outcome,
                               const Progress& progress);
};
