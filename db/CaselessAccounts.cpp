#include "db/CaselessAccounts.h"

#include "db/DBModule.h"

#include <cstring>

qsizetype CaselessAccounts::Of(QByteArrayView written)
{
    if (m_lastNumber >= 0 && written.size() == m_last.size()
        && (written.isEmpty() || std::memcmp(written.data(), m_last.data(), size_t(written.size())) == 0))
        return m_lastNumber;
    auto found = m_ofWritten.constFind(QByteArray::fromRawData(written.data(), written.size()));
    if (found == m_ofWritten.constEnd()) {
        const QString caseless = DBModule::CaselessID(QString::fromUtf8(written));
        auto number = m_ofCaseless.constFind(caseless);
        if (number == m_ofCaseless.constEnd()) {
            number = m_ofCaseless.insert(caseless, m_caseless.size());
            m_caseless << caseless;
        }
        found = m_ofWritten.insert(written.toByteArray(), *number);
    }
    m_last = found.key();
    m_lastNumber = *found;
    return m_lastNumber;
}

void CaselessAccounts::Clear()
{
    m_caseless.clear();
    m_ofCaseless.clear();
    m_ofWritten.clear();
    m_last = {};
    m_lastNumber = -1;
}
