/*
 * Unpacks three members of a workbook with the unzip program and turns their XML into cells,
 * styles and sheet settings that tests can query. Open reads the shared strings first, then the
 * styles, then the first sheet, because cells may hold indexes into the string list. A cell keeps
 * only a style index, which StyleOf later resolves against the list that ReadStyles built. The
 * queries count rows and columns from 0, and asking for a cell that isn't stored gives a default
 * value, not an error.
 */
#include "support/XlsxReader.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace {

// Runs unzip -p, which writes the member's bytes to standard output, and waits up to 30 seconds. A
// timeout or a non-zero exit code sets the error and gives an empty array, so callers test the
// bytes for emptiness.
QByteArray Member(const QString& path, const QString& member, QString& error)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
        error = QStringLiteral("unzip -p %1 %2 failed: %3").arg(path, member, QString::fromUtf8(unzip.readAllStandardError()));
        return {};
    }
    return unzip.readAllStandardOutput();
}

// Drops the leading alpha pair of an eight-digit colour: "ff00b050" becomes "00B050". A colour
// given without an rgb attribute, such as a theme colour, comes out empty.
QString Rgb(const QXmlStreamAttributes& a)
{
    const QString argb = a.value(QStringLiteral("rgb")).toString();
    return argb.size() == 8 ? argb.mid(2).toUpper() : argb.toUpper();
}

// "AB12" -> column 27, row 11 (both from 0).
bool ParseRef(const QString& ref, int& column, int& row)
{
    int i = 0;
    column = 0;
    // Letters are digits of base 26 that run from A = 1 to Z = 26: for "AB" the column goes 1,
    // then 1 * 26 + 2 = 28, and the decrement below makes it 27.
    while (i < ref.size() && ref[i].isLetter()) {
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    --column;
    // With no letters the column ends at -1, and with no digits ok is false, so both "12" and "AB"
    // are refused.
    return ok && column >= 0 && row >= 0;
}

void CopyAttributes(const QXmlStreamAttributes& attributes, QMap<QString, QString>& into)
{
    for (const QXmlStreamAttribute& a : attributes)
        into[a.name().toString()] = a.value().toString();
}

} // namespace

QString XlsxReader::ColumnName(int column)
{
    QString name;
    // There is no digit for zero, so 1 comes off before each division: column 27 starts as c = 28,
    // where 27 % 26 = 1 gives B, then c = 27 / 26 = 1 gives A, hence "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar('A' + (c - 1) % 26));
    return name;
}

bool XlsxReader::Open(const QString& path)
{
    QStringList shared;
    const QByteArray strings = Member(path, QStringLiteral("xl/sharedStrings.xml"), m_error);
    if (!strings.isEmpty()) {
        QXmlStreamReader xml(strings);
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inSi) {
                // A string with mixed formatting is split into runs, each with a t element of its
                // own; joining them gives the whole text.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                // Even an empty string takes its place in the list, so that positions match the
                // indexes the cells hold.
                shared.append(current);
                inSi = false;
            }
        }
    }
    // A workbook can do without shared strings, so a failure to get that member is not reported.
    m_error.clear();
    const QByteArray styles = Member(path, QStringLiteral("xl/styles.xml"), m_error);
    if (styles.isEmpty() || !ReadStyles(styles))
        return false;
    const QByteArray sheet = Member(path, QStringLiteral("xl/worksheets/sheet1.xml"), m_error);
    return !sheet.isEmpty() && ReadSheet(sheet, shared);
}

// Relies on the order of a stylesheet: number formats, fonts and fills come before cellXfs, so
// each xf can be resolved as soon as it is met. One style is added per xf in cellXfs, in document
// order, which is the order a cell's s attribute counts in.
bool XlsxReader::ReadStyles(const QByteArray& data)
{
    QMap<int, QString> formats;
    struct Font { bool bold = false; QString color; };
    QVector<Font> fonts;
    QVector<QString> fills;
    QXmlStreamReader xml(data);
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            // Once a section is left, its rules no longer apply, so a font or fill inside the
            // differential formats further down is not added to these lists.
            if (xml.isEndElement() && (xml.name() == QLatin1String("fonts") || xml.name() == QLatin1String("fills")
                                       || xml.name() == QLatin1String("cellXfs")))
                section.clear();
            continue;
        }
        const QString name = xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("numFmt")) {
            formats[a.value(QStringLiteral("numFmtId")).toInt()] = a.value(QStringLiteral("formatCode")).toString();
        } else if (name == QLatin1String("fonts") || name == QLatin1String("fills") || name == QLatin1String("cellXfs")
                   || name == QLatin1String("cellStyleXfs")) {
            // With cellStyleXfs as the section, its xf elements are not taken for those of
            // cellXfs, the list that cells refer to.
            section = name;
        } else if (section == QLatin1String("fonts") && name == QLatin1String("font")) {
            fonts.append(Font());
        } else if (section == QLatin1String("fonts") && name == QLatin1String("b")) {
            fonts.last().bold = true;
        } else if (section == QLatin1String("fonts") && name == QLatin1String("color")) {
            fonts.last().color = Rgb(a);
        } else if (section == QLatin1String("fills") && name == QLatin1String("fill")) {
            fills.append(QString());
        } else if (section == QLatin1String("fills") && name == QLatin1String("fgColor")) {
            fills.last() = Rgb(a);
        } else if (section == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
            Style s;
            const int font = a.value(QStringLiteral("fontId")).toInt();
            const int fill = a.value(QStringLiteral("fillId")).toInt();
            if (font < fonts.size()) {
                s.bold = fonts[font].bold;
                s.fontColor = fonts[font].color;
            }
            if (fill < fills.size())
                s.fill = fills[fill];
            // The map holds only formats the file declares; the id of a built-in format gives an
            // empty code.
            s.numberFormat = formats.value(a.value(QStringLiteral("numFmtId")).toInt());
            m_styles.append(s);
        } else if (section == QLatin1String("cellXfs") && name == QLatin1String("alignment")) {
            m_styles.last().horizontal = a.value(QStringLiteral("horizontal")).toString();
            m_styles.last().vertical = a.value(QStringLiteral("vertical")).toString();
            m_styles.last().wrap = a.value(QStringLiteral("wrapText")) == QLatin1String("1");
        }
    }
    if (xml.hasError())
        m_error = xml.errorString();
    return !xml.hasError();
}

// Gathers a cell between its start and end tags and stores it at the end tag, so a cell without a
// value still gets an entry that carries its style. A bad reference stops the reading at once.
bool XlsxReader::ReadSheet(const QByteArray& data, const QStringList& shared)
{
    QXmlStreamReader xml(data);
    int column = -1;
    int row = -1;
    Cell cell;
    bool inCell = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("c") && inCell) {
            m_cells.insert(Key(column, row), cell);
            inCell = false;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QString name = xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("c")) {
            if (!ParseRef(a.value(QStringLiteral("r")).toString(), column, row)) {
                m_error = QStringLiteral("bad cell reference");
                return false;
            }
            cell = Cell();
            cell.style = a.value(QStringLiteral("s")).toInt();
            cell.isText = a.value(QStringLiteral("t")) == QLatin1String("s")
                          || a.value(QStringLiteral("t")) == QLatin1String("str")
                          || a.value(QStringLiteral("t")) == QLatin1String("inlineStr");
            inCell = true;
            // Marks that the v to come is an index into the shared strings and not the value
            // itself. XML 1.0 text can't contain this control character, so no real value looks
            // like the marker.
            if (a.value(QStringLiteral("t")) == QLatin1String("s"))
                cell.value = QStringLiteral("\x01shared");
        } else if (name == QLatin1String("v") && inCell) {
            const QString v = xml.readElementText();
            if (cell.value == QLatin1String("\x01shared"))
                cell.value = shared.value(v.toInt());
            else
                cell.value = v;
        } else if (name == QLatin1String("t") && inCell) {
            cell.value = xml.readElementText();
        } else if (name == QLatin1String("f") && inCell) {
            cell.hasFormula = true;
        } else if (name == QLatin1String("col")) {
            // One col element covers a run of columns counted from 1: min 2 and max 4 set the
            // widths of columns 1, 2 and 3.
            const int first = a.value(QStringLiteral("min")).toInt() - 1;
            const int last = a.value(QStringLiteral("max")).toInt() - 1;
            for (int c = first; c <= last; ++c)
                widths[c] = a.value(QStringLiteral("width")).toDouble();
        } else if (name == QLatin1String("mergeCell")) {
            merges.append(a.value(QStringLiteral("ref")).toString());
        } else if (name == QLatin1String("sheetView")) {
            CopyAttributes(a, sheetView);
        } else if (name == QLatin1String("pageSetup")) {
            CopyAttributes(a, pageSetup);
        } else if (name == QLatin1String("printOptions")) {
            CopyAttributes(a, printOptions);
        } else if (name == QLatin1String("pageMargins")) {
            CopyAttributes(a, pageMargins);
        } else if (name == QLatin1String("pageSetUpPr")) {
            fitToPage = a.value(QStringLiteral("fitToPage")) == QLatin1String("1");
        }
    }
    if (xml.hasError())
        m_error = xml.errorString();
    return !xml.hasError();
}

QString XlsxReader::Text(int column, int row) const
{
    return m_cells.value(Key(column, row)).value;
}

bool XlsxReader::IsText(int column, int row) const
{
    return m_cells.value(Key(column, row)).isText;
}

double XlsxReader::Number(int column, int row) const
{
    return m_cells.value(Key(column, row)).value.toDouble();
}

QDate XlsxReader::Date(int column, int row) const
{
    if (!Has(column, row) || IsText(column, row))
        return {};
    // Serial day numbers count from this date: 45292 is 1 January 2024. The cast drops the
    // fraction, which is the time of day.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(Number(column, row)));
}

XlsxReader::Style XlsxReader::StyleOf(int column, int row) const
{
    const int s = m_cells.value(Key(column, row)).style;
    // A cell that isn't stored has index 0 and so gets the workbook's first style; an index
    // outside the list gives a plain one.
    return s >= 0 && s < m_styles.size() ? m_styles[s] : Style();
}

QStringList XlsxReader::Row(int row, int count) const
{
    QStringList cells;
    for (int c = 0; c < count; ++c) {
        // A cell that holds only a style stays "", so it can't be confused with a stored zero,
        // which reads "0.00".
        if (!Has(c, row))
            cells.append(QString());
        else if (IsText(c, row) || Text(c, row).isEmpty())
            cells.append(Text(c, row));
        else
            cells.append(QString::number(Number(c, row), 'f', 2));
    }
    return cells;
}

int XlsxReader::LastRow() const
{
    // The row fills the bits above the key's lowest 16, so the map is sorted by row first and its
    // last key lies in the last row. Cells with only a style count too.
    return m_cells.isEmpty() ? -1 : static_cast<int>(m_cells.lastKey() >> 16);
}

bool XlsxReader::AnyFormula() const
{
    for (const Cell& c : m_cells) {
        if (c.hasFormula)
            return true;
    }
    return false;
}
