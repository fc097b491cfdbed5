/*
 * Checks how a print layout is read from its JSON file into a JSONPrint and the printer it hands
 * out. Most tests take a body that is accepted, change one part, write it to a temporary folder
 * and call ReadLayout. That gives either a printer or null with one message, which the dialog
 * recorder keeps for comparison. The last test reads the program's own layouts instead and
 * measures texts against their columns.
 */
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "print/Graphics.h"
#include "print/JSONPrint.h"
#include "print/kvPrinter.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// Bold, Italic and Underline are texts, because a JSON true in their place is refused.
Json FontObject(const char* color = "colBlack", const char* bold = "False")
{
    return Json{{"Font", "Gill Sans"}, {"Size", 9}, {"Color", color}, {"Bold", bold}, {"Italic", "false"}, {"Underline", "no"}};
}

// Accepted by ReadLayout as it stands. DocInfo, the column lists and DateFormat are left out, so a
// test can see what holds without them.
Json CompleteBody()
{
    return Json{{"HeaderFont", FontObject()}, {"FooterFont", FontObject()}, {"MainFont", FontObject()},
                {"TableFont", FontObject()}, {"CurrencyFormat", "#,##0.00;(#,##0.00)"}};
}

// Each test gets its own folder and recorder, so no file or message passes from one test to
// another. Within a test the messages add up until they are cleared.
class JSONPrintTest : public ::testing::Test
{
protected:
    // Wraps the body in the file header and returns the path. A second call with the same name
    // overwrites the first file, so layouts that must exist side by side need different names.
    QString Write(const Json& body, const char* copyright = "Copyright \xC2\xA9 Aldric Software 2025",
                  const QString& name = QStringLiteral("Layout.json"))
    {
        Json root{{"FileInfo", {{"FileName", "Layout"}, {"FileType", "Print"}, {"FileAuthor", "Aldric Software"},
                                {"FileDate", "2025-01-01"}, {"Copyright", copyright}}}};
        // A discarded value stands for a file without the Body key. A JSON null would not do, as
        // it would still write the key.
        if (!body.is_discarded())
            root["Body"] = body;
        return WriteText(QByteArray::fromStdString(root.dump(2)), name);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The file is
    // closed when f goes out of scope, so the text is on disk before the caller reads the path.
    QString WriteText(const QByteArray& text, const QString& name)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }

    QTemporaryDir dir;
    DialogRecorder dialogs;
};

} // namespace

TEST_F(JSONPrintTest, ColoursByNameInAnyCase)
{
    struct Case { const char* name; QRgb rgb; };
    // Case does not matter but the col prefix does: "red" is unknown and, like the empty name,
    // gives black and not an error. fromRgb ignores the alpha part, so 0xFF0000 is an opaque red.
    const Case cases[] = {
        {"colMaraschino", 0xFF0000}, {"COLMARASCHINO", 0xFF0000}, {"colmaraschino", 0xFF0000},
        {"colLicorice", 0x000000}, {"colBlack", 0x000000}, {"colAqua", 0x0080FF}, {"colWhite", 0xFFFFFF},
        {"colSprindrift", 0x66FFCC}, {"colTin", 0x7F7F7F}, {"colCarnation", 0xFF6FCF}, {"colLemon", 0xFFFF00},
        {"red", 0x000000}, {"", 0x000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JSONPrint::GetColor(QString::fromLatin1(c.name)), QColor::fromRgb(c.rgb)) << c.name;
}

TEST_F(JSONPrintTest, BodyValuesAndTheirDefaults)
{
    struct Case
    {
        Json extra;
        kvMargins margins;
        bool landscape;
        QString header, main, date, currency;
    };
    // The margins stand in the order top, bottom, left, right, and those not given are 0. A whole
    // number written as 7.0 is taken, a lower-case l means landscape, and without an orientation
    // the page is not landscape.
    const Case cases[] = {
        {Json{{"DocInfo", {{"Top", 10}, {"Left", 15}}}}, {10, 0, 15, 0}, false, "", "", "", "#,##0.00;(#,##0.00)"},
        {Json{{"DocInfo", {{"Orientation", "l"}, {"Bottom", 7.0}}}}, {0, 7, 0, 0}, true, "", "", "", "#,##0.00;(#,##0.00)"},
        {Json{{"DocInfo", {{"Orientation", "P"}, {"Top", 12}}}}, {12, 0, 0, 0}, false, "", "", "", "#,##0.00;(#,##0.00)"},
        {Json{{"MainColumns", "50,50"}, {"CurrencyFormat", "#,##0.00"}}, {}, false, "", "50,50", "", "#,##0.00"},
        {Json{{"HeaderColumns", "100"}, {"DateFormat", "dd-mmm-yyyy"}}, {}, false, "100", "", "dd-mmm-yyyy",
         "#,##0.00;(#,##0.00)"},
    };
    for (const Case& c : cases) {
        Json body = CompleteBody();
        // A key of the case replaces the whole value of the same name, which is how CurrencyFormat
        // can differ from the one in the complete body.
        for (auto it = c.extra.begin(); it != c.extra.end(); ++it)
            body[it.key()] = it.value();
        // A new reader for each case, so an empty column list or date format cannot hide a value
        // left from the case before.
        JSONPrint layout;
        auto printer = layout.ReadLayout(Write(body));
        ASSERT_TRUE(printer) << c.extra.dump();
        EXPECT_EQ(printer->Margins().Top, c.margins.Top) << c.extra.dump();
        EXPECT_EQ(printer->Margins().Bottom, c.margins.Bottom);
        EXPECT_EQ(printer->Margins().Left, c.margins.Left);
        EXPECT_EQ(printer->Margins().Right, c.margins.Right);
        EXPECT_EQ(printer->PageOrientation.compare("L", Qt::CaseInsensitive) == 0, c.landscape) << c.extra.dump();
        EXPECT_EQ(layout.HeaderColumns, c.header);
        EXPECT_EQ(layout.MainColumns, c.main);
        EXPECT_EQ(layout.DateFormat, c.date);
        EXPECT_EQ(layout.CurrencyFormat, c.currency);
        // The layout keeps hold of the same printer that ReadLayout returned.
        EXPECT_EQ(layout.Printer(), printer);
    }
    // The messages are not cleared in the loop, so this covers all the cases at once.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(JSONPrintTest, FontsAndTheTrueRule)
{
    Json body = CompleteBody();
    // Only the word true, in any case, switches a style on. "yes" and "1" in the main font are not
    // refused but count as false, and its colour "blue" lacks the prefix and becomes black.
    body["HeaderFont"] = Json{{"Font", "Verdana"}, {"Size", 16}, {"Color", "COLBLUEBERRY"}, {"Bold", "TRUE"},
                              {"Italic", "True"}, {"Underline", "true"}};
    body["MainFont"] = Json{{"Font", "Gill Sans"}, {"Size", 8}, {"Color", "blue"}, {"Bold", "False"},
                            {"Italic", "yes"}, {"Underline", "1"}};
    JSONPrint layout;
    ASSERT_TRUE(layout.ReadLayout(Write(body)));
    EXPECT_EQ(layout.HeaderFont.TextFont, "Verdana");
    EXPECT_EQ(layout.HeaderFont.TextSize, 16);
    EXPECT_EQ(layout.HeaderFont.TextColor, QColor(0, 0, 0xFF));
    EXPECT_TRUE(layout.HeaderFont.Bold && layout.HeaderFont.Italic && layout.HeaderFont.Underline);
    EXPECT_EQ(layout.MainFont.TextSize, 8);
    EXPECT_EQ(layout.MainFont.TextColor, QColor(0, 0, 0));
    EXPECT_FALSE(layout.MainFont.Bold || layout.MainFont.Italic || layout.MainFont.Underline);
}

TEST_F(JSONPrintTest, RejectedLayoutsPrintNothingAfterOneMessage)
{
    struct Case { QString path; QString message; };
    // Each of the three bodies has a single defect, so the one message has to name exactly that: a
    // missing font, a missing key within a font, and a boolean where a text belongs.
    Json noFont = CompleteBody();
    noFont.erase("TableFont");
    Json noKey = CompleteBody();
    noKey["FooterFont"].erase("Size");
    Json wrongType = CompleteBody();
    wrongType["MainFont"]["Bold"] = true;
    const QString folder = QDir(dir.path()).filePath("Folder.json");
    // The folder is given the name of a layout file and must exist before the read, otherwise the
    // message would be that of a missing file.
    ASSERT_TRUE(QDir().mkpath(folder));
    // The files are written while this table is built, so they all exist before the first read and
    // need names of their own. A list as Body is reported in the same words as no Body at all.
    const Case cases[] = {
        {QDir(dir.path()).filePath("PrintLedger.json"), "PrintLedger.json does not exist."},
        {folder, "Unable to open JSON File. It is a folder, not a file.\n\nFile: " + folder},
        {Write(CompleteBody(), "Copyright \xC2\xA9 Someone Else"), "Invalid Copyright notice for JSON File.\n\nFile: Layout"},
        {Write(Json::value_t::discarded, "Aldric Software", "NoBody.json"), "The print layout NoBody.json is incomplete: Body is missing."},
        {Write(Json::array({1, 2}), "Aldric Software", "List.json"), "The print layout List.json is incomplete: Body is missing."},
        {Write(noFont, "Aldric Software", "NoFont.json"), "The print layout NoFont.json is incomplete: TableFont is missing."},
        {Write(noKey, "Aldric Software", "NoKey.json"), "The print layout NoKey.json is incomplete: FooterFont.Size is missing."},
        {Write(wrongType, "Aldric Software", "Typed.json"), "Typed.json: MainFont.Bold true is not a text."},
    };
    for (const Case& c : cases) {
        // Cleared for every case, so the comparison below proves exactly one message for each
        // file.
        dialogs.messages.clear();
        JSONPrint layout;
        // A refused layout must leave no printer behind, neither returned nor kept in the layout.
        EXPECT_EQ(layout.ReadLayout(c.path), nullptr) << c.message.toStdString();
        EXPECT_EQ(layout.Printer(), nullptr);
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
    }
    EXPECT_TRUE(dialogs.printersShown.isEmpty());
}

TEST_F(JSONPrintTest, NumbersOutOfRangeRefuseTheLayoutNamingTheKey)
{
    struct Case { const char* name; const char* path; Json value; QString message; };
    // The placeholders take the key, the value as the message shows it and the upper limit, which
    // is 297 for the top margin and 210 for the left and right, the sides of an A4 page.
    const QString mm = "PrintLedger.json: DocInfo.%1 %2 is not a whole number of millimetres from 0 to %3.";
    const QString points = "PrintLedger.json: %1.Size %2 is not a whole number of points from 1 to 200.";
    const QString columns = "PrintLedger.json: %1 \"%2\" is not a list of percentages from 0 to 100, separated by commas.";
    const QString currency = "PrintLedger.json: CurrencyFormat %1 is not a format that shows the digits of an amount.";
    // Some values are fine alone and fail only together. Top 140 and bottom 145 leave 12 mm of
    // 297, too little for a line, and left 10 with right 200 leaves nothing of 210. The columns
    // "150,-50" add up to 100 and are still refused, because each one is judged by itself. The
    // last currency format has a negative part without digits, and the message shows its backslash
    // doubled, as JSON writes it.
    const Case cases[] = {
        {"a top margin of 1e300", "/DocInfo/Top", 1e300, mm.arg("Top", "1e+300", "297")},
        {"a left margin of 2^63 - 1", "/DocInfo/Left", std::numeric_limits<qint64>::max(),
         mm.arg("Left", "9223372036854775807", "210")},
        {"a left margin of 2^64 - 1", "/DocInfo/Left", std::numeric_limits<quint64>::max(),
         mm.arg("Left", "18446744073709551615", "210")},
        {"a right margin of -500 mm", "/DocInfo/Right", -500, mm.arg("Right", "-500", "210")},
        {"a top margin of 400 mm", "/DocInfo/Top", 400, mm.arg("Top", "400", "297")},
        {"top and bottom margins that leave no line", "/DocInfo/Bottom", 145,
         "The print layout PrintLedger.json cannot be used: DocInfo.Bottom leaves no room for a line of the body "
         "between the top and bottom margins."},
        {"left and right margins that leave no width", "/DocInfo/Right", 200,
         "The print layout PrintLedger.json cannot be used: DocInfo.Right leaves less than 10 mm of the paper's width "
         "between the margins."},
        {"a font size of 0", "/MainFont/Size", 0, points.arg("MainFont", "0")},
        {"a font size of 2000", "/HeaderFont/Size", 2000, points.arg("HeaderFont", "2000")},
        {"a font size of -1e300", "/TableFont/Size", -1e300, points.arg("TableFont", "-1e+300")},
        {"a column of 150 %", "/MainColumns", "150,-50", columns.arg("MainColumns", "150,-50")},
        {"a column of -5 %", "/FooterColumns", "35,70,-5", columns.arg("FooterColumns", "35,70,-5")},
        {"a column that is no number", "/HeaderColumns", "50,half", columns.arg("HeaderColumns", "50,half")},
        {"an empty currency format", "/CurrencyFormat", "", currency.arg("\"\"")},
        {"a currency format without digits", "/CurrencyFormat", "Amount", currency.arg("\"Amount\"")},
        {"a currency format without a negative form", "/CurrencyFormat", "#,##0.00;\\ ", currency.arg("\"#,##0.00;\\\\ \"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json body = CompleteBody();
        // Margins that are accepted as they stand. The top is as large as 140 so that a bottom
        // margin of 145, itself within range, uses up the page.
        body["DocInfo"] = Json{{"Top", 140}, {"Bottom", 10}, {"Left", 10}, {"Right", 10}};
        body["MainColumns"] = "50,50";
        // Set last, so the wrong value replaces the good one. The pointer also creates keys the
        // body lacks, such as FooterColumns.
        body[Json::json_pointer(c.path)] = c.value;
        dialogs.messages.clear();
        JSONPrint layout;
        EXPECT_EQ(layout.ReadLayout(Write(body, "Aldric Software", "PrintLedger.json")), nullptr);
        EXPECT_EQ(layout.Printer(), nullptr);
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
    }
    EXPECT_TRUE(dialogs.printersShown.isEmpty());

    // The edges of the ranges are taken: an A4 page, 1 and 200 points, 0 and 100 %.
    Json edges = CompleteBody();
    // Left 0 is the lowest margin, and with right 100 there are still 110 mm of the paper's 210
    // for the text.
    edges["DocInfo"] = Json{{"Top", 10}, {"Bottom", 10}, {"Left", 0}, {"Right", 100}};
    edges["MainFont"]["Size"] = 1;
    edges["HeaderFont"]["Size"] = 200;
    edges["MainColumns"] = "0,100";
    dialogs.messages.clear();
    JSONPrint layout;
    EXPECT_NE(layout.ReadLayout(Write(edges, "Aldric Software", "Edges.json")), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

// Holds the program's own layouts to a stricter rule than ReadLayout does: every key is written
// out, and amounts and titles fit their columns. A change to a font size, margin or column
// percentage in those files can fail here.
TEST_F(JSONPrintTest, SeededLayoutsAreCompleteAndWideEnough)
{
    // The account month writes its block titles in the body font, the others their column titles in the table font.
    struct Case { const char* file; int mainColumns; bool landscape; QList<int> amountColumns; bool titlesInTableFont;
                  QStringList titles; };
    // The amount columns count from 0, so 6, 7 and 8 of the ledger are Debit, Credit and Balance.
    // The number after the file name is the fewest columns its MainColumns may list.
    const Case cases[] = {
        {"PrintAccount.json", 2, true, {1}, false, {"Date Posted", "Amount "}},
        {"PrintLedger.json", 9, true, {6, 7, 8}, true,
         {"Account ID", "Originator", "Type", "Post Date", "Reference", "Payee", "Debit", "Credit", "Balance"}},
        {"PrintBalSheet.json", 4, false, {3}, true, {"Account Name", "Account ID", "Account Type", "Balance"}},
        {"PrintPandL.json", 5, false, {3, 4}, true, {"Account Name", "Account ID", "Account Type", "Revenue", "Expense"}},
    };
    const QDir folder(QDir(SourceResources()).filePath("Base/PrintControl"));
    for (const Case& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        // Parsed here apart from JSONPrint, so that a key for which ReadLayout would use a default
        // is still noticed as missing.
        const Json root = Json::parse(file.readAll().toStdString());
        const Json& body = root.at("Body");
        for (const char* key : {"DocInfo", "HeaderColumns", "FooterColumns", "MainColumns", "HeaderFont", "FooterFont",
                                "MainFont", "TableFont", "DateFormat", "IntegerFormat", "NumberFormat", "CurrencyFormat"})
            EXPECT_TRUE(body.contains(key)) << c.file << " " << key;
        for (const char* key : {"Top", "Bottom", "Left", "Right", "Orientation"})
            EXPECT_TRUE(body.at("DocInfo").contains(key)) << c.file << " " << key;

        JSONPrint layout;
        auto printer = layout.ReadLayout(path);
        // An assertion, because the printer's margins are read further down.
        ASSERT_TRUE(printer) << c.file;
        EXPECT_TRUE(dialogs.messages.isEmpty()) << c.file;
        // The three parts are for positive, negative and zero amounts. A negative amount stands in
        // brackets, which is why the width check below measures one written that way.
        EXPECT_EQ(layout.CurrencyFormat, "#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
        EXPECT_EQ(layout.DateFormat, "dd-mmm-yyyy");
        EXPECT_EQ(printer->PageOrientation.compare("L", Qt::CaseInsensitive) == 0, c.landscape) << c.file;
        EXPECT_GE(layout.HeaderColumns.split(',').size(), 1);
        EXPECT_GE(layout.FooterColumns.split(',').size(), 3);
        EXPECT_GE(layout.MainColumns.split(',').size(), c.mainColumns) << c.file;

        // The widest amount fits its column in the body font, inside the cell's insets.
        const kvMargins& mm = printer->Margins();
        // The long or the short side of an A4 page in points. A millimetre is about 2.835 points
        // and each margin is cut to whole points, so 10 mm takes 28; two such margins leave 539 of
        // 595.
        const qint64 pageWidth = c.landscape ? 842 : 595;
        const qint64 width = pageWidth - qint64(mm.Left * 2.835) - qint64(mm.Right * 2.835);
        // Divides the width between the margins by the percentages in MainColumns, giving the
        // column widths that the texts are measured against.
        kvLine line(layout.MainColumns, width);
        // Nothing is drawn on the image. It only supplies the resolution for the font metrics, so
        // its size does not matter.
        QImage device(10, 10, QImage::Format_RGB32);
        const QFontMetricsF metrics(kvPrinterCommon::QtFont(layout.MainFont), &device);
        for (int column : c.amountColumns)
            EXPECT_LT(metrics.horizontalAdvance("(99,999,999.99)"), line.ColumnWidth.value(column) - 8) << c.file << " " << column;
        // Every column title stands on one line.
        const QFontMetricsF titleMetrics(kvPrinterCommon::QtFont(c.titlesInTableFont ? layout.TableFont : layout.MainFont),
                                         &device);
        // Each title is measured in the font it is printed in, as the flag of the case says. The
        // blank at the end of "Amount " counts towards its width.
        for (qsizetype column = 0; column < c.titles.size(); ++column)
            EXPECT_LT(titleMetrics.horizontalAdvance(c.titles.at(column)), line.ColumnWidth.value(column) - 8)
                << c.file << " " << c.titles.at(column).toStdString();
    }
}
