#include "db/DaybookRows.h"

#include "core/Common.h"
#include "db/DBModule.h"

#include <QHash>

namespace {

struct MovementAccounts
{
    QStringList ids;
    QStringList names;
};

} // namespace

QString DaybookRows::QueryName(Kind kind)
{
    switch (kind) {
    case Kind::Sales: return QStringLiteral("ShowSDB");
    case Kind::Expenses: return QStringLiteral("ShowEDB");
    case Kind::Bank: return QStringLiteral("ShowBDB");
    }
    return {};
}

QString DaybookRows::Origin(Kind kind)
{
    switch (kind) {
    case Kind::Sales: return QStringLiteral("SDB");
    case Kind::Expenses: return QStringLiteral("EDB");
    case Kind::Bank: return QStringLiteral("BNK");
    }
    return {};
}

QVector<DaybookRow> DaybookRows::Month(Kind kind, const QDate& first, const QDate& last)
{
    return ReadMonth(kind, first, last).value_or(QVector<DaybookRow>());
}

std::optional<QVector<DaybookRow>> DaybookRows::ReadMonth(Kind kind, const QDate& first, const QDate& last)
{
    if (!first.isValid() || !last.isValid())
        return QVector<DaybookRow>();
    const QString s = first.toString(Qt::ISODate);
    const QString e = last.toString(Qt::ISODate);

    const RecordSetPtr rs =
        DBModule::RSfromSQL(QueryName(kind), {{QStringLiteral("[s]"), s}, {QStringLiteral("[e]"), e}});
    if (!rs)
        return std::nullopt;
    QVector<DaybookRow> rows;
    for (; !rs->AtEnd(); rs->MoveNext()) {
        DaybookRow row;
        row.Key = rs->Field(QStringLiteral("mKey")).IntegerValue();
        row.DtPosted = rs->Field(QStringLiteral("DtPosted")).DateValue();
        row.AcctID = rs->Field(QStringLiteral("AcctID")).StringValue();
        row.acName = rs->Field(QStringLiteral("acName")).StringValue();
        row.TrnAmount = rs->Field(QStringLiteral("TrnAmount")).CurrencyValue();
        row.VATBasis = rs->Field(QStringLiteral("VATBasis")).StringValue();
        rows.append(row);
    }
    if (rows.isEmpty())
        return rows;

    // Every entry's movements in one pass, grouped by their header's key.
    const RecordSetPtr movements = DBModule::RSfromSQL(
        QStringLiteral("DaybookPostTo"),
        {{QStringLiteral("[o]"), Origin(kind)}, {QStringLiteral("[s]"), s}, {QStringLiteral("[e]"), e}});
    if (!movements)
        return std::nullopt;
    QHash<qint64, MovementAccounts> byEntry;
    for (; !movements->AtEnd(); movements->MoveNext()) {
        MovementAccounts& accounts = byEntry[movements->Field(QStringLiteral("TranID")).IntegerValue()];
        accounts.ids.append(movements->Field(QStringLiteral("AcctID")).StringValue());
        accounts.names.append(movements->Field(QStringLiteral("acName")).StringValue());
    }
    for (DaybookRow& row : rows) {
        const MovementAccounts accounts = byEntry.value(row.Key);
        row.PostedTo = kind == Kind::Bank ? BankPostedTo(accounts.ids, accounts.names, row.AcctID)
                                          : SplitPostedTo(accounts.ids, row.AcctID, Common::VATAccount);
    }
    return rows;
}

QString DaybookRows::SplitPostedTo(const QStringList& movementAccounts, const QString& headerAccount,
                                   const QString& vatAccount)
{
    QStringList shown;
    for (const QString& id : movementAccounts) {
        if (id.compare(headerAccount, Qt::CaseInsensitive) == 0 || id.compare(vatAccount, Qt::CaseInsensitive) == 0)
            continue;
        if (!shown.contains(id, Qt::CaseInsensitive))
            shown.append(id);
    }
    return shown.join(QStringLiteral(", "));
}

QString DaybookRows::BankPostedTo(const QStringList& movementAccounts, const QStringList& movementNames,
                                  const QString& headerAccount)
{
    for (qsizetype i = 0; i < movementAccounts.size(); ++i) {
        if (movementAccounts[i].compare(headerAccount, Qt::CaseInsensitive) != 0)
            return movementNames.value(i);
    }
    return {};
}
