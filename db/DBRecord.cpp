#include "db/DBRecord.h"

#include "core/Currency.h"
#include "core/KVUtils.h"
#include "db/imDB.h"

#include <QByteArrayList>
#include <QStringList>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

void ShowDatabaseError(const QString& message)
{
    KVUtils::MsgBox(QStringLiteral("Database Error.\n") + message);
}

// Runs a statement of the record classes; on failure says "Database Error." with the engine's message.
bool Run(const QString& sql, const QVariantList& values)
{
    // Start-up has already said that no database could be opened.
    if (!imDB::IsOpen())
        return false;
    imDB::db->SQLExecute(sql, values);
    if (imDB::db->Error()) {
        ShowDatabaseError(imDB::db->ErrorMessage());
        return false;
    }
    return true;
}

QVariant KeyValue(qint64 key)
{
    return QVariant::fromValue<qint64>(key);
}

// Sets a kept value to what the field stores, an amount rounded to cents as Amount gives
// it: in place of the value it held when that is of the same type (setValue reuses it),
// so that a list filled for save after save makes no value anew.
void Store(QVariant& slot, const DBRecord::Field& field)
{
    std::visit([&slot](auto* member) {
        using T = std::remove_pointer_t<decltype(member)>;
        if constexpr (std::is_same_v<T, Currency>) {
            Q_ASSERT(member->InRange());   // as DBRecord::Amount
            slot.setValue(member->RoundedToCents());
        } else {
            slot.setValue(*member);
        }
    }, field);
}

// Sets the field to the row's value in that column, read where it lies; a column the row
// does not have (-1) reads as null.
void ReadValue(const DBRecord::Field& field, const RowValues& row, int column)
{
    std::visit([&row, column](auto* member) {
        using T = std::remove_pointer_t<decltype(member)>;
        if (column < 0)
            *member = T();   // as a null value reads: empty, zero, no date
        else if constexpr (std::is_same_v<T, Currency>)
            *member = row.Amount(column);
        else if constexpr (std::is_same_v<T, qint64>)
            *member = row.Integer(column);
        else if constexpr (std::is_same_v<T, QDate>)
            *member = row.Date(column);
        else
            *member = row.Text(column);
    }, field);
}

} // namespace

std::optional<std::pair<QString, QVariantList>> DBRecord::Bind(const QString& sql, const Named& values, QString* error)
{
    QString out;
    QVariantList bound;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // A literal of the statement's own text is copied as it stands.
            const qsizetype start = i++;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out += QStringView(sql).mid(start, i - start);
        } else if (c == u':' && i + 1 < n && sql.at(i + 1) == u':') {
            out += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && IsNameStart(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < n && IsNamePart(sql.at(end)))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            bool found = false;
            for (const auto& pair : values)
                if (pair.first.compare(name, Qt::CaseInsensitive) == 0) {
                    bound.append(pair.second);
                    found = true;
                    break;
                }
            if (!found) {
                if (error)
                    *error = QStringLiteral("No value for :%1.").arg(name);
                return std::nullopt;
            }
            out += u'?';
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return std::make_pair(out, bound);
}

bool DBRecord::Execute(const QString& sql, const Named& values)
{
    // Start-up has already said that no database could be opened.
    if (!imDB::IsOpen())
        return false;
    QString error;
    const auto bound = Bind(sql, values, &error);
    if (!bound) {
        ShowDatabaseError(error);
        return false;
    }
    return Run(bound->first, bound->second);
}

RecordSetPtr DBRecord::Select(const QString& sql, const Named& values)
{
    if (!imDB::db)
        return nullptr;
    const auto bound = Bind(sql, values);
    if (!bound)
        return nullptr;
    return imDB::db->SQLSelect(bound->first, bound->second);
}

qint64 DBRecord::LastRowID()
{
    if (!imDB::db)
        return -1;
    const qint64 key = imDB::db->LastRowID();
    return key > 0 ? key : -1;
}

QVariant DBRecord::Amount(const Currency& value)
{
    // Readers refuse what is out of range; it would be stored as some other amount.
    Q_ASSERT(value.InRange());
    return QVariant::fromValue(value.RoundedToCents());
}

QDate DBRecord::ZeroDate()
{
    static const QDate zero(1970, 1, 1);   // every new record starts from it
    return zero;
}

namespace {

// The statements of one record class, built once: values go in column order, the key last.
struct TableStatements
{
    QString table;
    QStringList names;     // the columns the texts were built for
    QString insert;
    QString update;
    QString select;
    QString remove;
    QVariantList values;   // the values of the last save, whose room serves the next
    QByteArrayList latinNames;   // the columns' names as a read row looks them up
    QVariantList key{QVariant::fromValue<qint64>(-1)};   // the key of the last load, whose room serves the next
};

// The same text: each record class passes its own constant table name and column names,
// so the same storage is seen first and the characters are compared only otherwise.
bool SameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// The statements of a table, found among the few tables that have records.
TableStatements& OfTable(const QString& table)
{
    // The books are used from one thread; each table's texts are made at its first use.
    static std::vector<std::unique_ptr<TableStatements>> tables;
    for (const auto& s : tables) {
        if (SameText(s->table, table))
            return *s;
    }
    tables.push_back(std::make_unique<TableStatements>());
    tables.back()->table = table;
    return *tables.back();
}

TableStatements& StatementsFor(const QString& table, const DBRecord::Columns& columns)
{
    TableStatements& s = OfTable(table);
    bool same = s.names.size() == columns.size() && !s.insert.isEmpty();
    for (qsizetype i = 0; same && i < columns.size(); ++i)
        same = SameText(s.names.at(i), columns.at(i).name);
    if (same)
        return s;
    QStringList markers;
    QStringList assignments;
    s.names.clear();
    s.latinNames.clear();
    for (const DBRecord::Column& column : columns) {
        s.names.append(column.name);
        s.latinNames.append(column.name.toLatin1());
        markers.append(QStringLiteral("?"));
        assignments.append(column.name + QStringLiteral(" = ?"));
    }
    s.insert = QStringLiteral("insert into %1(%2) values (%3)")
                   .arg(table, s.names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    s.update = QStringLiteral("update %1 set %2 where mKey = ?").arg(table, assignments.join(QStringLiteral(", ")));
    s.select = QStringLiteral("Select * from %1 Where mKey = ?").arg(table);
    return s;
}

} // namespace

bool DBRecord::Load(const QString& table, qint64 key, const Columns& columns)
{
    if (!imDB::db)
        return false;
    TableStatements& statements = StatementsFor(table, columns);
    // The row is read where the engine holds it, with no record set made for it. Each stored
    // column is looked for by name, as "Select *" may give them in another order or without
    // one of them; nothing runs between filling the key's list and reading it.
    *static_cast<qint64*>(statements.key[0].data()) = key;
    bool read = false;
    imDB::db->SQLEach(statements.select, statements.key, [&](const RowValues& row) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            ReadValue(columns.at(i).field, row, row.ColumnIndex(QLatin1StringView(statements.latinNames.at(i))));
        read = true;
        return false;   // a key names one row
    });
    return read;
}

bool DBRecord::Save(const QString& table, qint64& key, const Columns& columns)
{
    const bool insert = key == -1;
    TableStatements& statements = StatementsFor(table, columns);
    // One list serves every save of the table (nothing runs between filling and running
    // it): its room is kept, and each value takes the place of the one in its column before.
    QVariantList& values = statements.values;
    values.resize(columns.size() + (insert ? 0 : 1));
    for (qsizetype i = 0; i < columns.size(); ++i)
        Store(values[i], columns.at(i).field);
    if (!insert)
        values[columns.size()] = KeyValue(key);
    if (!Run(insert ? statements.insert : statements.update, values))
        return false;
    if (insert) {
        key = LastRowID();
        // The row may be there, but without its key nothing can refer to it: say so.
        if (key == -1) {
            ShowDatabaseError(imDB::db->Error() ? imDB::db->ErrorMessage()
                                                : QStringLiteral("The key of the new row could not be read."));
            return false;
        }
    }
    return true;
}

namespace {

const QString& RemoveStatement(const QString& table)
{
    QString& sql = OfTable(table).remove;   // made at the table's first removal
    if (sql.isEmpty())
        sql = QStringLiteral("delete from %1 where mKey = ?").arg(table);
    return sql;
}

} // namespace

bool DBRecord::Remove(const QString& table, qint64& key)
{
    if (key == -1)
        return true;
    if (!Run(RemoveStatement(table), {KeyValue(key)}))
        return false;
    key = -1;
    return true;
}

bool DBRecord::RemoveTaken(const QString& table, qint64& key)
{
    if (key == -1 || !Run(RemoveStatement(table), {KeyValue(key)}))
        return false;
    if (imDB::db->RowsChanged() != 1) {
        // Not one row: nothing was there to remove, or the count could not be had (its error set).
        return false;
    }
    key = -1;
    return true;
}
