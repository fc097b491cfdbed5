// Widget-free: needs no window and no database.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

// A test seam on the printed reports and the workbook exports. While a recorder is
// installed, each report that consults it only records its name and arguments and
// produces nothing: no dialog, no printer, no file.
class OutputRecorder
{
public:
    OutputRecorder();    // installs itself
    ~OutputRecorder();   // restores the one installed before
    OutputRecorder(const OutputRecorder&) = delete;
    OutputRecorder& operator=(const OutputRecorder&) = delete;

    // True when a recorder took the call; the report then returns at once.
    static bool Take(const QString& report, const QVariantList& arguments);

    QList<QPair<QString, QVariantList>> calls;   // in the order made

private:
    OutputRecorder* m_previous;
};
