#include "import/ImportRun.h"

#include "core/Currency.h"
#include "core/MemoryRoom.h"
#include "core/RoomSetAside.h"
#include "core/ShownText.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/DBTransactions.h"
#include "db/HeldMessages.h"
#include "db/LockWait.h"
#include "db/imDB.h"
#include "import/OFXFilters.h"
#include "import/StatementText.h"
#include "import/TOFXIn.h"
#include "import/TQIFIn.h"
#include "posting/EntryWriter.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// A statement line as the run imports it, from its reader's record.
template <typename Record>
DBImpTrans LineOf(Record t)
{
    DBImpTrans line;
    line.AcctID = std::move(t.ACCTID);
    if constexpr (std::is_same_v<Record, OFXModule::TFinTran>)
        line.BankOrCredit = std::move(t.BankOrCredit);
    line.DtPosted = t.DTPOSTED.isValid() ? t.DTPOSTED : line.DtPosted;
    line.FITID = std::move(t.FITID);
    line.Payee = std::move(t.PAYEE);
    line.RefNum = std::move(t.REFNUM);
    line.TrnAmt = t.TRNAMT;
    line.TrnType = std::move(t.TRNTYPE);
    return line;
}

// A statement's name as its messages show it: on one line, as written.
QString FileNameOf(const QString& path)
{
    return ShownText::Visible(QFileInfo(path).fileName());
}

// Posts the line to postTo under originator: a header and its two movements, made for
// this posting alone.
bool PostLine(const DBImpTrans& line, const QString& postTo, const QString& originator, const QSet<QString>& chart)
{
    // A statement may carry more decimals than the books keep: the posting is in whole
    // cents, the same amount on the header and on both movements.
    const Currency amount = line.TrnAmt.RoundedToCents();
    DBTransactions header;
    header.AcctID = line.AcctID;
    header.DtPosted = line.DtPosted;
    header.Origin = QStringLiteral("BNK");
    header.Posted = QStringLiteral("Y");
    header.TrnAmount = amount;
    std::vector<DBAcMov> movements(2);
    for (int i = 0; i < 2; ++i) {
        DBAcMov& m = movements[size_t(i)];
        m.AcctID = i == 0 ? line.AcctID : postTo;
        m.DtPosted = line.DtPosted;
        m.FITID = line.FITID;
        m.Originator = originator;
        m.Payee = line.Payee;
        m.RefNum = line.RefNum;
        m.TrnAmt = i == 0 ? amount : -amount;
        m.TrnType = line.TrnType;
    }
    return EntryWriter::SaveNewEntry(std::move(header), std::move(movements), chart);
}

} // namespace

QStringList ImportRun::Lines::Accounts() const
{
    QStringList accounts(m_accounts.cbegin(), m_accounts.cend());
    accounts.sort();
    return accounts;
}

DBImpTrans ImportRun::Lines::at(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < m_size);
    // The file of the line: the last one whose lines begin at it or before it.
    const auto file = std::prev(std::upper_bound(m_files.cbegin(), m_files.cend(), i,
                                                 [](qsizetype line, const auto& f) { return line < f.first; }));
    return std::visit([&](const auto& records) { return LineOf(records.at(i - file->first)); }, file->second);
}

bool ImportRun::ReadStatements(const QStringList& files, bool qif, const QString& account, Lines& lines,
                               QStringList& messages, const Progress& progress)
{
    const qint64 total = files.size() * 1000;
    for (qsizetype i = 0; i < files.size(); ++i) {
        std::function<bool(qint64, qint64)> tick;
        if (progress) {
            tick = [&progress, i, total](qint64 done, qint64 size) {
                return progress(i * 1000 + (size > 0 ? done * 1000 / size : 0), total);
            };
        }
        QString reason;
        qint64 line = 0;
        bool nothing = false;
        // Room refused anywhere for a file (its bytes, its records, their place among the run's)
        // is told as the readers tell room refused for its bytes; the reader and every line read
        // are let go of on the way out.
        try {
            Lines::Records records;
            QStringList accounts;
            if (qif) {
                accounts << account;
                TQIFIn reader;
                reader.Progress = tick;
                reader.AcctID(account);
                reader.FileName(files[i]);
                reason = reader.ErrorMessage();
                line = reader.ErrorLine();
                records = reader.FinancialTrans;
            } else {
                TOFXIn reader;
                reader.Progress = tick;
                reader.Filename(files[i]);
                reason = reader.ErrorMessage();
                line = reader.ErrorLine();
                records = reader.FinancialTransactions;
                accounts = reader.FinancialTransactions.Accounts();
            }
            // A file that gives nothing to import (no lines, or only lines of no amount) is
            // most likely not the one meant: the user is told.
            const auto [size, none] = std::visit(
                [](const auto& read) {
                    return std::pair(read.size(), std::all_of(read.begin(), read.end(), [](const auto& t) {
                                         return StatementText::IsZeroLine(t.TRNAMT);
                                     }));
                },
                records);
            nothing = reason.isEmpty() && none;
            if (reason.isEmpty() && !nothing) {
                lines.m_files.emplace_back(lines.m_size, std::move(records));
                lines.m_names << FileNameOf(files[i]);
                lines.m_size += size;
                for (const QString& id : std::as_const(accounts))
                    lines.m_accounts.insert(DBModule::CaselessID(id));
            }
        } catch (const std::bad_alloc&) {
            RoomSetAside::LetGo();
            reason = StatementText::NoRoom(QFileInfo(files[i]).size());
            line = 0;
        }
        if (!reason.isEmpty() || nothing) {
            lines = Lines();
            const QString where = line > 0 ? QStringLiteral("%1, line %2").arg(FileNameOf(files[i])).arg(line)
                                           : FileNameOf(files[i]);
            messages << (nothing ? QStringLiteral("%1 holds no statement lines. Nothing was imported.").arg(where)
                                 : QStringLiteral("%1: %2. Nothing was imported.").arg(where, reason));
            return false;
        }
    }
    // Statements of very short lines take more for their lines than their size told: they are
    // judged again by their lines, before anything is written.
    if (RoomToWrite(lines.size()) > MemoryRoom::Left()) {
        messages << NoRoom(lines);
        lines = Lines();
        return false;
    }
    return true;
}

qint64 ImportRun::RoomToWrite(qint64 lines)
{
    // Measured through the import page into a fresh SQLite book, from the end of the reading:
    // beside the cache, at most 24 bytes a line for statements of 800,000 lines of every kind,
    // the page's lists of them in view included. Kept with a margin.
    constexpr qint64 kRoomPerLine = 48;
    return StatementText::kBookCacheRoom + kRoomPerLine * lines;
}

namespace {

// The engine's words for room refused, as SQLite and libpq give them, and as a transaction
// gives them when the program itself was refused room around its COMMIT.
bool RoomRefused(const QString& reason)
{
    return reason.startsWith(QLatin1String("out of memory"), Qt::CaseInsensitive);
}

// The engine's reason on one line, as a clause inside a message.
QString Clause(const QString& reason)
{
    QString clause = reason.section(u'\n', 0, 0).trimmed();
    while (clause.endsWith(u'.'))
        clause.chop(1);
    return ShownText::Visible(clause);
}

} // namespace

QString ImportRun::NoRoom(const Lines& lines)
{
    return NoRoomFor(lines.Files());
}

QString ImportRun::NoRoom(const QStringList& files)
{
    return NoRoomFor(FileNames(files));
}

QString ImportRun::FileNames(const QStringList& files)
{
    QStringList names;
    for (const QString& file : files)
        names << FileNameOf(file);
    return names.join(QStringLiteral(", "));
}

QString ImportRun::NoRoomFor(const QString& names)
{
    return QStringLiteral("%1: the statement lines are more than the memory left to import them; close other "
                          "programs and import them again. Nothing was imported.")
        .arg(names);
}

ImportRun::Outcome ImportRun::Run(const Lines& lines, const QString& transTypesFile,
                                  const QSet<QString>& chart, const Progress& progress)
{
    // Room refused before any line is written ends the run, never the program; RunLines tells
    // room refused along the rest of it itself.
    try {
        return RunLines(lines, transTypesFile, chart, progress);
    } catch (const std::bad_alloc&) {
        RoomSetAside::LetGo();
        Outcome outcome;
        outcome.messages << NoRoom(lines);
        return outcome;
    }
}

ImportRun::Outcome ImportRun::RunLines(const Lines& lines, const QString& transTypesFile,
                                       const QSet<QString>& chart, const Progress& progress)
{
    Outcome outcome;
    std::vector<Step> steps(size_t(lines.size()), Step::None);
    // The words for room refused, and the room to tell them, are made before room can run out.
    const QString noRoom = NoRoom(lines);
    const QString untold = QStringLiteral("%1: whether the lines are in the books cannot be told: the database did not "
                                          "confirm that it stored them, and could not be asked again. Look at the lists "
                                          "of the Import Data tab before you import them again.")
                               .arg(lines.Files());
    QStringList roomToTell;
    roomToTell.reserve(1);
    OFXFilters map;
    map.InFile(transTypesFile);
    // What the run's statements tell while it runs comes back to the run: a failure the run
    // tells in its own words, naming the files, is not told twice.
    HeldMessages told;
    enum class Stop { None, Cancelled, NoRoom, Refused, NotCommitted, Held };
    Stop stop = Stop::None;
    QString reason;
    QString heldAccount;
    DBTransaction::Outcome ended = DBTransaction::Outcome::Pending;
    {
        DBTransaction run;
        if (!run.IsOpen()) {
            stop = Stop::Refused;
            reason = imDB::db ? imDB::db->ErrorMessage() : QStringLiteral("no books are open");
        } else if (!TakeTurns(lines.Accounts(), heldAccount)) {
            stop = heldAccount.isEmpty() ? Stop::Refused : Stop::Held;
            reason = imDB::db->ErrorMessage();
        }
        // Room refused while the lines are written leaves the transaction open: it is rolled
        // back at its end, so that nothing of it is written.
        try {
            qsizetype i = 0;
            for (auto line = lines.begin(); stop == Stop::None && line != lines.end(); ++line, ++i) {
                DBImpTrans written = *line;
                // A line is taken in whole cents: one that rounds to 0.00 is a zero line, never posted or parked.
                if (StatementText::IsZeroLine(written.TrnAmt) || DBModule::TransactionExists(written.AcctID, written.FITID)) {
                    ++outcome.skipped;
                } else {
                    // A line mapped by type is posted at once, when both its accounts are in the chart;
                    // otherwise, or when its posting fails, it is parked.
                    const QString postTo = map.GetPostAccount(written.TrnType);
                    if (!postTo.isEmpty() && chart.contains(DBModule::CaselessID(written.AcctID))
                        && chart.contains(DBModule::CaselessID(postTo))
                        && PostLine(written, postTo, QStringLiteral("IMPORT"), chart)) {
                        steps[size_t(i)] = Step::Posted;
                    } else if (written.SaveData()) {
                        steps[size_t(i)] = chart.contains(DBModule::CaselessID(written.AcctID)) ? Step::ParkedKnown
                                                                                                 : Step::Parked;
                    } else {
                        stop = Stop::Refused;
                        reason = imDB::db->ErrorMessage();
                    }
                }
                if (stop == Stop::None && progress && !progress(i + 1, lines.size()))
                    stop = Stop::Cancelled;
            }
        } catch (const std::bad_alloc&) {
            RoomSetAside::LetGo();
            stop = Stop::NoRoom;
        }
        if (stop == Stop::None && !run.Commit()) {
            stop = Stop::NotCommitted;
            ended = run.Ended();
            reason = run.Failure();
        }
    }
    outcome.state = stop == Stop::None ? State::Written : State::NotWritten;
    if (ended == DBTransaction::Outcome::InDoubt)
        outcome.state = LookInTheBook(lines, steps, outcome, progress);
    else if (outcome.state == State::Written) {
        outcome.posted = std::count(steps.cbegin(), steps.cend(), Step::Posted);
        outcome.parkedKnown = std::count(steps.cbegin(), steps.cend(), Step::ParkedKnown);
        outcome.parked = std::count(steps.cbegin(), steps.cend(), Step::Parked) + outcome.parkedKnown;
    }
    // What the book holds is settled. Room refused for the words that tell it leaves the words
    // made before the run began, which are then true of it.
    try {
        outcome.messages = told.Take();
        if (outcome.state != State::Written && stop != Stop::Cancelled) {
            // The engine's own word of the failure the run tells here is not told again.
            outcome.messages.removeAll(QStringLiteral("Database Error.\n") + reason);
            if (outcome.state == State::Unknown)
                outcome.messages << untold;
            else if (stop == Stop::Held)
                outcome.messages << QStringLiteral("%1: another user is importing statement lines of account %2 at this "
                                                   "moment. Nothing was imported; import the files again once their "
                                                   "import has ended.")
                                        .arg(lines.Files(), ShownText::Name(heldAccount));
            else if (stop == Stop::NoRoom || RoomRefused(reason)) {
                RoomSetAside::LetGo();
                outcome.messages << noRoom;
            } else {
                outcome.messages << QStringLiteral("%1: the database did not store the lines (%2). Nothing was imported.")
                                        .arg(lines.Files(), Clause(reason));
            }
        }
    } catch (const std::bad_alloc&) {
        RoomSetAside::LetGo();
        outcome.messages = std::move(roomToTell);
        if (outcome.state != State::Written)
            outcome.messages << (outcome.state == State::Unknown ? untold : noRoom);
    }
    return outcome;
}

ImportRun::State ImportRun::LookInTheBook(const Lines& lines, const std::vector<Step>& steps, Outcome& outcome,
                                          const Progress& progress)
{
    outcome.posted = 0;
    outcome.parked = 0;
    outcome.parkedKnown = 0;
    const auto first = std::find_if(steps.cbegin(), steps.cend(), [](Step step) { return step != Step::None; });
    if (first == steps.cend())
        return State::NotWritten;
    const auto last = std::find_if(steps.crbegin(), steps.crend(), [](Step step) { return step != Step::None; });
    const qint64 total = qint64(steps.size()) - std::count(steps.cbegin(), steps.cend(), Step::None);
    // Room refused, or a failure of the engine, while the book is looked at leaves what it holds untold.
    try {
        if (!imDB::db || (progress && !progress(0, total)))
            return State::Unknown;
        // Found by its account and FITID, as the run found the lines the book held before it.
        bool failed = false;
        const auto inBook = [&lines, &failed](qsizetype i) {
            const DBImpTrans line = lines.at(i);
            const bool found = DBModule::TransactionExists(line.AcctID, line.FITID);
            failed = failed || imDB::db->Error();
            return found;
        };
        // A transaction is written whole or not at all: when neither its first line nor its last
        // is in the book, none of it is.
        if (!inBook(first - steps.cbegin()) && !inBook(steps.crend() - last - 1))
            return failed ? State::Unknown : State::NotWritten;
        qint64 done = 0;
        for (size_t i = 0; !failed && i < steps.size(); ++i) {
            if (steps[i] == Step::None)
                continue;
            if (inBook(qsizetype(i))) {
                ++(steps[i] == Step::Posted ? outcome.posted : outcome.parked);
                outcome.parkedKnown += steps[i] == Step::ParkedKnown ? 1 : 0;
            }
            failed = failed || (progress && !progress(++done, total));
        }
        if (!failed)
            return outcome.posted + outcome.parked > 0 ? State::Written : State::NotWritten;
    } catch (const std::bad_alloc&) {
        RoomSetAside::LetGo();
    }
    outcome.posted = 0;
    outcome.parked = 0;
    outcome.parkedKnown = 0;
    return State::Unknown;
}

bool ImportRun::TakeTurns(const QStringList& accounts, QString& held)
{
    held.clear();
    // One order for every run: two runs of statements of the same accounts never wait for each other.
    std::unique_ptr<LockWait> wait;
    for (const QString& account : accounts) {
        while (!imDB::db->TakeAccountTurn(account)) {
            if (imDB::db->Error())
                return false;
            if (!wait)
                wait = std::make_unique<LockWait>();
            if (!wait->PauseAndGoOn()) {
                held = account;
                return false;
            }
        }
    }
    return true;
}

bool ImportRun::Post(const DBImpTrans& line, const QString& postTo, const QString& originator,
                     const QSet<QString>& chart)
{
    return PostLine(line, postTo, originator, chart);
}

ImportRun::Parked ImportRun::PostParked(qint64 key, const QString& originator, const QSet<QString>& chart,
                                        const std::function<bool(const DBImpTrans&)>& postable)
{
    // The posting and the parked line's removal lie in one savepoint, so that both are written
    // or neither; a removal that finds the line gone undoes the posting.
    DBTransaction step;
    if (!step.IsOpen())
        return Parked::Kept;
    DBImpTrans line;
    if (!line.mKey(key))
        return imDB::db->Error() ? Parked::Kept : Parked::Gone;
    if (!postable(line) || !PostLine(line, line.PostTo, originator, chart))
        return Parked::Kept;
    if (!line.DeleteTaken())
        return imDB::db->Error() ? Parked::Kept : Parked::Gone;
    return step.Commit() ? Parked::Posted : Parked::Kept;
}
