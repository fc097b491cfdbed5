#pragma once

#include "db/NumberedTexts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

// The accounts that movements were met for, each numbered once, in the order first met,
// whatever the letter case of its id on each (DBModule::CaselessID). Looked up as written
// first: movements of a few accounts taking turns, as an entry's lines do, need no caseless id
// made for each.
class CaselessAccounts
{
public:
    // The number of the account that an id, as a movement writes it, stands for.
    qsizetype Of(QByteArrayView written);
    // The number of the account of an id as the look-ups compare it; -1 where none was met.
    qsizetype Find(const QString& caseless) const { return m_ofCaseless.value(caseless, -1); }
    const QString& Caseless(qsizetype number) const { return m_caseless.at(number); }
    void Clear();

private:
    QStringList m_caseless;                        // by number
    QHash<QString, qsizetype> m_ofCaseless;
    NumberedTexts m_written;                       // each way an id was written
    QList<qsizetype> m_ofWritten;                  // the account of each, by its number there
    // As the last movement wrote it, and its account: the bytes of a text of m_written, which
    // stay where they are while it holds them.
    QByteArrayView m_last;
    qsizetype m_lastNumber = -1;
};
