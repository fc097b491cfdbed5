/*
 * Turns an entry into a Transactions header with its movements, hands both to
 * EntryWriter::SaveEntry, and looks up the accounts an entry or a definition posts to. Sales and
 * expenses differ only in the Daybook value they pass to PostDaybook, where DaybookLines splits
 * the amount by the definition. The bank posting needs no definition and builds its two movements
 * itself. UpdatePLYears stands apart and refills the PLYears table within a transaction of its
 * own.
 */
#include "posting/DBModulePosting.h"

#include "core/Common.h"
#include "db/DBModule.h"
#include "db/DBTransaction.h"
#include "db/imDB.h"
#include "posting/DayBookFolder.h"
#include "posting/DaybookLines.h"
#include "posting/EntryWriter.h"
#include "posting/ListOfYears.h"
#include "posting/SDayBook.h"
#include "posting/YearDates.h"

#include <QFileInfo>

namespace DBModule {

namespace {

// All that sets one daybook apart from the other; a further one would need only another value of
// this type.
struct Daybook
{
    QString folder;
    QString origin;     // "SDB" or "EDB"
    QString trnType;    // "SALES" or "EXPENSE"
    bool negate;        // an expense credits its primary account
};

// Within one entry only the account and the amount differ from call to call; the other fields are
// the same in each movement.
DBAcMov Movement(const QString& origin, const QString& jsonRef, const QString& trnType, const QDate& date,
                 const QString& payee, const QString& reference, const QString& accountID, Currency amount)
{
    DBAcMov movement;
    movement.Originator = origin;
    movement.JSONRef = jsonRef;
    movement.AcctID = accountID;
    movement.DtPosted = date;
    movement.FITID = QString();
    movement.TrnType = trnType;
    movement.RefNum = reference;
    movement.Payee = payee;
    movement.TrnAmt = amount;
    return movement;
}

bool PostDaybook(const Daybook& book, const QString& definition, const QString& accountID, Currency amount,
                 const QDate& date, const QString& payee, const QString& reference)
{
    DaybookLines built;
    // The sign is turned before the split, so every line follows it: an expense of 120.00 is built
    // from -120.00. A failed build leaves before anything is written.
    if (!built.Build(book.folder, definition, accountID, book.negate ? -amount : amount))
        return false;
    std::vector<DBAcMov> movements;
    for (const DaybookLines::Line& line : built.Lines)
        movements.push_back(
            Movement(book.origin, definition, book.trnType, date, payee, reference, line.AccountID, line.Amount));

    DBTransactions header;
    header.DtPosted = date;
    header.JSONRef = definition;
    header.AcctID = accountID;
    // Taken from the first movement and not from the amount passed in, so the header agrees with
    // the line as built and signed. This needs a successful build to give at least one line, with
    // the primary account's first.
    header.TrnAmount = movements.front().TrnAmt;
    header.Posted = QStringLiteral("Y");
    header.VATBasis = built.VATBasis;
    header.Origin = book.origin;
    return EntryWriter::SaveEntry(header, movements);
}

// Serves both daybooks, as their definitions are read by the same reader. The ids keep the order
// of the shares, and an account with two shares is named twice.
QString PostTo(const QString& folder, const QString& definition)
{
    const QString path = DayBookFolder::FilePath(folder, definition);
    // A definition deleted since its entries were posted shows no accounts, and no message per row.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    SDayBook rules;
    rules.InFile(path);
    QStringList accounts;
    for (const struct_postto& entry : rules.Posting)
        accounts.append(entry.acctid);
    return accounts.join(QStringLiteral(", "));
}

} // namespace

bool PostSalesDaybook(const QString& definition, const QString& accountID, Currency amount, const QDate& date,
                      const QString& payee, const QString& reference)
{
    const Daybook sales{Common::folderSalesDayBook, QStringLiteral("SDB"), QStringLiteral("SALES"), false};
    return PostDaybook(sales, definition, accountID, amount, date, payee, reference);
}

bool PostExpensesDaybook(const QString& definition, const QString& accountID, Currency amount, const QDate& date,
                         const QString& payee, const QString& reference)
{
    const Daybook expenses{Common::folderExpensesDayBook, QStringLiteral("EDB"), QStringLiteral("EXPENSE"), true};
    return PostDaybook(expenses, definition, accountID, amount, date, payee, reference);
}

bool PostBankDaybook(const QString& bankAccountID, const QString& postingAccountID, Currency amount,
                     const QDate& date, const QString& payee, const QString& reference)
{
    const QString origin = QStringLiteral("BNK");
    const QString trnType = QStringLiteral("BANK");
    // Rounded once, before the negation, so both movements hold the same cents and sum to zero:
    // 250.00 gives 250.00 and -250.00.
    const Currency value = amount.RoundedToCents();
    std::vector<DBAcMov> movements{
        Movement(origin, QString(), trnType, date, payee, reference, bankAccountID, value),
        Movement(origin, QString(), trnType, date, payee, reference, postingAccountID, -value),
    };

    DBTransactions header;
    header.DtPosted = date;
    // A bank entry comes from no definition, so its reference and its VAT basis stay empty.
    header.JSONRef = QString();
    header.AcctID = bankAccountID;
    header.TrnAmount = value;
    header.Posted = QStringLiteral("Y");
    header.VATBasis = QString();
    header.Origin = origin;
    return EntryWriter::SaveEntry(header, movements);
}

QString SalesPostTo(const QString& definition)
{
    return PostTo(Common::folderSalesDayBook, definition);
}

QString ExpensesPostTo(const QString& definition)
{
    return PostTo(Common::folderExpensesDayBook, definition);
}

// Works from either side of the entry: asked with the bank account it gives the posting account's
// name, and asked with the posting account it gives the bank's.
QString BankPostTo(qint64 transactionKey, const QString& accountID)
{
    // Ids that differ only in case count as the same account, in the join as in the exclusion of
    // the given one. When several other accounts remain, the order by mKey lets the movement with
    // the lowest key answer.
    const RecordSetPtr rs = SQLSelect(
        QStringLiteral("Select Accounts.acName FROM AcMov INNER Join Accounts ON (Accounts.acctID=AcMov.AcctID "
                       "AND lower(Accounts.acctID COLLATE \"BINARY\") = lower(AcMov.AcctID COLLATE \"BINARY\")) "
                       "WHERE AcMov.TranID = [t] And lower(AcMov.AcctID COLLATE \"BINARY\") <> lower('[a]' COLLATE \"BINARY\") "
                       "ORDER BY AcMov.mKey"),
        {{QStringLiteral("[t]"), QVariant::fromValue<qint64>(transactionKey)}, {QStringLiteral("[a]"), accountID}});
    if (!rs || rs->AtEnd())
        return QString();
    return rs->Field(QStringLiteral("acName")).StringValue();
}

// Declared with the other look-ups of DBModule; rebuilt whole or left as it was.
void UpdatePLYears()
{
    if (!imDB::db)
        return;
    // Read before the table is emptied, so that a failed reading is noticed while the old rows
    // still stand.
    const ListOfYears years;
    // Years that could not be read are not the book's: the table is left as it was.
    if (imDB::db->Error())
        return;
    // The table is derived data: rebuilt whole, or left as it was.
    DBTransaction transaction;
    if (!transaction.IsOpen())
        return;
    // A return between here and Commit leaves the transaction uncommitted, which is what keeps the
    // old rows when a statement fails.
    if (!SQLExecute(QStringLiteral("DELETE FROM PLYears;"), {}))
        return;
    // With no years the loop does not run, and the emptied table is committed as it is.
    for (qint64 i = 0; i < years.ListCount(); ++i) {
        const bool inserted = SQLExecute(
            QStringLiteral("insert into plyears(fdate, tdate, txt) values ('[s]', '[e]', '[t]');"),
            {{QStringLiteral("[s]"), YearDates::SQLDate(years.FromDate(i))},
             {QStringLiteral("[e]"), YearDates::SQLDate(years.ToDate(i))},
             {QStringLiteral("[t]"), years.YearText(i)}});
        if (!inserted)
            return;
    }
    // Reached only when the delete and each insert have succeeded.
    transaction.Commit();
}

} // namespace DBModule
