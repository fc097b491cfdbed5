#include "import/TQIFIn.h"

#include "app/FixedText.h"
#include "import/LineKeys.h"
#include "import/StatementText.h"

#include <QFile>
#include <QRegularExpression>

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
    static const QRegularExpression form(QStringLiteral(R"(^(\d{1,2})[/\-.'](\d{1,2})[/\-.'](\d{4}|\d{2})$)"));
    const auto match = form.match(value.trimmed().toString());
    if (!match.hasMatch())
        return QDate();
    int year = match.capturedView(3).toInt();
    if (match.capturedView(3).size() == 2)
        year += 2000;
    return QDate(year, match.capturedView(2).toInt(), match.capturedView(1).toInt());
}

std::optional<Currency> TQIFIn::ReadAmount(QStringView value)
{
    QString text = value.trimmed().toString();
    static const QRegularExpression decimalComma(QStringLiteral(R"(,(\d{1,2})$)"));
    const auto match = decimalComma.match(text);
    if (match.hasMatch()) {
        // "1.234,56": the final comma is the point and the dots group the digits.
        text = text.left(match.capturedStart(0)).remove(u'.').remove(u',') + u'.' + match.captured(1);
    } else {
        text.remove(u',');
    }
    return StatementText::LeadingAmount(text, false);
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

    for (qsizetype i = 1; pos < text.size(); ++i) {
        if (Progress && (i & 1023) == 0 && !Progress(pos, text.size())) {
            Fail(QStringLiteral("the read was cancelled"));
            return;
        }
        const QStringView line = NextLine(text, pos).trimmed();
        QString s = line.contains(QChar(0x00A3)) ? line.toString().remove(QChar(0x00A3)) : QString();   // the pound sign
        if (s.isNull())
            s = line.toString();
        if (s.isEmpty())
            continue;
        const QStringView value = QStringView(s).sliced(1).trimmed();
        switch (s[0].toUpper().unicode()) {
        case u'^':
            if (!close()) {
                Fail(mError);
                return;
            }
            break;
        case u'D':
            writtenDate = value.toString();
            record.DTPOSTED = ReadDate(value);
            fields = true;
            break;
        case u'P':
            record.PAYEE = FixedText(value.left(kPayeeWidth - 1).toString(), kPayeeWidth);
            fields = true;
            break;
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
    for (TFinTran& t : FinancialTrans)
        t.FITID = keys.Next(QString(), t.DTPOSTED, t.TRNAMT, t.PAYEE);
}
