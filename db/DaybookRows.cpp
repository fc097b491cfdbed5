/*
 * Reads one month of a daybook with two queries, one for the entry headers and one for their
 * movements. The header query drives the work: its first row sets off the movements query, whose
 * rows are folded into one run per entry key. Each header then finds its run, gets its posted-to
 * text from it and is handed to the caller's function. The list-building methods rest on that pass
 * and copy what it hands over. Account ids are compared without regard to case when the posted-to
 * text is made.
 */
#include "db/DaybookRows.h"

#include "core/BytesKeyed.h"
#include "core/Common.h"
#include "db/DBModule.h"
#include "db/imDB.h"

#include <algorithm>
#include <vector>

namespace {

// Texts given as UTF-8 bytes, each distinct one kept once and found again by its bytes.
class Interned
{
public:
    // The index in `texts` of the text of these bytes.
    int Of(QByteArrayView utf8)
    {
        // The first distinct text gets index 0 and the next 1; bytes seen before give their old
        // index, so two equal indexes mean equal texts.
        if (const int* found = m_index.Find(utf8))
            return *found;
        texts.append(QString::fromUtf8(utf8));
        m_index.Add(utf8, int(texts.size() - 1));
        return int(texts.size() - 1);
    }

    QStringList texts;

private:
    BytesKeyed<int> m_index;
};

} // namespace

QString DaybookRows::QueryName(Kind kind)
{
    switch (kind) {
    case Kind::Sales: return QStringLiteral("ShowSDB");
    case Kind::Expenses: return QStringLiteral("ShowEDB");
    case Kind::Bank: return QStringLiteral("ShowBDB");
    }
    // Reached only by a value outside the three kinds.
    return {};
}

// Bound to [o] in the movements query, so that it picks the movements of this daybook.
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
    // A failed read and a month without entries look the same here; a caller that must tell them
    // apart uses ReadMonth.
    return ReadMonth(kind, first, last).value_or(QVector<DaybookRow>());
}

std::optional<QVector<DaybookRow>> DaybookRows::ReadMonth(Kind kind, const QDate& first, const QDate& last)
{
    QVector<DaybookRow> rows;
    // The entry's texts are views that end with the call, so each is copied into a string of the
    // row's own.
    const bool read = EachInMonth(kind, first, last, [&rows](const DaybookEntry& entry) {
        DaybookRow row;
        row.Key = entry.Key;
        row.DtPosted = entry.DtPosted;
        row.AcctID = QString::fromUtf8(entry.AcctID);
        row.acName = QString::fromUtf8(entry.acName);
        row.TrnAmount = entry.TrnAmount;
        row.VATBasis = QString::fromUtf8(entry.VATBasis);
        row.PostedTo = entry.PostedTo;
        rows.append(row);
    });
    // Rows taken before a failure are dropped with the list.
    if (!read)
        return std::nullopt;
    return rows;
}

bool DaybookRows::EachInMonth(Kind kind, const QDate& first, const QDate& last, const EntryTaker& take)
{
    // Invalid dates count as a successful read of nothing, so ReadMonth gives an empty list rather
    // than none.
    if (!first.isValid() || !last.isValid())
        return true;
    const QString s = first.toString(Qt::ISODate);
    const QString e = last.toString(Qt::ISODate);
    const QString headerSQL = DBModule::GetSQL(QueryName(kind));
    if (headerSQL.isEmpty() || !imDB::db)
        return false;
    const auto headers = DBModule::BindPlaceholders(headerSQL, {{QStringLiteral("[s]"), s}, {QStringLiteral("[e]"), e}});

    // The movements' accounts, each id and name kept once, and each entry's movements as a
    // run of them: the month's movements cost a few bytes each, not strings of their own.
    Interned ids;
    Interned names;
    // A run is legs[begin] up to but not including legs[end]. With three movements for key 7 and
    // then two for key 9, the groups are {7, 0, 3} and {9, 3, 5}.
    struct Group
    {
        qint64 key;
        quint32 begin;
        quint32 end;
    };
    std::vector<Group> groups;
    std::vector<std::pair<int, int>> legs;   // id, name

    // Fills ids, names, legs and groups; on success the groups are in ascending key order with
    // each key once, which the search by key below depends on.
    const auto readMovements = [&]() -> bool {
        const QString sql = DBModule::GetSQL(QStringLiteral("DaybookPostTo"));
        if (sql.isEmpty())
            return false;
        const auto bound = DBModule::BindPlaceholders(
            sql, {{QStringLiteral("[o]"), Origin(kind)}, {QStringLiteral("[s]"), s}, {QStringLiteral("[e]"), e}});
        int tranID = -1;
        int acctID = -1;
        int acName = -1;
        // Column positions are looked up at the first row and reused; a column that is not found
        // stays negative and reads as 0 or as an empty text.
        bool located = false;
        const bool read = imDB::db->SQLEach(bound.first, bound.second, [&](const RowValues& row) {
            if (!located) {
                tranID = row.ColumnIndex(QLatin1StringView("TranID"));
                acctID = row.ColumnIndex(QLatin1StringView("AcctID"));
                acName = row.ColumnIndex(QLatin1StringView("acName"));
                located = true;
            }
            const qint64 key = tranID < 0 ? 0 : row.Integer(tranID);
            // A change of key opens an empty run at the present end of legs; its end moves on with
            // each movement added.
            if (groups.empty() || groups.back().key != key)
                groups.push_back({key, quint32(legs.size()), quint32(legs.size())});
            legs.emplace_back(ids.Of(acctID < 0 ? QByteArrayView() : row.Utf8(acctID)),
                              names.Of(acName < 0 ? QByteArrayView() : row.Utf8(acName)));
            groups.back().end = quint32(legs.size());
            return true;
        });
        if (!read)
            return false;
        // Read in key order; were an entry's movements ever apart, its runs are joined.
        const auto byKey = [](const Group& a, const Group& b) { return a.key < b.key; };
        if (!std::is_sorted(groups.begin(), groups.end(), byKey)) {
            std::vector<std::pair<int, int>> joined;
            joined.reserve(legs.size());
            std::vector<Group> order = groups;
            // The sort is stable so that the runs of one key keep the order they were read in.
            // Runs {7, 0, 2}, {9, 2, 3}, {7, 3, 4} become {7, 0, 3} and {9, 3, 4}, with the legs
            // copied to match.
            std::stable_sort(order.begin(), order.end(), byKey);
            groups.clear();
            for (const Group& g : order) {
                if (groups.empty() || groups.back().key != g.key)
                    groups.push_back({g.key, quint32(joined.size()), quint32(joined.size())});
                joined.insert(joined.end(), legs.begin() + g.begin, legs.begin() + g.end);
                groups.back().end = quint32(joined.size());
            }
            legs = std::move(joined);
        }
        return true;
    };

    bool movementsRead = false;
    // Keeps a failure of the movements query apart from the header query's own result; both are
    // weighed at the end.
    bool failed = false;
    int key = -1;
    int dtPosted = -1;
    int acctID = -1;
    int acName = -1;
    int trnAmount = -1;
    int vatBasis = -1;
    // An entry posted like the one before it shows the same text, made once.
    QString headerID;
    // Null means that no header account has been taken yet. An empty account is therefore stored
    // as empty but not null, or it would be decoded again at every row.
    QByteArray headerBytes;
    const Group* lastGroup = nullptr;
    QString lastHeaderID;
    QString postedTo;
    const bool read = imDB::db->SQLEach(headers.first, headers.second, [&](const RowValues& row) {
        if (!movementsRead) {
            // Only a month with entries reads their movements.
            if (!readMovements()) {
                failed = true;
                return false;
            }
            movementsRead = true;
            key = row.ColumnIndex(QLatin1StringView("mKey"));
            dtPosted = row.ColumnIndex(QLatin1StringView("DtPosted"));
            acctID = row.ColumnIndex(QLatin1StringView("AcctID"));
            acName = row.ColumnIndex(QLatin1StringView("acName"));
            trnAmount = row.ColumnIndex(QLatin1StringView("TrnAmount"));
            vatBasis = row.ColumnIndex(QLatin1StringView("VATBasis"));
        }
        const qint64 entryKey = key < 0 ? 0 : row.Integer(key);
        const QByteArrayView account = acctID < 0 ? QByteArrayView() : row.Utf8(acctID);
        if (headerBytes.isNull() || headerBytes != account) {
            headerBytes = account.toByteArray();
            if (headerBytes.isNull())
                headerBytes = QByteArray("");
            headerID = QString::fromUtf8(account);
        }
        // The headers need not come in key order, so each one searches the sorted groups. An entry
        // without movements finds no group and is still handed over.
        const auto found = std::lower_bound(groups.begin(), groups.end(), entryKey,
                                            [](const Group& g, qint64 k) { return g.key < k; });
        const Group* group = found != groups.end() && found->key == entryKey ? &*found : nullptr;
        // The lengths are compared before the legs, so that std::equal stays inside the last run.
        // Index pairs stand for the texts here, so no strings are compared for the movements. An
        // entry without a group never counts as the same, and neither does the one after it.
        const bool same = lastGroup && group && lastHeaderID == headerID && lastGroup->end - lastGroup->begin == group->end - group->begin
                          && std::equal(legs.begin() + group->begin, legs.begin() + group->end, legs.begin() + lastGroup->begin);
        if (!same) {
            QStringList entryIDs;
            QStringList entryNames;
            if (group) {
                for (quint32 i = group->begin; i < group->end; ++i) {
                    entryIDs.append(ids.texts.at(legs[i].first));
                    entryNames.append(names.texts.at(legs[i].second));
                }
            }
            postedTo = kind == Kind::Bank ? BankPostedTo(entryIDs, entryNames, headerID)
                                          : SplitPostedTo(entryIDs, headerID, Common::VATAccount);
            // The pointer stays good for the rest of the read, because groups is not changed once
            // the movements are in.
            lastGroup = group;
            lastHeaderID = headerID;
        }
        // PostedTo refers to the local text, which a later row may replace, so a taker that keeps
        // it must copy it.
        const DaybookEntry entry{entryKey,
                                 dtPosted < 0 ? QDate() : row.Date(dtPosted),
                                 account,
                                 acName < 0 ? QByteArrayView() : row.Utf8(acName),
                                 trnAmount < 0 ? Currency() : row.Amount(trnAmount),
                                 vatBasis < 0 ? QByteArrayView() : row.Utf8(vatBasis),
                                 postedTo};
        take(entry);
        return true;
    });
    return read && !failed;
}

// With movements A1, B2, VT and b2, header account a1 and VAT account VT, the result is "B2": the
// first spelling of an account is the one shown. The result is empty when no other account is
// left.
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
        // The two lists run in parallel; a name missing at this position gives an empty text.
        // Later accounts are not looked at.
        if (movementAccounts[i].compare(headerAccount, Qt::CaseInsensitive) != 0)
            return movementNames.value(i);
    }
    return {};
}
