#pragma once

#include "db/imDBInterface.h"

#include <vector>

// The current row of a record set, read as the engines that step a statement read theirs: the
// engines that gather an answer in record sets hand their rows over through it, so that every
// caller reads the same values whichever way the rows came.
class RecordSetRow final : public RowValues
{
public:
    // `whole`: the record set is the whole answer, so its count is known before the rows are read.
    explicit RecordSetRow(const RecordSet& rs, bool whole = true);

    int ColumnIndex(QLatin1StringView name) const override;
    bool IsNull(int column) const override;
    qint64 Integer(int column) const override;
    Currency Amount(int column) const override;
    QDate Date(int column) const override;
    QString Text(int column) const override;
    QByteArrayView Utf8(int column) const override;
    int RowsKnown() const override;
    Term SumTerm(int column) const override;

    // Hands the rows of `rs` from its current one on to `take`, one by one; false once `take`
    // wanted no more.
    static bool HandOver(RecordSet& rs, bool whole, const imDBInterface::RowTaker& take);

private:
    const QVariant& Value(int column) const { return m_rs.IdxValue(column + 1); }

    const RecordSet& m_rs;
    const bool m_whole;
    mutable std::vector<QByteArray> m_utf8;
};
