/*
 * Hands out the Span of each text a fill gives a column, sharing one kept before where it can.
 * Bytes unlike the row above's pass from NotAbove to LookedUp, which searches the texts met before
 * the model keeps anything. Both count their hits and stop trying when too few come.
 */
#include "controls/list/ColumnTexts.h"

inline ColumnTexts::Span ColumnTexts::LookedUp(QByteArrayView utf8, TypedListGridModel& model)
{
    if (!LooksUp() || utf8.isEmpty())
        return model.KeepUtf8(utf8);
    const size_t hash = SharedTexts::HashOf(utf8);
    ++m_lookups;
    if (const Span* found = m_met.Find(utf8, hash)) {
        ++m_found;
        return *found;
    }
    // This miss is counted already: at 1024 lookups, 511 found stops the search and 512 lets it go
    // on.
    if ((m_lookups >= kLookupsToAFirstFind && m_found == 0)
        || (m_lookups >= kLookupsJudgedByHalf && m_found * 2 < m_lookups)) {
        StopLookingUp();
        m_met.Clear();
        return model.KeepUtf8(utf8);
    }
    if (m_met.Count() >= kTextsMetAtMost)
        m_met.Clear();
    const Span span = model.KeepUtf8(utf8);
    m_met.Add(utf8, hash, span);
    return span;
}

ColumnTexts::Span ColumnTexts::NotAbove(QByteArrayView utf8, TypedListGridModel& model)
{
    const bool compares = Compares();
    if (compares) {
        if (++m_changes == kChangesJudged && m_repeats < kRepeatsWorthIt)
            StopComparing();
        m_bytes.assign(utf8.data(), size_t(utf8.size()));   // its room reused row after row
        m_given = utf8.isNull() ? Given::NoBytes : Given::Bytes;
    }
    const Span span = LookedUp(utf8, model);
    if (compares)
        m_above = span;
    return span;
}

ColumnTexts::Span ColumnTexts::FromString(const QString& text, TypedListGridModel& model)
{
    // A null string is no text, the empty one a text: they are not the same.
    if (m_given == Given::String && m_string == text && m_string.isNull() == text.isNull())
        return m_above;
    // With String here, SameBytesAsAbove fails for bytes on the next row, whatever m_bytes still
    // holds.
    m_given = Given::String;
    m_string = text;
    m_above = model.Keep(text);
    return m_above;
}

void ColumnTexts::StopComparing()
{
    m_keeping = m_keeping == Keeping::CompareAndLookUp ? Keeping::LookUpOnly : Keeping::KeepEach;
}

void ColumnTexts::StopLookingUp()
{
    m_keeping = m_keeping == Keeping::CompareAndLookUp ? Keeping::CompareOnly : Keeping::KeepEach;
}

void ColumnTexts::Forget()
{
    // The table is moved out before the reset and back after it, so its room survives while the
    // counts and m_keeping start over.
    SharedTexts met = std::move(m_met);
    met.Clear();
    *this = ColumnTexts();
    m_met = std::move(met);
}
