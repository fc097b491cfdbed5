#include "import/TQIFIn.h"

#include "core/FixedText.h"
#include "import/LargeLists.h"
#include "import/LineKeys.h"
#include "import/StatementText.h"

#include <QFile>
#include <QVarLengthArray>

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
    // a separator but the last, which ends the text.
    const QStringView text = value.trimmed();
    int parts[3] = {0, 0, 0};
    qsizetype i = 0;
    for (int p = 0; p < 3; ++p) {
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
            parts[2] += 2000;
        }
    }
    return QDate(parts[2], parts[1], parts[0]);
}

std::optional<Currency> TQIFIn::ReadAmount(QStringView value)
{
    const QStringView text = value.trimmed();
    const qsizetype n = text.size();
    // "1.234,56": a comma before one or two final digits is the point, and the dots
    // before it group the digits.
    qsizetype point = -1;
    if (n >= 2 && IsDigit(text[n - 1]) && text[n - 2] == u',')
        point = n - 2;
    else if (n >= 3 && IsDigit(text[n - 1]) && IsDigit(text[n - 2]) && text[n - 3] == u',')
        point = n - 3;
    QVarLengthArray<QChar, 64> plain;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (i == point)
            plain.append(u'.');
        else if (c != u',' && !(point >= 0 && i < point && c == u'.'))
            plain.append(c);
    }
    return StatementText::LeadingAmount(QStringView(plain.constData(), plain.size()), false);
}

void TQIFIn::DoIt(const QString& text)
{
    qsizetype pos = 0;
    FileType = NextLine(text, pos).mid(6).toString();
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

    for (qsizetype i = 1; pos < text.size(); ++i) {
        if (Progress && (i & 1023) == 0 && !Progress(pos, text.size())) {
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
            const auto amount = ReadAmount(value);
            if (!amount) {
                Fail(QStringLiteral("the amount \"%1\" is too large").arg(value));
                return;
            }
            record.TRNAMT = *amount;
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
