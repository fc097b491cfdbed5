/*
 * Builds, edits, saves and reverses one balanced set of account movements under a transaction
 * header. The lines in intActs are working copies owned by the object; the header fields live in
 * intTran. Calculate fills the lines from a daybook definition, or TranID loads them from the
 * database, and SaveData and Delete hand the whole set to EntryWriter. mStored and mLinesRead tell
 * Delete whether header and movements are known.
 */
#include "posting/baseTran.h"

#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/kvExtendsDate.h"
#include "db/DBModule.h"
#include "posting/DaybookLines.h"
#include "posting/EntryWriter.h"
#include "posting/PostingMessages.h"

baseTran::baseTran()
{
    intTran.Posted = QStringLiteral("Y");
}

// Copies the header fields as they stand at this call, so a later setter does not reach lines
// already made.
DBAcMov baseTran::MakeLine(const QString& accountID, Currency amount) const
{
    DBAcMov line;
    line.AcctID = accountID;
    line.DtPosted = intTran.DtPosted;
    line.FITID = FITID;
    line.JSONRef = intTran.JSONRef;
    line.Originator = intTran.Origin;
    line.Payee = Payee;
    line.RefNum = RefNum;
    line.TrnType = TranType;
    line.TranID = 0;
    line.TrnAmt = amount;
    return line;
}

bool baseTran::Calculate()
{
    intActs.clear();
    intTran.Posted = QStringLiteral("Y");
    // The gross is split as whole cents, as the daybook posting splits it.
    intTran.TrnAmount = intTran.TrnAmount.RoundedToCents();
    intActs.push_back(std::make_unique<DBAcMov>(MakeLine(intTran.AcctID, intTran.TrnAmount)));
    return doVAT();
}

bool baseTran::doVAT()
{
    QString folder;
    if (TranType.compare(QStringLiteral("SALES"), Qt::CaseInsensitive) == 0)
        folder = Common::folderSalesDayBook;
    else if (TranType.compare(QStringLiteral("EXPENSE"), Qt::CaseInsensitive) == 0)
        folder = Common::folderExpensesDayBook;
    else
        return false;

    DaybookLines built;
    const bool usable = built.Build(folder, intTran.VATBasis, intTran.AcctID, intTran.TrnAmount);
    // The name in VATBasis gives way to the basis found, so the name must be set again before
    // another Calculate. A failed build that found no basis leaves the name in place.
    if (!built.VATBasis.isEmpty() || usable)
        intTran.VATBasis = built.VATBasis;
    if (!usable)
        return false;
    intActs.clear();
    for (const DaybookLines::Line& line : built.Lines)
        intActs.push_back(std::make_unique<DBAcMov>(MakeLine(line.AccountID, line.Amount)));
    return true;
}

// 10.004 + 10.004 - 20.008 is zero unrounded, but counts as 10.00 + 10.00 - 20.01 = -0.01 here and
// fails. An empty set passes.
bool baseTran::Balanced() const
{
    // Tested as stored: every line in whole cents.
    Currency sum;
    for (const auto& line : intActs)
        sum += line->TrnAmt.RoundedToCents();
    return sum.IsZero();
}

// The pointer survives NewLine, but dies when its line is removed or when Calculate, SaveData,
// TranID or Delete rebuilds the set.
DBAcMov* baseTran::Line(qint64 index)
{
    return index >= 0 && index < NumberLines() ? intActs[index].get() : nullptr;
}

DBAcMov* baseTran::NewLine()
{
    intActs.push_back(std::make_unique<DBAcMov>(MakeLine(QString(), Currency())));
    return intActs.back().get();
}

void baseTran::Remove(qint64 index)
{
    if (index >= 0 && index < NumberLines())
        intActs.erase(intActs.begin() + index);
}

bool baseTran::SaveData()
{
    // Every line is brought to whole cents once, and the rounded lines are the ones
    // tested and stored: a line of 10.005 is 10.01 in both.
    for (const auto& line : intActs)
        line->TrnAmt = line->TrnAmt.RoundedToCents();
    std::vector<DBAcMov> lines;
    for (const auto& line : intActs) {
        // A zero line that names an account is kept, and an amount without an account goes on to
        // EntryWriter.
        if (line->TrnAmt.IsZero() && line->AcctID.trimmed().isEmpty())
            continue;   // an empty line left by the user carries nothing
        lines.push_back(*line);
    }
    if (lines.empty()) {
        KVUtils::MsgBox(PostingMessages::NoLines());
        return false;
    }

    // Working on a copy leaves intTran as it was when the save is refused.
    DBTransactions header = intTran;
    header.TrnAmount = lines.front().TrnAmt;
    if (!EntryWriter::SaveEntry(header, lines))
        return false;
    intTran = header;
    mStored = true;
    mLinesRead = true;   // the lines are the stored movements
    intActs.clear();
    for (DBAcMov& line : lines)
        intActs.push_back(std::make_unique<DBAcMov>(std::move(line)));
    return true;
}

bool baseTran::TranID(qint64 key)
{
    intTran = DBTransactions();
    mStored = intTran.mKey(key);
    intActs.clear();

    const RecordSetPtr rs =
        DBModule::RSfromSQL(QStringLiteral("BaseTran"), {{QStringLiteral("[t]"), QVariant::fromValue<qint64>(key)}});
    // A null record set means the query failed, unlike an empty one; Delete needs the difference.
    mLinesRead = rs != nullptr;
    while (rs && !rs->AtEnd()) {
        auto line = std::make_unique<DBAcMov>();
        line->AcctID = rs->Field(QStringLiteral("AcctID")).StringValue();
        line->DtPosted = rs->Field(QStringLiteral("DtPosted")).DateValue();
        line->FITID = rs->Field(QStringLiteral("FITID")).StringValue();
        line->JSONRef = rs->Field(QStringLiteral("JSONRef")).StringValue();
        line->Originator = rs->Field(QStringLiteral("Originator")).StringValue();
        line->Payee = rs->Field(QStringLiteral("Payee")).StringValue();
        line->RefNum = rs->Field(QStringLiteral("RefNum")).StringValue();
        line->TranID = rs->Field(QStringLiteral("TranID")).IntegerValue();
        line->TrnAmt = rs->Field(QStringLiteral("TrnAmt")).CurrencyValue();
        line->TrnType = rs->Field(QStringLiteral("TrnType")).StringValue();
        intActs.push_back(std::move(line));
        rs->MoveNext();
    }
    // The header amount and these four fields come from the first movement, so the query's row
    // order decides them.
    if (!intActs.empty()) {
        const DBAcMov& first = *intActs.front();
        Payee = first.Payee;
        intTran.TrnAmount = first.TrnAmt;
        FITID = first.FITID;
        RefNum = first.RefNum;
        TranType = first.TrnType;
    }
    // True even when the movements could not be read; Delete checks that separately.
    return mStored;
}

bool baseTran::Delete()
{
    if (!mStored || intTran.mKey() == -1) {
        KVUtils::MsgBox(PostingMessages::NotFound());
        return false;
    }
    // Without its movements the header alone would go and the entry would stay in the balances.
    if (!mLinesRead) {
        KVUtils::MsgBox(PostingMessages::MovementsUnreadable());
        return false;
    }
    if (!Balanced()) {
        KVUtils::MsgBox(PostingMessages::ReversalUnbalanced());
        return false;
    }
    const QDate today = kvExtendsDate::Today();
    std::vector<DBAcMov> reversal;
    for (const auto& line : intActs) {
        DBAcMov opposite;   // a new row: the stored movement stays as it is
        opposite.Originator = line->Originator;
        opposite.JSONRef = line->JSONRef;
        // The reversal keeps the stored movement's transaction key, although the header is
        // deleted.
        opposite.TranID = line->TranID;
        opposite.AcctID = line->AcctID;
        opposite.DtPosted = today;
        opposite.FITID = line->FITID;
        opposite.TrnType = line->TrnType;
        opposite.RefNum = line->RefNum;
        opposite.Payee = line->Payee;
        // Movements of 120, -20 and -100 become -120, 20 and 100, so each pair cancels out on its
        // account.
        opposite.TrnAmt = -line->TrnAmt;
        reversal.push_back(opposite);
    }
    if (!EntryWriter::SaveReversal(intTran, reversal))
        return false;
    // With both flags down a second Delete is refused; the lines now hold the reversal.
    mStored = false;
    mLinesRead = false;
    intActs.clear();
    for (DBAcMov& line : reversal)
        intActs.push_back(std::make_unique<DBAcMov>(std::move(line)));
    return true;
}
