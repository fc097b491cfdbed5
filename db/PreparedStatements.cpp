/*
 * Moves statement texts between their states and keeps the counts that limit how many are
 * remembered. A single entry changes state through Move, so that m_count agrees with m_texts;
 * DropAll, LetGoOldest and Reset remove entries and correct the counts themselves. One call of
 * LetGoOldest releases one name, so it has to be repeated until it returns an empty one.
 */
#include "db/PreparedStatements.h"

#include <QRandomGenerator>

PreparedStatements::PreparedStatements()
    : m_namePrefix("kelvora_" + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + '_')
{
}

PreparedStatements::State PreparedStatements::StateOf(const QByteArray& text) const
{
    const auto found = m_texts.constFind(text);
    return found == m_texts.cend() ? State::Unknown : found->state;
}

QByteArray PreparedStatements::NewName()
{
    return m_namePrefix + QByteArray::number(++m_names);
}

void PreparedStatements::Learn(const QByteArray& text)
{
    // Room is made before the entry is created, since removing entries from the hash could leave a
    // reference to the new one dangling.
    if (m_count[int(State::SeenOnce)] >= kRemembered)
        DropAll(State::SeenOnce);
    Move(m_texts[text], State::SeenOnce);
}

void PreparedStatements::Move(Entry& entry, State to)
{
    // A freshly created entry is Unknown and was never counted, so nothing is taken off for it.
    if (entry.state != State::Unknown)
        --m_count[int(entry.state)];
    entry.state = to;
    ++m_count[int(to)];
    if (to != State::Prepared) {
        entry.name.clear();
        entry.used = 0;
    }
}

void PreparedStatements::DropAll(State state)
{
    m_texts.removeIf([state](const auto& it) { return it.value().state == state; });
    m_count[int(state)] = 0;
}

void PreparedStatements::Prepared(const QByteArray& text, const QByteArray& name)
{
    Entry& entry = m_texts[text];
    Move(entry, State::Prepared);
    entry.name = name;
    entry.used = ++m_uses;
}

QByteArray PreparedStatements::RowsRead(const QByteArray& text, int rows)
{
    if (rows < kLongRead)
        return {};
    const auto found = m_texts.find(text);
    if (found == m_texts.end() || found->state == State::PlannedEach)
        return {};
    // Copied before Move clears it; for a SeenOnce text it is empty, so there is no server copy to
    // let go.
    const QByteArray name = found->name;
    if (m_count[int(State::PlannedEach)] >= kRemembered) {
        // DropAll can invalidate the iterator, so the key is copied and looked up again. The text
        // itself survives, as it is not PlannedEach yet.
        const QByteArray kept = found.key();
        DropAll(State::PlannedEach);
        Move(m_texts[kept], State::PlannedEach);
    } else {
        Move(*found, State::PlannedEach);
    }
    return name;
}

QByteArray PreparedStatements::LetGoOldest()
{
    if (PreparedCount() <= kKept)
        return {};
    // More than kKept entries are Prepared at this point, so the search is sure to find one.
    auto oldest = m_texts.end();
    for (auto it = m_texts.begin(); it != m_texts.end(); ++it) {
        if (it->state == State::Prepared && (oldest == m_texts.end() || it->used < oldest->used))
            oldest = it;
    }
    const QByteArray name = oldest->name;
    --m_count[int(State::Prepared)];
    m_texts.erase(oldest);
    return name;
}

void PreparedStatements::ForgetAll()
{
    DropAll(State::SeenOnce);
    DropAll(State::Prepared);
    m_toBeForgotten = true;
}

void PreparedStatements::Reset()
{
    m_texts.clear();
    for (int& count : m_count)
        count = 0;
    m_toBeForgotten = false;
}
