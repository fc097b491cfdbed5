#include "db/DBRecord.h"

#include "app/Currency.h"
#include "app/KVUtils.h"
#include "db/imDB.h"

#include <QStringList>
#include <type_traits>

namespace {

bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

void ShowDatabaseError(const QString& message)
{
    KVUtils::MsgBox(QStringLiteral("Database Error.\n") + message);
}

QVariant KeyValue(qint64 key)
{
    return QVariant::fromValue<qint64>(key);
}

QVariant StoredValue(const DBRecord::Field& field)
{
    return std::visit([](auto* member) -> QVariant {
        using T = std::remove_pointer_t<decltype(member)>;
        if constexpr (std::is_same_v<T, Currency>)
            return DBRecord::Amount(*member);
        else if constexpr (std::is_same_v<T, qint64>)
            return KeyValue(*member);
        else
            return *member;
    }, field);
}

void ReadValue(const DBRecord::Field& field, const RecordField& value)
{
    std::visit([&value](auto* member) {
        using T = std::remove_pointer_t<decltype(member)>;
        if constexpr (std::is_same_v<T, Currency>)
            *member = value.CurrencyValue();
        else if constexpr (std::is_same_v<T, qint64>)
            *member = value.IntegerValue();
        else if constexpr (std::is_same_v<T, QDate>)
            *member = value.DateValue();
        else
            *member = value.StringValue();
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
    imDB::db->SQLExecute(bound->first, bound->second);
    if (imDB::db->Error()) {
        ShowDatabaseError(imDB::db->ErrorMessage());
        return false;
    }
    return true;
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
    RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("select last_insert_rowid() id"));
    if (!rs || rs->AtEnd())
        return -1;
    const qint64 key = rs->Field(QStringLiteral("id")).IntegerValue();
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
    return QDate(1970, 1, 1);
}


bool DBRecord::Load(const QString& table, qint64 key, const Columns& columns)
{
    RecordSetPtr rs = Select(QStringLiteral("Select * from %1 Where mKey = :mkey").arg(table),
                             {{QStringLiteral("mkey"), KeyValue(key)}});
    if (!rs || rs->AtEnd())
        return false;
    for (const Column& column : columns)
        ReadValue(column.field, rs->Field(column.name));
    return true;
}

bool DBRecord::Save(const QString& table, qint64& key, const Columns& columns)
{
    const bool insert = key == -1;
    QStringList names;
    QStringList markers;
    QStringList assignments;
    Named values{{QStringLiteral("mkey"), KeyValue(key)}};
    for (const Column& column : columns) {
        names.append(column.name);
        markers.append(u':' + column.name);
        assignments.append(column.name + QStringLiteral(" = :") + column.name);
        values.append({column.name, StoredValue(column.field)});
    }
    const QString sql = insert
        ? QStringLiteral("insert into %1(%2) values (%3);")
              .arg(table, names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")))
        : QStringLiteral("update %1 set %2 where mKey = :mkey;").arg(table, assignments.join(QStringLiteral(", ")));
    if (!Execute(sql, values))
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

bool DBRecord::Remove(const QString& table, qint64& key)
{
    if (key == -1)
        return true;
    if (!Execute(QStringLiteral("delete from %1 where mKey = :mKey").arg(table), {{QStringLiteral("mKey"), KeyValue(key)}}))
        return false;
    key = -1;
    return true;
}
