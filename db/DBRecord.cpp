#include "db/DBRecord.h"

#include "app/Currency.h"
#include "app/KVUtils.h"
#include "db/imDB.h"

namespace {

bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

void ShowDatabaseError(const QString& message)
{
    KVUtils::MsgBox(QStringLiteral("Database Error.\n") + message);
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
    return QVariant::fromValue(value.RoundedToCents());
}

QDate DBRecord::ZeroDate()
{
    return QDate(1970, 1, 1);
}
