#pragma once

#include "core/LargeLists.h"
#include "import/OFXModule.h"
#include "import/RecordIterator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The lines of one OFX file, each kept once and compactly: its texts as UTF-8 in one
// block shared by all lines, its date, amount and statement beside them. A statement of
// a million lines so takes less room than its file. The records of OFXModule are built
// when they are asked for (OFXLineList).
class OFXLines
{
public:
    // A line's texts, in the order they stand in the block. The fixed-width ones hold at
    // most 30 bytes; the FITID is whole; the made key stands for a FITID the file lacks.
    enum Text { FITID, TRNTYPE, REFNUM, SIC, PAYEEID, NAME, PAYEE, EXTDNAME, BANKACCTTO, CCACCTTO, MEMO, CURR,
                ORIGCURR, MadeKey, kTexts };
    static constexpr int kFixedWidth = 30;

    struct Line
    {
        qint64 at = 0;                   // where its texts begin in the block
        Currency amount;
        QDate date;
        quint32 statement = 0;           // STMTNO
        quint32 fitidLength = 0;
        quint8 length[kTexts - 1] = {};  // the bytes of TRNTYPE .. MadeKey
        bool card = false;
    };

    // Long statements take megabytes of both: see LargeLists.
    std::vector<Line, LargeLists::Allocator<Line>> lines;
    std::vector<char, LargeLists::Allocator<char>> texts;
    // Each statement's account id as its lines carry it: BANKID and ACCTID, or a card's ACCTID.
    QList<QString> bankAccounts;
    QList<QString> cardAccounts;

    qsizetype Length(const Line& line, Text text) const
    {
        return text == FITID ? qsizetype(line.fitidLength) : qsizetype(line.length[text - 1]);
    }
    QByteArrayView Bytes(const Line& line, Text text) const;
    QString TextOf(const Line& line, Text text) const { return QString::fromUtf8(Bytes(line, text)); }
    const QString& Account(const Line& line) const
    {
        return line.card ? cardAccounts[line.statement] : bankAccounts[line.statement];
    }
    // The payee an import takes: name, payee and memo, trimmed, joined by single blanks.
    QString JoinedPayee(const Line& line) const;

    OFXModule::TTransaction Transaction(qsizetype i) const;
    OFXModule::TFinTran FinTran(qsizetype i) const;
};

// The lines of an OFXLines seen as a list of records of one kind, built one at a time.
template <typename Record>
class OFXLineList : public RecordList<OFXLineList<Record>, Record>
{
public:
    OFXLineList() = default;
    explicit OFXLineList(std::shared_ptr<const OFXLines> lines) : m_lines(std::move(lines)) {}

    qsizetype size() const { return m_lines ? qsizetype(m_lines->lines.size()) : 0; }
    // The account ids of the file's statements, as their lines carry them.
    QStringList Accounts() const
    {
        return m_lines ? QStringList(m_lines->bankAccounts) + m_lines->cardAccounts : QStringList();
    }
    Record at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < size());
        if constexpr (std::is_same_v<Record, OFXModule::TFinTran>)
            return m_lines->FinTran(i);
        else
            return m_lines->Transaction(i);
    }

    // A list of every record, for a caller that keeps them all.
    operator QList<Record>() const
    {
        QList<Record> all;
        all.reserve(size());
        for (qsizetype i = 0; i < size(); ++i)
            all.append(at(i));
        return all;
    }

private:
    std::shared_ptr<const OFXLines> m_lines;
};
