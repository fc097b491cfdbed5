/*
 * Builds QIF and OFX bank statements of a wanted size or number of lines, and cuts, rewrites or
 * extends files on disk. The texts are computed from a running index, so the same arguments give
 * the same bytes. Both OFX builders go through OFXWhile and differ in the test that ends it.
 */
#include "support/LongStatement.h"

#include <QFile>

#include <unistd.h>

namespace LongStatement
{

QByteArray QIF(qsizetype bytes)
{
    QByteArray text = "!Type:Bank\n";
    // The loop may pass `bytes` by less than one record, which the spare 64 hold.
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i) {
        text += "D01/02/2024\nT-" + QByteArray::number(i % 500) + ".25\nPSHOP " + QByteArray::number(i % 700)
                + "\nMREF " + QByteArray::number(i) + "\n^\n";
    }
    return text;
}

QByteArray QIFOfPayees(int records)
{
    QByteArray text = "!Type:Bank\n";
    for (int i = 0; i < records; ++i) {
        // Payees never repeat here, unlike in QIF, which goes round 700 of them.
        text += "D01/02/2024\nT-" + QByteArray::number(i % 500) + ".25\nPPAYEE OF ITS OWN " + QByteArray::number(i)
                + "\nMREF " + QByteArray::number(i) + "\n^\n";
    }
    return text;
}

namespace
{

// The statement's lines one by one until `more` says enough, given the count and the text so far.
template <typename More>
QByteArray OFXWhile(bool identifiers, qsizetype reserve, More more)
{
    QByteArray text = "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<STMTRS>\n<CURDEF>GBP\n"
                      "<BANKACCTFROM>\n<BANKID>\n<ACCTID>BANK\n</BANKACCTFROM>\n<BANKTRANLIST>\n";
    text.reserve(reserve + 256);
    for (int i = 0; more(i, text); ++i) {
        const QByteArray fitid = identifiers ? "<FITID>L" + QByteArray::number(i) + "\n" : QByteArray();
        text += "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240201\n<TRNAMT>-" + QByteArray::number(identifiers ? i % 500 : i)
                + ".25\n" + fitid + "<NAME>SHOP " + QByteArray::number(identifiers ? i % 700 : i) + "\n</STMTTRN>\n";
    }
    return text + "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
}

} // namespace

QByteArray OFX(qsizetype bytes, bool identifiers)
{
    return OFXWhile(identifiers, bytes, [bytes](int, const QByteArray& text) { return text.size() < bytes; });
}

QByteArray OFXOfLines(int lines, bool identifiers)
{
    // Widened before multiplying, as 30 million lines would overflow an int.
    return OFXWhile(identifiers, qsizetype(lines) * 100, [lines](int i, const QByteArray&) { return i < lines; });
}

bool CutTo(const QString& path, qint64 size)
{
    // A size beyond the file's end lengthens it with zero bytes.
    return ::truncate(QFile::encodeName(path).constData(), off_t(size)) == 0;
}

bool WriteOver(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool Append(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // Append also keeps WriteOnly from emptying the file.
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(text) == text.size();
}

} // namespace LongStatement
