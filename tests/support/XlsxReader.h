#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

// Reads back what an .xlsx file holds, for tests: its first worksheet's cells (shared
// strings resolved), each cell's style, merges, column widths and page and view settings.
class XlsxReader
{
public:
    struct Style
    {
        bool bold = false;
        bool wrap = false;
        QString horizontal;   // "center", "right", "" ...
        QString vertical;
        QString fill;         // "RRGGBB", or "" for none
        QString fontColor;    // "RRGGBB", or ""
        QString numberFormat; // the format code, or "" for General
    };

    struct Cell
    {
        QString value;        // the text, or the stored number as written
        bool isText = false;
        bool hasFormula = false;
        int style = 0;
    };

    bool Open(const QString& path);
    QString Error() const { return m_error; }

    bool Has(int column, int row) const { return m_cells.contains(Key(column, row)); }
    // The cell's text or number as text; "" when there is no cell.
    QString Text(int column, int row) const;
    bool IsText(int column, int row) const;
    double Number(int column, int row) const;
    QDate Date(int column, int row) const;
    Style StyleOf(int column, int row) const;
    // Texts of columns 0..count-1 of the row ("" for no cell; numbers with two decimals).
    QStringList Row(int row, int count) const;
    int LastRow() const;
    bool AnyFormula() const;

    QStringList merges;                 // "A1:H1", ...
    QMap<int, double> widths;           // column (from 0) -> stored width
    QMap<QString, QString> sheetView;   // zoomScale, showGridLines, showZeros ...
    QMap<QString, QString> pageSetup;   // paperSize, orientation, fitToWidth, fitToHeight ...
    QMap<QString, QString> printOptions;
    QMap<QString, QString> pageMargins;
    bool fitToPage = false;

    static QString ColumnName(int column);

private:
    static qint64 Key(int column, int row) { return (static_cast<qint64>(row) << 16) | column; }
    bool ReadStyles(const QByteArray& xml);
    bool ReadSheet(const QByteArray& xml, const QStringList& shared);

    QMap<qint64, Cell> m_cells;
    QVector<Style> m_styles;
    QString m_error;
};
