#pragma once

#include <QList>

// A block of rows: the positions of its rows in the table printer's list, in order added.
class kvHeader
{
public:
    kvHeader() = default;
    void AddRow(qint64 position) { RepLines << position; }

    QList<qint64> RepLines;
};
