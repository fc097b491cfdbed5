#pragma once

#include "db/RecordSet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Reads the rows of a cubeSQL cursor reply, from one packet or from a series of chunks,
// and checks every size against the bytes that actually came. The rows gather until they
// are taken: a reader that takes them after each chunk holds one chunk's rows at a time.
class CubeSQLCursor
{
public:
    // The first (or only) packet: types, sizes, names, [table names], data.
    bool ReadFirst(const QByteArray& body, quint32 rows, quint32 cols, quint8 flags);
    // A later chunk: sizes and data only.
    bool ReadChunk(const QByteArray& body, quint32 rows);

    QString Problem() const { return m_problem; }   // why the last packet was refused
    int RowCount() const { return int(m_rows.size()); }
    const QStringList& ColumnNames() const { return m_names; }       // without the hidden rowid
    const QStringList& TableNames() const { return m_tables; }       // empty unless the server sent them
    const QList<qint32>& ColumnTypes() const { return m_types; }
    const QVector<qint64>& RowIds() const { return m_rowIds; }       // empty unless the server sent them

    // The rows read since the last take (their row ids let go with them); the columns stay
    // for the chunks still to come.
    RecordSetPtr TakeRecordSet();

    // Text, integer, float, blob or null: the value a column of this type yields.
    static QVariant ValueOf(qint32 type, const QByteArray& bytes);

private:
    // Values of `rows` rows: their sizes at sizesOffset, their bytes from dataOffset to the end.
    bool ReadValues(const QByteArray& body, qsizetype sizesOffset, qsizetype dataOffset, quint32 rows);
    bool Fail(const QString& problem);
    static bool ReadNames(const QByteArray& body, qsizetype& offset, quint32 count, QStringList& out);

    quint32 m_cols = 0;
    bool m_hasRowid = false;
    QStringList m_names;
    QStringList m_tables;
    QList<qint32> m_types;
    QVector<QVector<QVariant>> m_rows;
    QVector<qint64> m_rowIds;
    QString m_problem;
};
