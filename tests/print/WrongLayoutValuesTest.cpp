// A print layout with a value of the wrong type or out of range prints nothing: one message
// names the file, the key and the value, and the layout's bytes stay as they were.
#include "PrintBook.h"

#include "print/PrintOutput.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

} // namespace

using WrongLayoutValues = PrintBook;

TEST_F(WrongLayoutValues, AreRefusedByNameAndNothingIsPrinted)
{
    // The pointer is a JSON pointer below the layout's Body, and the message is the complete text
    // expected for that value.
    struct Case { const char* pointer; Json value; QString message; };
    // The value is quoted in the message as JSON writes it, so the text "10" keeps its quotes and
    // the number 10 has none.
    const QString top = "PrintLedger.json: DocInfo.Top %1 is not a whole number of millimetres from 0 to 210.";
    const QString size = "PrintLedger.json: %1.Size %2 is not a whole number of points from 1 to 200.";
    // The cases cover wrong types, fractions and the first numbers outside each range, such as -1
    // and 211 for 0 to 210. A size of 1.999 must be refused, not cut to 1, and digits inside a
    // text do not count as a number.
    const Case cases[] = {
        {"/DocInfo/Top", "ten", top.arg("\"ten\"")},
        {"/DocInfo/Top", "NaN", top.arg("\"NaN\"")},
        {"/DocInfo/Top", "", top.arg("\"\"")},
        {"/DocInfo/Top", true, top.arg("true")},
        {"/DocInfo/Top", nullptr, top.arg("null")},
        {"/DocInfo/Top", Json::array(), top.arg("[]")},
        {"/DocInfo/Top", Json::object(), top.arg("{}")},
        {"/DocInfo/Top", 10.5, top.arg("10.5")},
        {"/DocInfo/Top", -1, top.arg("-1")},
        {"/DocInfo/Top", 211, top.arg("211")},
        {"/DocInfo/Left", "10", "PrintLedger.json: DocInfo.Left \"10\" is not a whole number of millimetres from 0 to 297."},
        {"/MainFont/Size", 1.999, size.arg("MainFont", "1.999")},
        {"/MainFont/Size", "9", size.arg("MainFont", "\"9\"")},
        {"/HeaderFont/Size", 0, size.arg("HeaderFont", "0")},
        {"/TableFont/Size", 201, size.arg("TableFont", "201")},
        {"/FooterFont/Size", "five", size.arg("FooterFont", "\"five\"")},
        {"/MainFont/Bold", true, "PrintLedger.json: MainFont.Bold true is not a text."},
        {"/MainFont/Color", 3, "PrintLedger.json: MainFont.Color 3 is not a text."},
        {"/DocInfo/Orientation", Json::array({"L"}), "PrintLedger.json: DocInfo.Orientation [\"L\"] is not a text."},
        {"/DocInfo", "10 mm", "PrintLedger.json: DocInfo \"10 mm\" is not a group of values."},
        {"/TableFont", 10, "PrintLedger.json: TableFont 10 is not a group of values."},
        {"/MainColumns", 100, "PrintLedger.json: MainColumns 100 is not a list of percentages from 0 to 100, separated by commas."},
        {"/MainColumns", "60%,40%", "PrintLedger.json: MainColumns \"60%,40%\" is not a list of percentages from 0 to 100, "
                                    "separated by commas."},
        {"/DateFormat", false, "PrintLedger.json: DateFormat false is not a text."},
        {"/CurrencyFormat", Json::array(), "PrintLedger.json: CurrencyFormat [] is not a format that shows the digits of an amount."},
    };
    const QByteArray seeded = ReadLayout("PrintLedger.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Each case starts from a fresh parse of the seeded bytes, so exactly one value is wrong
        // at a time.
        Json layout = Json::parse(seeded.toStdString());
        // The value at the pointer is replaced whatever it was before. For /DocInfo this swaps the
        // whole group for a text.
        layout["Body"][Json::json_pointer(c.pointer)] = c.value;
        // These exact bytes are kept to compare with the file after the refused print, so even a
        // rewrite with the same values would show.
        const QByteArray damaged = QByteArray::fromStdString(layout.dump(2));
        WriteLayout("PrintLedger.json", damaged);
        dialogs->messages.clear();
        dialogs->printersShown.clear();
        const QString pdf = NextPdf("refused.pdf");
        PrintOutput::PrintLedger("CASH", QDate(2024, 1, 1), QDate(2024, 1, 31));
        // The whole list is compared, so a second message for the same value fails as well.
        EXPECT_EQ(dialogs->messages, QStringList{c.message});
        // The refusal has to come before a printer is offered, not after the user has chosen one.
        EXPECT_TRUE(dialogs->printersShown.isEmpty());
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(ReadLayout("PrintLedger.json"), damaged);
        // Nothing left over in printAnswers may reach the next case's print.
        dialogs->printAnswers.clear();
    }

    // The seeded layout, and whole numbers written with a point, print as before.
    Json layout = Json::parse(seeded.toStdString());
    // These are written to the file as 10.0 and 9.0. What counts is that the value is whole, not
    // how it is spelled, so they pass where 10.5 and 1.999 were refused.
    layout["Body"]["DocInfo"]["Top"] = 10.0;
    layout["Body"]["MainFont"]["Size"] = 9.0;
    WriteLayout("PrintLedger.json", QByteArray::fromStdString(layout.dump(2)));
    dialogs->messages.clear();
    const QString pdf = NextPdf("printed.pdf");
    PrintOutput::PrintLedger("CASH", QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("|").toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
}
