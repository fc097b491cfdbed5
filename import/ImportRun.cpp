#include "import/ImportRun.h"

#include "core/Currency.h"
#include "core/ShownText.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/DBTransactions.h"
#include "db/imDB.h"
#include "core/LargeLists.h"
#include "import/OFXFilters.h"
#include "import/StatementText.h"
#include "import/TOFXIn.h"
#include "import/TQIFIn.h"
#include "posting/EntryWriter.h"

#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <new>
#include <vector>

namespace {

// A statement's lines carry a few transaction types over and over: each line takes the
// text of an earlier line of the same type, and the copy read for it is let go at once, so
// that a long statement holds one text for each type rather than one for each line.
class SharedTypes
{
public:
    const QString& Shared(const QString& text)
    {
        for (const QString& seen : m_seen) {
            if (seen == text)
                return seen;
        }
        if (m_seen.size() == m_seen.capacity())
            return text;   // a statement of many types keeps the rest as read
        m_seen.append(text);
        return m_seen.back();
    }

private:
    QVarLengthArray<QString, 16> m_seen;
};

// The lines of the run from a reader's records; `statement` sets what each kind of
// statement says of its account.
template <typename Records, typename Statement>
void AppendLines(const Records& records, QList<DBImpTrans>& lines, Statement statement)
{
    // A long statement's lines take tens of megabytes: their room asks for large pages.
    LargeLists::Reserve(lines, lines.size() + records.size());
    SharedTypes types;
    for (const auto& t : records) {
        DBImpTrans line;
        statement(line, t);
        line.DtPosted = t.DTPOSTED.isValid() ? t.DTPOSTED : line.DtPosted;
        line.FITID = t.FITID;
        line.Payee = t.PAYEE;
        line.RefNum = t.REFNUM;
        line.TrnAmt = t.TRNAMT;
        line.TrnType = types.Shared(t.TRNTYPE);
        lines.append(std::move(line));
    }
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

bool ImportRun::ReadStatements(const QStringList& files, bool qif, const QString& account, QList<DBImpTrans>& lines,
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
        const qsizetype before = lines.size();
        // Room refused for the lines of a file is told as the readers tell room refused for
        // its bytes; the reader and every line read are let go of on the way out.
        try {
            if (qif) {
                TQIFIn reader;
                reader.Progress = tick;
                reader.FileName(files[i]);
                reason = reader.ErrorMessage();
                line = reader.ErrorLine();
                AppendLines(reader.FinancialTrans, lines,
                            [&account](DBImpTrans& line, const TQIFIn::TFinTran&) { line.AcctID = account; });
            } else {
                TOFXIn reader;
                reader.Progress = tick;
                reader.Filename(files[i]);
                reason = reader.ErrorMessage();
                line = reader.ErrorLine();
                AppendLines(reader.FinancialTransactions, lines, [](DBImpTrans& line, const OFXModule::TFinTran& t) {
                    line.AcctID = t.ACCTID;
                    line.BankOrCredit = t.BankOrCredit;
                });
            }
        } catch (const std::bad_alloc&) {
            lines = QList<DBImpTrans>();
            reason = StatementText::NoRoom(QFileInfo(files[i]).size());
            line = 0;
        }
        if (!reason.isEmpty()) {
            lines = QList<DBImpTrans>();
            const QString where = line > 0 ? QStringLiteral("%1, line %2").arg(FileNameOf(files[i])).arg(line)
                                           : FileNameOf(files[i]);
            messages << QStringLiteral("%1: %2. Nothing was imported.").arg(where, reason);
            return false;
        }
        // A file that gives nothing to import (no lines, or only lines of no amount) is
        // most likely not the one meant: the user is told.
        if (std::all_of(lines.cbegin() + before, lines.cend(),
                        [](const DBImpTrans& t) { return StatementText::IsZeroLine(t.TrnAmt); })) {
            lines = QList<DBImpTrans>();
            messages << QStringLiteral("%1 holds no statement lines. Nothing was imported.").arg(FileNameOf(files[i]));
            return false;
        }
    }
    return true;
}

ImportRun::Outcome ImportRun::Run(const QList<DBImpTrans>& lines, const QString& transTypesFile,
                                  const QSet<QString>& chart, const Progress& progress)
{
    // Room refused while the lines are imported ends the run, never the program: its
    // transaction is rolled back on the way out, so that nothing of it is written.
    try {
        return RunLines(lines, transTypesFile, chart, progress);
    } catch (const std::bad_alloc&) {
        Outcome outcome;
        outcome.messages << QStringLiteral("The statement lines are more than the memory left to import them; close "
                                           "other programs and import them again. Nothing was imported.");
        return outcome;
    }
}

ImportRun::Outcome ImportRun::RunLines(const QList<DBImpTrans>& lines, const QString& transTypesFile,
                                       const QSet<QString>& chart, const Progress& progress)
{
    Outcome outcome;
    OFXFilters map;
    map.InFile(transTypesFile);
    DBTransaction run;
    if (!run.IsOpen()) {
        outcome.messages << QStringLiteral("Database Error.\n") + (imDB::db ? imDB::db->ErrorMessage() : QString());
        return outcome;
    }
    bool failed = false;
    qint64 done = 0;
    for (const DBImpTrans& read : lines) {
        if (progress && !progress(++done, lines.size())) {
            failed = true;
            break;
        }
        // A line is taken in whole cents: one that rounds to 0.00 is a zero line, never posted or parked.
        if (StatementText::IsZeroLine(read.TrnAmt) || DBModule::TransactionExists(read.AcctID, read.FITID)) {
            ++outcome.skipped;
            continue;
        }
        // A line mapped by type is posted at once, when both its accounts are in the chart;
        // otherwise, or when its posting fails, it is parked.
        const QString postTo = map.GetPostAccount(read.TrnType);
        if (!postTo.isEmpty() && chart.contains(DBModule::CaselessID(read.AcctID))
            && chart.contains(DBModule::CaselessID(postTo))) {
            if (PostLine(read, postTo, QStringLiteral("IMPORT"), chart)) {
                ++outcome.posted;
                continue;
            }
        }
        DBImpTrans line = read;
        if (!line.SaveData()) {
            failed = true;
            break;
        }
        ++outcome.parked;
    }
    if (!failed) {
        outcome.written = run.Commit();
        if (!outcome.written)
            outcome.messages << QStringLiteral("Database Error.\n") + imDB::db->ErrorMessage();
    }
    return outcome;
}

bool ImportRun::Post(DBImpTrans& line, const QString& postTo, const QString& originator, bool removeParked,
                     const QSet<QString>& chart)
{
    // A posting alone is a savepoint of its own; with the parked line's removal it
    // lies in one more, so that both are written or neither.
    if (!removeParked)
        return PostLine(line, postTo, originator, chart);
    DBTransaction step;
    if (!step.IsOpen() || !PostLine(line, postTo, originator, chart) || !line.Delete())
        return false;
    return step.Commit();
}
