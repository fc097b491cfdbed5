#pragma once

#include "core/JSONIn.h"
#include "print/kvPrinterCommon.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <memory>

class kvPrinter;

// The reader of one print layout: margins and orientation make the report's printer;
// column percentages, fonts and display formats are kept for the report to apply.
//
// Usage: JSONPrint layout; auto printer = layout.ReadLayout(path); when printer is
// null the layout was rejected and its one message shown; otherwise read the fonts,
// columns and formats while building the rows.
class JSONPrint : public JSONIn
{
public:
    JSONPrint();
    ~JSONPrint() override;

    // Reads the file; its printer, or null for a missing, foreign or incomplete layout.
    std::shared_ptr<kvPrinter> ReadLayout(const QString& path);

    std::shared_ptr<kvPrinter> Printer() const { return mPrinter; }
    void Printer(std::shared_ptr<kvPrinter> printer) { mPrinter = std::move(printer); }

    // A colour name of the layouts, in any case; black for any other name.
    static QColor GetColor(const QString& name);

    kvFont HeaderFont;
    kvFont FooterFont;
    kvFont MainFont;
    QString MainColumns;
    QString HeaderColumns;
    QString FooterColumns;
    kvFont TableFont;
    QString CurrencyFormat;
    QString NumberFormat;
    QString DateFormat;
    QString IntegerFormat;

protected:
    void Event_Process(const nlohmann::ordered_json* body) override;

private:
    // The first missing key ("Body", "MainFont", "MainFont.Size"), or an empty text.
    static QString MissingKey(const nlohmann::ordered_json* body);
    // The message for the first value of the wrong type or out of its range; empty when none is.
    QString WrongValue(const nlohmann::ordered_json* body) const;
    // What is wrong with margins and sizes that do not fit the paper together; empty when they fit.
    QString OutOfRange(const nlohmann::ordered_json& body) const;
    // The paper the layout is checked against, in millimetres.
    static QSizeF PaperMM(bool landscape);

    std::shared_ptr<kvPrinter> mPrinter;
    qint64 Top = 0;
    qint64 Bottom = 0;
    qint64 Left = 0;
    qint64 Right = 0;
    QString Orient;
    QString mShownName;
};
