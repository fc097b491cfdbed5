#include "import/TQIFIn.h"

#include "core/FixedText.h"
#include "core/kvExtendsDate.h"
#include "import/LargeLists.h"
#include "import/LineKeys.h"
#include "import/StatementText.h"

#include <QFile>
#include <array>

namespace {

constexpr int kPayeeWidth = 120;
constexpr int kMemoWidth = 60;

// The next line of a text from `pos`, without its line end (CR, LF or CRLF); `pos` moves past it.
QStringView NextLine(QStringView text, qsizetype& pos)
{
    const qsizetype start = pos;
    const qsizetype n = text.size();
    qsizetype i = start;
    while (i < n && text[i] != u'\r' && text[i] != u'\n')
        ++i;
    pos = i + 1;
    if (i < n && text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
        ++pos;
    return text.sliced(start, i - start);
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsDateSeparator(QChar c)
{
    return c == u'/' || c == u'-' || c == u'.' || c == u'\'';
}

} // namespace

void TQIFIn::Reset()
{
    FinancialTrans.clear();
    FileType.clear();
    mError.clear();
    mErrorLine = 0;
}

void TQIFIn::Fail(QString reason)
{
    Reset();
    mError = reason;
}

void TQIFIn::FileName(const QString& path)
{
    mFileName = path;
    Reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("the file cannot be opened"));
        return;
    }
    // A mapped file is read where it lies, without a copy.
    const qint64 size = file.size();
    if (uchar* mapped = size > 0 ? file.map(0, size) : nullptr) {
        ReadText(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size));
        return;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Fail(QStringLiteral("the file cannot be read"));
        return;
    }
    file.close();
    ReadText(std::move(bytes));
}

void TQIFIn::ReadText(QByteArray bytes)
{
    Reset();
    // QIF declares no charset: UTF-8 when the bytes are valid UTF-8, otherwise code page 1252.
    const bool marked = StatementText::TakeByteOrderMark(bytes);
    const auto codec = marked ? StatementText::Codec::Utf8 : StatementText::Guess(bytes);
    const QString text = StatementText::Decode(bytes, codec);
    bytes = QByteArray();
    if (!text.isEmpty())
        DoIt(text);
}

void TQIFIn::AcctID(const QString& id)
{
    mAcctID = id;
    for (TFinTran& t : FinancialTrans)
        t.ACCTID = id;
}

QDate TQIFIn::ReadDate(QStringView value)
{
    // Day and month of one or two digits, the year of four or two, each part ended by
    // a separator but the last, which ends the text. A part may be padded with blanks
    // before its digits ("8/ 1/97").
    const QStringView text = value.trimmed();
    int parts[3] = {0, 0, 0};
    qsizetype i = 0;
    for (int p = 0; p < 3; ++p) {
        while (i < text.size() && text[i] == u' ')
            ++i;
        const qsizetype start = i;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            if (i - start < 4)
                parts[p] = parts[p] * 10 + (text[i].unicode() - u'0');
        }
        const qsizetype digits = i - start;
        if (p < 2) {
            if (digits < 1 || digits > 2 || i >= text.size() || !IsDateSeparator(text[i]))
                return QDate();
            ++i;
        } else if ((digits != 2 && digits != 4) || i != text.size()) {
            return QDate();
        } else if (digits == 2) {
            parts[2] = FullYear(parts[2]);
        }
    }
    return QDate(parts[2], parts[1], parts[0]);
}

int TQIFIn::FullYear(int twoDigits)
{
    // The century that puts the year nearest today, looking at most 20 years ahead:
    // a statement is of the past, and of a near future at most.
    const int today = kvExtendsDate::Today().year();
    int year = today - today % 100 + twoDigits;
    if (year > today + 20)
        year -= 100;
    else if (year <= today - 80)
        year += 100;
    return year;
}

void TQIFIn::DoIt(const QString& text)
{
    qsizetype pos = 0;
    qint64 lineNumber = 0;
    // A first line that is no "!" line is a record's: the file is then taken as a bank statement.
    if (text.startsWith(u'!')) {
        FileType = NextLine(text, pos).mid(6).toString();
        lineNumber = 1;
    } else {
        FileType = QStringLiteral("Bank");
    }
    TFinTran record;
    bool fields = false;          // the open record has field lines
    QString writtenDate;          // the open record's "D" value as written
    auto close = [&]() -> bool {
        if (!record.TRNAMT.IsZero() && !record.DTPOSTED.isValid()) {
            mError = writtenDate.isEmpty()
                ? QStringLiteral("a record of %1 has no date").arg(record.TRNAMT.ToText(2))
                : QStringLiteral("a record of %1 has no calendar date (\"%2\")").arg(record.TRNAMT.ToText(2), writtenDate);
            return false;
        }
        FinancialTrans.append(std::move(record));
        record = TFinTran();
        record.ACCTID = mAcctID;
        fields = false;
        writtenDate.clear();
        return true;
    };
    record.ACCTID = mAcctID;

    // Payees repeat: a payee written as before shares the text read before.
    struct Known
    {
        QStringView written;
        QString payee;
    };
    std::array<Known, 64> knownPayees;
    LargeLists::Reserve(FinancialTrans, QStringView(text).count(u'^') + 1);

    while (pos < text.size()) {
        ++lineNumber;
        if (Progress && (lineNumber & 1023) == 0 && !Progress(pos, text.size())) {
            Fail(QStringLiteral("the read was cancelled"));
            return;
        }
        QStringView line = NextLine(text, pos).trimmed();
        QString withoutPound;   // the line when it held a pound sign, which goes
        const bool pound = line.contains(QChar(0x00A3));
        if (pound) {
            withoutPound = line.toString().remove(QChar(0x00A3));
            line = withoutPound;
        }
        if (line.isEmpty())
            continue;
        const QStringView value = line.sliced(1).trimmed();
        // Only letters of the ASCII range name a field: their upper case is enough.
        const char16_t kind = line[0].unicode();
        switch (kind >= u'a' && kind <= u'z' ? char16_t(kind - 32) : kind) {
        case u'^':
            if (!close()) {
                Fail(mError);
                return;
            }
            break;
        case u'D':
            record.DTPOSTED = ReadDate(value);
            // Only an unreadable date is ever shown again.
            if (record.DTPOSTED.isValid())
                writtenDate.clear();
            else
                writtenDate = value.toString();
            fields = true;
            break;
        case u'P': {
            const QStringView written = value.left(kPayeeWidth - 1);
            if (pound) {
                record.PAYEE = FixedText(written.toString(), kPayeeWidth);
            } else {
                Known& known = knownPayees[qHash(written) % knownPayees.size()];
                if (known.written.isNull() || known.written != written)
                    known = Known{written, FixedText(written.toString(), kPayeeWidth)};
                record.PAYEE = known.payee;
            }
            fields = true;
            break;
        }
        case u'T': {
            // An amount is read whole or the file is refused, with the line it stands on.
            const auto read = StatementText::ReadAmount(value, record.TRNAMT);
            if (read == StatementText::AmountRead::Unreadable || read == StatementText::AmountRead::TooLarge) {
                Fail(read == StatementText::AmountRead::TooLarge
                         ? QStringLiteral("the amount \"%1\" is too large").arg(value)
                         : QStringLiteral("the amount \"%1\" cannot be read").arg(value));
                mErrorLine = lineNumber;
                return;
            }
            fields = true;
            break;
        }
        case u'M':
            record.MEMO = FixedText(value.left(kMemoWidth - 1).toString(), kMemoWidth);
            fields = true;
            break;
        default:
            break;
        }
    }
    // A last record that has field lines but no closing "^" is kept.
    if (fields && !close()) {
        Fail(mError);
        return;
    }

    LineKeys keys;
    keys.Reserve(FinancialTrans.size());
    for (TFinTran& t : FinancialTrans)
        t.FITID = keys.Next(QString(), t.DTPOSTED, t.TRNAMT, t.PAYEE);
}
