/*
 * Decodes the bodies of a cursor reply into rows of QVariants. The first packet brings types,
 * sizes, names and data, and sets the column state that later chunks, which bring only sizes and
 * data, are read with; so ReadFirst has to succeed before ReadChunk is called. Both check the
 * announced counts against the bytes present and then share ReadValues. A refused packet returns
 * false with its reason in m_problem.
 */
#include "db/CubeSQLCursor.h"

#include "db/CubeSQLProtocol.h"

#include <utility>

namespace {
// Far beyond any result of the books; stops a damaged header from asking for absurd memory.
constexpr quint64 MaxCells = 200'000'000;
}

bool CubeSQLCursor::Fail(const QString& problem)
{
    m_problem = problem;
    return false;
}

// Reads `count` names, each closed by a NUL, and leaves offset just past the last one, where the
// next table or the data begins. Where a NUL is missing, the names before it are already in `out`.
bool CubeSQLCursor::ReadNames(const QByteArray& body, qsizetype& offset, quint32 count, QStringList& out)
{
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype end = body.indexOf('\0', offset);
        if (end < 0)
            return false;
        out.append(QString::fromUtf8(body.constData() + offset, end - offset));
        offset = end + 1;
    }
    return true;
}

bool CubeSQLCursor::ReadFirst(const QByteArray& body, quint32 rows, quint32 cols, quint8 flags)
{
    m_cols = cols;
    m_hasRowid = (flags & CubeSQLProtocol::ServerHasRowidColumn) != 0;
    m_names.clear();
    m_tables.clear();
    m_types.clear();
    m_rows.clear();
    m_rowIds.clear();
    if (m_hasRowid && cols == 0)
        return Fail(QStringLiteral("A result announces a rowid column but has no columns."));
    // Rows without columns would take no bytes at all: the count would go unchecked.
    if (cols == 0 && rows != 0)
        return Fail(QStringLiteral("A result announces rows but no columns."));
    // Multiplied in 64 bits: 65536 rows of 65536 columns would come to 0 in 32 bits and pass.
    if (quint64(rows) * cols > MaxCells)
        return Fail(QStringLiteral("A result announces more cells than can be read."));

    const qsizetype typesBytes = qsizetype(cols) * 4;
    const qsizetype sizesBytes = qsizetype(rows) * cols * 4;
    if (body.size() < typesBytes + sizesBytes)
        return Fail(QStringLiteral("A result is shorter than its column and size tables."));

    QList<qint32> types;
    for (quint32 c = 0; c < cols; ++c)
        types.append(qint32(CubeSQLProtocol::GetU32(body.constData() + c * 4)));

    // With 2 columns and 3 rows the types take bytes 0 to 7, the sizes 8 to 31, and the names
    // begin at 32.
    qsizetype offset = typesBytes + sizesBytes;
    QStringList names;
    if (!ReadNames(body, offset, cols, names))
        return Fail(QStringLiteral("A result's column names are cut short."));
    QStringList tables;
    if ((flags & CubeSQLProtocol::ServerHasTableNames) && !ReadNames(body, offset, cols, tables))
        return Fail(QStringLiteral("A result's table names are cut short."));

    // The rowid is the first column sent. It is left out of types, names and tables, but m_cols
    // still counts it, because the size table does.
    const int first = m_hasRowid ? 1 : 0;
    m_types = types.mid(first);
    m_names = names.mid(first);
    m_tables = tables.mid(first);
    return ReadValues(body, typesBytes, offset, rows);
}

bool CubeSQLCursor::ReadChunk(const QByteArray& body, quint32 rows)
{
    if (m_cols == 0 && rows != 0)
        return Fail(QStringLiteral("A result announces rows but no columns."));
    // Rows not yet taken count too: the limit is on what the cursor holds at once.
    if (quint64(rows) * m_cols + quint64(m_rows.size()) * m_cols > MaxCells)
        return Fail(QStringLiteral("A result announces more cells than can be read."));
    const qsizetype sizesBytes = qsizetype(rows) * m_cols * 4;
    if (body.size() < sizesBytes)
        return Fail(QStringLiteral("A chunk of a result is shorter than its size table."));
    return ReadValues(body, 0, sizesBytes, rows);
}

bool CubeSQLCursor::ReadValues(const QByteArray& body, qsizetype sizesOffset, qsizetype dataOffset, quint32 rows)
{
    const char* sizes = body.constData() + sizesOffset;
    qsizetype data = dataOffset;
    const int first = m_hasRowid ? 1 : 0;
    // Every row has at least one size of 4 bytes in the body, checked above: what is
    // reserved here is backed by bytes that came.
    m_rows.reserve(m_rows.size() + qsizetype(rows));
    for (quint32 r = 0; r < rows; ++r) {
        QVector<QVariant> row;
        row.reserve(qsizetype(m_cols) - first);
        for (quint32 c = 0; c < m_cols; ++c) {
            // Sizes lie row by row: with 3 columns, row 2 and column 1 (both from 0) is entry 2 *
            // 3 + 1 = 7, at byte 28.
            const qint32 size = qint32(CubeSQLProtocol::GetU32(sizes + (qsizetype(r) * m_cols + c) * 4));
            // A size of -1 marks a null, which takes no bytes and stays an invalid QVariant; 0 is
            // an empty value, not a null.
            if (size < -1)
                return Fail(QStringLiteral("A result holds a negative value size."));
            QVariant value;
            if (size >= 0) {
                if (body.size() - data < size)
                    return Fail(QStringLiteral("A result's values are cut short."));
                const QByteArray bytes(body.constData() + data, size);
                data += size;
                if (m_hasRowid && c == 0) {
                    m_rowIds.append(bytes.toLongLong());
                    continue;
                }
                const qint32 type = m_types.value(int(c) - first, CubeSQLProtocol::TypeText);
                value = ValueOf(type, bytes);
            } else if (m_hasRowid && c == 0) {
                // A null rowid is kept as 0, so that m_rowIds still has one entry for each row.
                m_rowIds.append(0);
                continue;
            }
            row.append(value);
        }
        m_rows.append(std::move(row));
    }
    if (data != body.size())
        return Fail(QStringLiteral("A result holds more bytes than its sizes account for."));
    return true;
}

// In an integer column "12" gives a qint64, "12.5" a double and "abc" a text. Types without a case
// here, such as dates, come out as text.
QVariant CubeSQLCursor::ValueOf(qint32 type, const QByteArray& bytes)
{
    // Types follow the storage class the server saw, which may differ row by row:
    // a value that does not read as its column's type stays text.
    bool ok = false;
    switch (type) {
    case CubeSQLProtocol::TypeInteger:
    case CubeSQLProtocol::TypeBoolean: {
        const qint64 i = bytes.toLongLong(&ok);
        if (ok)
            return QVariant::fromValue<qint64>(i);
        const double d = bytes.toDouble(&ok);
        if (ok)
            return d;
        break;
    }
    case CubeSQLProtocol::TypeFloat: {
        const double d = bytes.toDouble(&ok);
        if (ok)
            return d;
        break;
    }
    case CubeSQLProtocol::TypeBlob:
        return bytes;
    default:
        break;
    }
    return QString::fromUtf8(bytes);
}

RecordSetPtr CubeSQLCursor::TakeRecordSet()
{
    // The exchange leaves m_rows empty, so the next chunk gathers afresh.
    RecordSetPtr rs = std::make_shared<RecordSet>(m_names, std::exchange(m_rows, {}));
    m_rowIds.clear();
    return rs;
}
