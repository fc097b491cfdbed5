/*
 * Gives each account one number in two steps: the bytes as written get a number in m_written, and
 * m_ofWritten turns that into the account's number. A run of the same id skips both steps through
 * m_last.
 */
#include "db/CaselessAccounts.h"

#include "db/DBModule.h"


qsizetype CaselessAccounts::Of(QByteArrayView written)
{
    if (m_lastNumber >= 0 && NumberedTexts::Same(written, m_last))
        return m_lastNumber;
    const auto [number, met] = m_written.Number(written);
    if (met) {
        const QString caseless = DBModule::CaselessID(QString::fromUtf8(written));
        auto account = m_ofCaseless.constFind(caseless);
        if (account == m_ofCaseless.constEnd()) {
            account = m_ofCaseless.insert(caseless, m_caseless.size());
            m_caseless << caseless;
        }
        // One entry for each new written form keeps m_ofWritten in step with the numbers of
        // m_written.
        m_ofWritten.append(*account);
    }
    m_last = m_written.At(number);
    m_lastNumber = m_ofWritten.at(number);
    return m_lastNumber;
}

void CaselessAccounts::Clear()
{
    m_caseless.clear();
    m_ofCaseless.clear();
    m_written = NumberedTexts();
    m_ofWritten.clear();
    m_last = {};
    m_lastNumber = -1;
}
