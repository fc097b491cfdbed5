#include "import/ImportRun.h"

#include "core/Currency.h"
#include "core/ShownText.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/DBTransactions.h"
#include "db/imDB.h"
#include "import/OFXFilters.h"
#include "import/StatementText.h"
#include "import/TOFXIn.h"
#include "import/TQIFIn.h"
#include "posting/EntryWriter.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>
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
        Lines::Records records;
        // Room refused for the records of a file is told as the readers tell room refused for
        // its bytes; the reader and every line read are let go of on the way out.
        try {
            if (qif) {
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
            }
        } catch (const std::bad_alloc&) {
            reason = StatementText::NoRoom(QFileInfo(files[i]).size());
            line = 0;
        }
        if (!reason.isEmpty()) {
            lines = Lines();
            const QString where = line > 0 ? QStringLiteral("%1, line %2").arg(FileNameOf(files[i])).arg(line)
                                           : FileNameOf(files[i]);
            messages << QStringLiteral("%1: %2. Nothing was imported.").arg(where, reason);
            return false;
        }
        // A file that gives nothing to import (no lines, or only lines of no amount) is
        // most likely not the one meant: the user is told.
        const auto [size, nothing] = std::visit(
            [](const auto& read) {
                return std::pair(read.size(), std::all_of(read.begin(), read.end(), [](const auto& t) {
                                     return StatementText::IsZeroLine(t.TRNAMT);
                                 }));
            },
            records);
        if (nothing) {
            lines = Lines();
            messages << QStringLiteral("%1 holds no statement lines. Nothing was imported.").arg(FileNameOf(files[i]));
            return false;
        }
        lines.m_files.emplace_back(lines.m_size, std::move(records));
        lines.m_size += size;
    }
    return true;
}

ImportRun::Outcome ImportRun::Run(const Lines& lines, const QString& transTypesFile,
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

ImportRun::Outcome ImportRun::RunLines(const Lines& lines, const QString& transTypesFile,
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
    for (DBImpTrans line : lines) {
        if (progress && !progress(++done, lines.size())) {
            failed = true;
            break;
        }
        // A line is taken in whole cents: one that rounds to 0.00 is a zero line, never posted or parked.
        if (StatementText::IsZeroLine(line.TrnAmt) || DBModule::TransactionExists(line.AcctID, line.FITID)) {
            ++outcome.skipped;
            continue;
        }
        // A line mapped by type is posted at once, when both its accounts are in the chart;
        // otherwise, or when its posting fails, it is parked.
        const QString postTo = map.GetPostAccount(line.TrnType);
        if (!postTo.isEmpty() && chart.contains(DBModule::CaselessID(line.AcctID))
            && chart.contains(DBModule::CaselessID(postTo))) {
            if (PostLine(line, postTo, QStringLiteral("IMPORT"), chart)) {
                ++outcome.posted;
                continue;
            }
        }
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
