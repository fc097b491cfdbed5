/*
 * Reads a print layout from JSON, refuses one that could not give a usable page, and keeps its
 * fonts, column lists and formats for the report. ReadLayout starts the base class's reading,
 * which hands the parsed body to Event_Process. There three checks run in a fixed order: wrong
 * values, then missing keys, then values that do not fit the paper together. Each later check
 * relies on what the earlier ones have proved. The first problem found is shown in one message and
 * ends the processing before a printer is made, so the printer exists only for a body that passed
 * all three.
 */
#include "print/JSONPrint.h"

#include "core/FixedText.h"
#include "core/KVUtils.h"
#include "core/ShownText.h"
#include "core/NumberFormat.h"
#include "core/PlainFile.h"
#include "print/kvPrinter.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <array>
#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// The order decides which font is named first when several are missing or wrong.
constexpr std::array<const char*, 4> kFontObjects = {"HeaderFont", "FooterFont", "MainFont", "TableFont"};
// Size is the one number among these; the others are texts, Bold, Italic and Underline included.
// The loops over this list tell them apart by the name Size, so another numeric key would need its
// own branch there.
constexpr std::array<const char*, 6> kFontKeys = {"Font", "Size", "Color", "Bold", "Italic", "Underline"};

// The member when it has the layout's JSON type (any number for a number); values of
// another type are refused before the layout is read.
const Json* Child(const Json& node, const char* key, Json::value_t type)
{
    if (!node.is_object())
        return nullptr;
    auto it = node.find(key);
    if (it == node.end())
        return nullptr;
    // The parser stores 12 as an integer and 12.5 as a float, so number_float stands here for any
    // number; comparing the types directly would refuse "Size": 12. The pointer returned points
    // into the parsed document and is valid only as long as that is.
    const bool matches = type == Json::value_t::number_float ? it->is_number() : it->type() == type;
    return matches ? &*it : nullptr;
}

const Json* Text(const Json& node, const char* key)
{
    return Child(node, key, Json::value_t::string);
}

const Json* Number(const Json& node, const char* key)
{
    return Child(node, key, Json::value_t::number_float);
}

QString TextOf(const Json& node)
{
    return QString::fromStdString(node.get<std::string>());
}

// A number's value as a double, so that a range test never meets a wrapped integer.
double ValueOf(const Json& node)
{
    // The unsigned test must come first, because is_number_integer is also true for unsigned
    // values. Read as signed, 18446744073709551615 would become -1. The last get would throw for a
    // node that is no number, so callers test the type before.
    if (node.is_number_unsigned())
        return double(node.get<std::uint64_t>());
    if (node.is_number_integer())
        return double(node.get<std::int64_t>());
    return node.get<double>();
}

bool InRange(const Json& node, double lowest, double highest)
{
    const double value = ValueOf(node);
    return std::isfinite(value) && value >= lowest && value <= highest;
}

// Only for a number whose range was tested: its whole part.
qint64 IntegerOf(const Json& node)
{
    // Converting a double that qint64 cannot hold is undefined in C++, which is why the range test
    // has to come before this.
    return qint64(ValueOf(node));
}

// A column list of whole percentages from 0 to 100, separated by commas; empty is no list.
bool PercentagesInRange(const QString& columns)
{
    if (columns.isEmpty())
        return true;
    // Each piece is judged alone and the sum is not looked at: "60,60" passes here, and whether
    // every column gets a width is left to the report that uses the list.
    for (const QString& piece : columns.split(QLatin1Char(','))) {
        const std::optional<double> value = JSONIn::NumberText(piece);
        if (!value || *value < 0 || *value > 100)
            return false;
    }
    return true;
}

// A currency format that shows the digits of an amount of either sign.
bool CurrencyFormatUsable(const QString& format)
{
    if (format.trimmed().isEmpty())
        return false;
    // 1,234.56 either way round.
    const auto showsDigits = [&format](qint64 raw) {
        // The raw value counts ten-thousandths, so 12345600 is 1,234.56. Its '1' is the first
        // digit and its '4' the last before the decimal point, so a format made only of fixed text
        // or blanks is refused. Both signs are tried because a format can treat negative amounts
        // separately.
        const QString shown = NumberFormat::Format(Currency::FromRaw(raw), format);
        return shown.contains(QLatin1Char('1')) && shown.contains(QLatin1Char('4'));
    };
    return showsDigits(12345600) && showsDigits(-12345600);
}

// The room one printed row of a font takes, in points, with the cell's insets and some to spare.
double RowPoints(double size)
{
    // A size of 13 gives 16.25, rounded up to 17, and with the 4 added a row of 21 points.
    return std::ceil(size * 1.25) + 4;
}

constexpr double kPointsPerMM = 2.835;
constexpr double kLargestFontSize = 200;
// Left and right margins leave at least this much of the paper's width.
constexpr double kLeastWidthMM = 10;

bool IsTrue(const Json& node)
{
    // Any text other than "True" counts as false, whatever it says. A JSON boolean never gets
    // here, since WrongValue refuses a value that is not a text.
    return TextOf(node).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

// Dereferences every key without a test, so it may only be called once WrongValue and MissingKey
// have both found nothing.
kvFont FontOf(const Json& node)
{
    kvFont font;
    font.TextFont = FixedText(TextOf(*Text(node, "Font")), 100);
    font.TextSize = IntegerOf(*Number(node, "Size"));
    font.TextColor = JSONPrint::GetColor(TextOf(*Text(node, "Color")));
    font.Bold = IsTrue(*Text(node, "Bold"));
    font.Italic = IsTrue(*Text(node, "Italic"));
    font.Underline = IsTrue(*Text(node, "Underline"));
    return font;
}

// The colour is held as 0xRRGGBB without an alpha part; GetColor's fromRgb ignores alpha and makes
// every colour opaque.
struct NamedColor
{
    const char* name;
    QRgb rgb;
};

// Alphabetical, as the layouts name them.
constexpr NamedColor kColors[] = {
    {"colAluminium", 0x999999}, {"colAqua", 0x0080FF}, {"colAsparagus", 0x808000},
    {"colBanana", 0xFFFF66}, {"colBlack", 0x000000}, {"colBlueberry", 0x0000FF},
    {"colBubbleGum", 0xFF66FF}, {"colCantaloupe", 0xFFCC66}, {"colCarnation", 0xFF6FCF},
    {"colCayenne", 0x800000}, {"colClover", 0x008000}, {"colEggplant", 0x400080},
    {"colFern", 0x408000}, {"colFlora", 0x66FF66}, {"colGrape", 0x8000FF},
    {"colHoneydew", 0xCCFF66}, {"colIce", 0x66FFFF}, {"colIron", 0x4C4C4C},
    {"colLavender", 0xCC66FF}, {"colLead", 0x191919}, {"colLemon", 0xFFFF00},
    {"colLicorice", 0x000000}, {"colLime", 0x80FF00}, {"colMagenta", 0xFF00FF},
    {"colMagnesium", 0xB3B3B3}, {"colMaraschino", 0xFF0000}, {"colMaroon", 0x800040},
    {"colMercury", 0xE6E6E6}, {"colMidnight", 0x000080}, {"colMocha", 0x804000},
    {"colMoss", 0x008040}, {"colNickel", 0x808080}, {"colOcean", 0x004080},
    {"colOrchid", 0x6666FF}, {"colPlum", 0x800080}, {"colSalmon", 0xFF6666},
    {"colSeaFoam", 0x00FF80}, {"colSilver", 0xCCCCCC}, {"colSky", 0x66CCFF},
    {"colSprindrift", 0x66FFCC}, {"colSpring", 0x00FF00}, {"colSteel", 0x666666},
    {"colStrawberry", 0xFF0080}, {"colTangerine", 0xFF8000}, {"colTeal", 0x008080},
    {"colTin", 0x7F7F7F}, {"colTungsten", 0x333333}, {"colTurquoise", 0x00FFFF},
    {"colWhite", 0xFFFFFF},
};

} // namespace

JSONPrint::JSONPrint() = default;
JSONPrint::~JSONPrint() = default;

QColor JSONPrint::GetColor(const QString& name)
{
    for (const NamedColor& color : kColors) {
        if (name.compare(QLatin1String(color.name), Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(color.rgb);
    }
    return QColor(0, 0, 0);
}

std::shared_ptr<kvPrinter> JSONPrint::ReadLayout(const QString& path)
{
    const QFileInfo info(path);
    // Set before the reading starts, because Event_Process puts this name in its messages.
    mShownName = info.fileName();
    // What stands in a layout's place is named by the reading, which never opens it.
    const PlainFile::Kind kind = PlainFile::KindAt(path);
    // A plain file that cannot be read gets the same message as one that is absent.
    if (kind == PlainFile::Kind::Absent || (kind == PlainFile::Kind::Plain && !info.isReadable())) {
        KVUtils::MsgBox(mShownName + QStringLiteral(" does not exist."));
        return nullptr;
    }
    // Event_Process runs within this call and sets mPrinter only when the layout passed its
    // checks.
    InFile(path);
    return mPrinter;
}

// Stops at the first gap, going font by font and key by key: a HeaderFont without a size gives
// "HeaderFont.Size". A value of the wrong type would count as missing too, so WrongValue runs
// first and names it properly.
QString JSONPrint::MissingKey(const Json* body)
{
    if (!body || !body->is_object())
        return QStringLiteral("Body");
    for (const char* fontName : kFontObjects) {
        const Json* font = Child(*body, fontName, Json::value_t::object);
        if (!font)
            return QLatin1String(fontName);
        for (const char* key : kFontKeys) {
            const bool present = QLatin1String(key) == QLatin1String("Size") ? Number(*font, key) != nullptr
                                                                              : Text(*font, key) != nullptr;
            if (!present)
                return QStringLiteral("%1.%2").arg(QLatin1String(fontName), QLatin1String(key));
        }
    }
    return QString();
}

QSizeF JSONPrint::PaperMM(bool landscape)
{
    // The run's paper once a print has chosen one, A4 before.
    const QPageSize size = kvPrinterCommon::mPrinterSetup ? kvPrinterCommon::mPrinterSetup->pageLayout().pageSize()
                                                          : QPageSize(QPageSize::A4);
    // The page size carries no orientation, so landscape is made by swapping the sides: A4 is 210
    // x 297 mm upright and 297 x 210 mm across.
    const QSizeF portrait = size.size(QPageSize::Millimeter);
    return landscape ? portrait.transposed() : portrait;
}

// Looks members up with find instead of Child, because Child gives null both for an absent key and
// for one of the wrong type. Here an absent key is passed over and left to MissingKey or a
// default, while a wrong type is reported.
QString JSONPrint::WrongValue(const Json* body) const
{
    // No body at all is not a wrong value; MissingKey reports it as "Body".
    if (!body || !body->is_object())
        return QString();
    const Json& b = *body;
    const QString file = InFile();
    const auto wrong = [&file](const QString& key, const Json& value, const QString& what) {
        return JSONIn::WrongValueMessage(file, key, value, what);
    };
    const QString text = QStringLiteral("a text");
    const QString group = QStringLiteral("a group of values");
    // Present with a value of another type than the layout's, or out of its range: never read
    // as absent or cut to a whole number.
    const auto wholeIn = [](const Json& v, double lowest, double highest) {
        // The type is tested first because ValueOf throws for anything but a number. 12 and 12.0
        // pass, 12.5 does not.
        return v.is_number() && InRange(v, lowest, highest) && ValueOf(v) == std::floor(ValueOf(v));
    };

    QString orientation;
    const auto doc = b.find("DocInfo");
    if (doc != b.end() && !doc->is_object())
        return wrong(QStringLiteral("DocInfo"), *doc, group);
    if (doc != b.end()) {
        if (const auto it = doc->find("Orientation"); it != doc->end()) {
            if (!it->is_string())
                return wrong(QStringLiteral("DocInfo.Orientation"), *it, text);
            orientation = TextOf(*it);
        }
        // The orientation has to be known before the margins, since it decides their limits. On A4
        // across, Left and Right may go to 297 and Top and Bottom to 210. The limit is rounded
        // down, so a paper 215.9 mm wide allows 215.
        const QSizeF paper = PaperMM(orientation.compare(QStringLiteral("L"), Qt::CaseInsensitive) == 0);
        for (const char* key : {"Top", "Bottom", "Left", "Right"}) {
            const bool across = QLatin1String(key) == QLatin1String("Left") || QLatin1String(key) == QLatin1String("Right");
            const double extent = std::floor(across ? paper.width() : paper.height());
            if (const auto it = doc->find(key); it != doc->end() && !wholeIn(*it, 0, extent))
                return wrong(QStringLiteral("DocInfo.") + QLatin1String(key), *it,
                             QStringLiteral("a whole number of millimetres from 0 to %1").arg(extent));
        }
    }

    for (const char* fontName : kFontObjects) {
        const auto font = b.find(fontName);
        if (font == b.end())
            continue;
        if (!font->is_object())
            return wrong(QLatin1String(fontName), *font, group);
        for (const char* key : kFontKeys) {
            const auto it = font->find(key);
            if (it == font->end())
                continue;
            const QString name = QStringLiteral("%1.%2").arg(QLatin1String(fontName), QLatin1String(key));
            if (QLatin1String(key) == QLatin1String("Size")) {
                if (!wholeIn(*it, 1, kLargestFontSize))
                    return wrong(name, *it, QStringLiteral("a whole number of points from 1 to %1").arg(kLargestFontSize));
            } else if (!it->is_string()) {
                return wrong(name, *it, text);
            }
        }
    }

    for (const char* key : {"HeaderColumns", "FooterColumns", "MainColumns"}) {
        // The type test stands before TextOf, which would throw for a value that is not a text.
        if (const auto it = b.find(key); it != b.end() && (!it->is_string() || !PercentagesInRange(TextOf(*it))))
            return wrong(QLatin1String(key), *it, QStringLiteral("a list of percentages from 0 to 100, separated by commas"));
    }
    for (const char* key : {"DateFormat", "IntegerFormat", "NumberFormat"}) {
        if (const auto it = b.find(key); it != b.end() && !it->is_string())
            return wrong(QLatin1String(key), *it, text);
    }
    if (const auto it = b.find("CurrencyFormat"); it != b.end() && (!it->is_string() || !CurrencyFormatUsable(TextOf(*it))))
        return wrong(QStringLiteral("CurrencyFormat"), *it, QStringLiteral("a format that shows the digits of an amount"));
    return QString();
}

// Needs a body that WrongValue and MissingKey have accepted, as it reads the four font sizes
// without testing for them.
QString JSONPrint::OutOfRange(const Json& b) const
{
    // Each value is in its range by now; what is left is a missing currency format and how
    // the margins and sizes fit the paper together.
    if (!Text(b, "CurrencyFormat"))
        return QStringLiteral("CurrencyFormat must be a format that shows the digits of an amount.");
    const Json* doc = Child(b, "DocInfo", Json::value_t::object);
    if (!doc)
        return QString();
    const Json* orientation = Text(*doc, "Orientation");
    const QSizeF paper = PaperMM(orientation && TextOf(*orientation).compare(QStringLiteral("L"), Qt::CaseInsensitive) == 0);
    double margin[4] = {0, 0, 0, 0};
    const char* keys[4] = {"Top", "Bottom", "Left", "Right"};
    for (int i = 0; i < 4; ++i) {
        // An absent margin counts as 0, the value the member of that name starts with.
        if (const Json* v = Number(*doc, keys[i]))
            margin[i] = double(IntegerOf(*v));
    }
    // On A4 upright, 100 left and 101 right leave 9 mm and are refused; 100 and 100 leave 10 and
    // pass.
    if (paper.width() - margin[2] - margin[3] < kLeastWidthMM)
        return QStringLiteral("DocInfo.Right leaves less than %1 mm of the paper's width between the margins.")
            .arg(kLeastWidthMM);
    // The title rows, the footer row, the column titles and one line of the body.
    const auto sizeOf = [&b](const char* font) {
        return ValueOf(*Number(*Child(b, font, Json::value_t::object), "Size"));
    };
    // With sizes 16 for the header, 8 for the footer and 10 for both table and body, this is 2 *
    // 24 + 6 + 14 + 14 + 17 + 17 = 116 points. A4 upright with 10 mm above and below has 277 *
    // 2.835, about 785 points, and passes easily.
    const double needed = 2 * RowPoints(sizeOf("HeaderFont")) + 6 + RowPoints(sizeOf("FooterFont")) + 14
                          + RowPoints(sizeOf("TableFont")) + RowPoints(sizeOf("MainFont"));
    if ((paper.height() - margin[0] - margin[1]) * kPointsPerMM < needed)
        return QStringLiteral("DocInfo.Bottom leaves no room for a line of the body between the top and bottom margins.");
    return QString();
}

void JSONPrint::Event_Process(const Json* body)
{
    // The shown name is set only by ReadLayout; a reading started another way falls back to the
    // name of the base class's file.
    const QString name = ShownText::Name(mShownName.isEmpty() ? QFileInfo(InFile()).fileName() : mShownName);
    // A value of the wrong type or range prints nothing: no margin of 0 mm, no size cut down.
    const QString wrongValue = WrongValue(body);
    if (!wrongValue.isEmpty()) {
        KVUtils::MsgBox(wrongValue);
        return;
    }
    // Every report needs all four fonts: a layout without one prints nothing.
    const QString missing = MissingKey(body);
    if (!missing.isEmpty()) {
        KVUtils::MsgBox(QStringLiteral("The print layout %1 is incomplete: %2 is missing.").arg(name, missing));
        return;
    }
    // The body may be dereferenced only from here on, since MissingKey has just ruled out a null
    // one.
    const Json& b = *body;
    // A number the page cannot hold would print empty or blank pages, or none at all.
    const QString outOfRange = OutOfRange(b);
    if (!outOfRange.isEmpty()) {
        KVUtils::MsgBox(QStringLiteral("The print layout %1 cannot be used: %2").arg(name, outOfRange));
        return;
    }

    // Keys that are absent leave their members as they were: margins start at 0 and the
    // orientation empty.
    if (const Json* doc = Child(b, "DocInfo", Json::value_t::object)) {
        if (const Json* v = Number(*doc, "Top"))
            Top = IntegerOf(*v);
        if (const Json* v = Number(*doc, "Bottom"))
            Bottom = IntegerOf(*v);
        if (const Json* v = Number(*doc, "Left"))
            Left = IntegerOf(*v);
        if (const Json* v = Number(*doc, "Right"))
            Right = IntegerOf(*v);
        if (const Json* v = Text(*doc, "Orientation"))
            Orient = TextOf(*v);
    }
    // Made after the last check and after the margins are known, because they are passed to its
    // constructor, in the order top, bottom, left, right.
    mPrinter = std::make_shared<kvPrinter>(Top, Bottom, Left, Right);
    mPrinter->PageOrientation = Orient;

    if (const Json* v = Text(b, "HeaderColumns"))
        HeaderColumns = TextOf(*v);
    if (const Json* v = Text(b, "FooterColumns"))
        FooterColumns = TextOf(*v);
    if (const Json* v = Text(b, "MainColumns"))
        MainColumns = TextOf(*v);

    HeaderFont = FontOf(*Child(b, "HeaderFont", Json::value_t::object));
    FooterFont = FontOf(*Child(b, "FooterFont", Json::value_t::object));
    MainFont = FontOf(*Child(b, "MainFont", Json::value_t::object));
    TableFont = FontOf(*Child(b, "TableFont", Json::value_t::object));

    // The date, integer and number formats may be absent and then stay empty. The currency format
    // is certain to be there, since OutOfRange refuses a layout without one.
    if (const Json* v = Text(b, "DateFormat"))
        DateFormat = TextOf(*v);
    if (const Json* v = Text(b, "IntegerFormat"))
        IntegerFormat = TextOf(*v);
    if (const Json* v = Text(b, "NumberFormat"))
        NumberFormat = TextOf(*v);
    if (const Json* v = Text(b, "CurrencyFormat"))
        CurrencyFormat = TextOf(*v);
}
