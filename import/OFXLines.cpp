/*
 * Rebuilds full records from compactly stored lines. A line holds only the start of its texts and
 * their lengths, so Bytes finds a text by adding up the lengths before it, and TextOf decodes it.
 * Transaction gives the line as read, while FinTran gives the shorter record with one joined
 * payee. Nothing built is kept, so each call decodes the texts again.
 */
#include "import/OFXLines.h"

#include "core/FixedText.h"

namespace {

constexpr int kPayeeWidth = 120;

// Kinds shared by every record rather than made for each.
const QString& Kind(bool card)
{
    static const QString bank = QStringLiteral("B");
    static const QString creditCard = QStringLiteral("C");
    return card ? creditCard : bank;
}

} // namespace

QByteArrayView OFXLines::Bytes(const Line& line, Text text) const
{
    qint64 at = line.at;
    // The texts must lie in the order of the enum without gaps: with a FITID of 5 bytes and a
    // TRNTYPE of 6, REFNUM begins at line.at + 11.
    for (int t = FITID; t < text; ++t)
        at += Length(line, Text(t));
    return QByteArrayView(texts.data(), qsizetype(texts.size())).sliced(at, Length(line, text));
}

QString OFXLines::JoinedPayee(const Line& line) const
{
    // Most payees are one part, or parts of plain text: joined as bytes and made text once.
    QByteArrayView parts[3];
    int count = 0;
    qsizetype size = 0;
    bool plain = true;
    for (Text part : {NAME, PAYEE, MEMO}) {
        const QByteArrayView bytes = Bytes(line, part).trimmed();
        if (bytes.isEmpty())
            continue;
        // A part that may begin or end with a blank outside ASCII is trimmed as text.
        plain = plain && static_cast<unsigned char>(bytes.front()) < 0x80 && static_cast<unsigned char>(bytes.back()) < 0x80;
        parts[count++] = bytes;
        size += bytes.size();
    }
    // Trimming bytes misses blanks such as the no-break space. Trimming as text removes them and
    // may leave a part empty, hence the second check.
    if (!plain) {
        QString joined;
        for (Text part : {NAME, PAYEE, MEMO}) {
            const QString text = TextOf(line, part).trimmed();
            if (text.isEmpty())
                continue;
            if (!joined.isEmpty())
                joined.append(u' ');
            joined.append(text);
        }
        return FixedText(joined, kPayeeWidth);
    }
    if (count == 0)
        return QString();
    if (count == 1)
        return FixedText(QString::fromUtf8(parts[0]), kPayeeWidth);
    QByteArray joined;
    // Room for the parts and the blanks between them: "ACME" and "Inv 7" take 9 + 1 bytes.
    joined.reserve(size + count - 1);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            joined.append(' ');
        joined.append(parts[i]);
    }
    // The width is applied after joining, so a long name leaves less room for the memo.
    return FixedText(QString::fromUtf8(joined), kPayeeWidth);
}

OFXModule::TTransaction OFXLines::Transaction(qsizetype i) const
{
    const Line& line = lines[size_t(i)];
    OFXModule::TTransaction t;
    t.STMTNO = line.statement;
    t.BankOrCredit = Kind(line.card);
    t.ACCTID = Account(line);
    t.FITID = TextOf(line, FITID);
    t.TRNTYPE = TextOf(line, TRNTYPE);
    t.DTPOSTED = line.date;
    t.TRNAMT = line.amount;
    t.REFNUM = TextOf(line, REFNUM);
    t.SIC = TextOf(line, SIC);
    t.PAYEEID = TextOf(line, PAYEEID);
    t.NAME = TextOf(line, NAME);
    t.PAYEE = TextOf(line, PAYEE);
    t.EXTDNAME = TextOf(line, EXTDNAME);
    t.BANKACCTTO = TextOf(line, BANKACCTTO);
    t.CCACCTTO = TextOf(line, CCACCTTO);
    t.MEMO = TextOf(line, MEMO);
    t.CURR = TextOf(line, CURR);
    t.ORIGCURR = TextOf(line, ORIGCURR);
    return t;
}

OFXModule::TFinTran OFXLines::FinTran(qsizetype i) const
{
    const Line& line = lines[size_t(i)];
    OFXModule::TFinTran f;
    f.BankOrCredit = Kind(line.card);
    f.ACCTID = Account(line);
    // A length of zero means the file gave no FITID; Transaction leaves the field empty in that
    // case.
    f.FITID = TextOf(line, line.fitidLength > 0 ? FITID : MadeKey);
    f.TRNTYPE = TextOf(line, TRNTYPE);
    f.DTPOSTED = line.date;
    f.REFNUM = TextOf(line, REFNUM);
    f.PAYEE = JoinedPayee(line);
    f.TRNAMT = line.amount;
    return f;
}
