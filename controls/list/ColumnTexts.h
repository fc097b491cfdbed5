#pragma once

#include "controls/list/SharedTexts.h"
#include "controls/list/TypedListGridModel.h"

#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <string>

// How a fill keeps one column's texts, so that a text its rows repeat is kept once and shared.
// Two ways find a text kept already: the row above (runs of one account, one type) and the
// texts the column has met (types and payees that come back further down). Each costs a
// little on every row, so the column's first rows decide which of them it goes on trying:
//
//   CompareAndLookUp: the row above, then the texts met.    Where every column starts.
//     -> LookUpOnly   when its rows seldom repeat the row above (payees in date order);
//     -> CompareOnly  when the texts met are seldom found again (a text in runs, then never).
//   LookUpOnly  -> KeepEach when the texts met are seldom found again;
//   CompareOnly -> KeepEach when its rows seldom repeat the row above.
//   KeepEach: every text kept as it comes (references, notes).
//
// A text given as a string is compared with the row above alone. A Span given out stands
// until the list's texts move; `Forget` then starts the column again.
class ColumnTexts
{
public:
    using Span = TypedListGridModel::Span;
    enum class Keeping { CompareAndLookUp, LookUpOnly, CompareOnly, KeepEach };

    // Where `model` keeps the text of these bytes (a null view: no text), kept there now
    // unless a row shares it.
    Span FromBytes(QByteArrayView utf8, TypedListGridModel& model)
    {
        // Met on every row of a fill: the row above is compared with here, the rest is apart.
        if (Compares() && SameBytesAsAbove(utf8)) {
            ++m_repeats;
            return m_above;
        }
        return NotAbove(utf8, model);
    }
    Span FromString(const QString& text, TypedListGridModel& model);
    // Starts again as a new column, keeping the room of the texts met for the next fill.
    void Forget();
    Keeping State() const { return m_keeping; }

private:
    // The row above is judged once, at this many changes of text: it is worth comparing with
    // when at least one row in eight repeated it.
    static constexpr int kChangesJudged = 256;
    static constexpr int kRepeatsWorthIt = kChangesJudged / 8;
    // The texts met are worth looking up while one of the first this many lookups finds its
    // text, and from this many on while half of them do.
    static constexpr int kLookupsToAFirstFind = 128;
    static constexpr int kLookupsJudgedByHalf = 1024;
    // The most texts met kept at once: a column of more distinct texts forgets them all and
    // starts meeting them again, rather than growing its table without end.
    static constexpr qsizetype kTextsMetAtMost = 4096;

    bool Compares() const { return m_keeping == Keeping::CompareAndLookUp || m_keeping == Keeping::CompareOnly; }
    bool LooksUp() const { return m_keeping == Keeping::CompareAndLookUp || m_keeping == Keeping::LookUpOnly; }
    void StopComparing();
    void StopLookingUp();
    bool SameBytesAsAbove(QByteArrayView utf8) const
    {
        return m_given == (utf8.isNull() ? Given::NoBytes : Given::Bytes) && m_bytes.size() == size_t(utf8.size())
               && (m_bytes.empty() || std::memcmp(m_bytes.data(), utf8.data(), m_bytes.size()) == 0);
    }
    // Bytes other than the row above's (or any, once the column no longer compares): they
    // stand above the next row.
    Span NotAbove(QByteArrayView utf8, TypedListGridModel& model);
    // The text among those met, or kept now and met from then on.
    Span LookedUp(QByteArrayView utf8, TypedListGridModel& model);

    Keeping m_keeping = Keeping::CompareAndLookUp;
    // The text of the row above, as it was given, and where it is kept.
    enum class Given { Nothing, NoBytes, Bytes, String };
    Given m_given = Given::Nothing;
    std::string m_bytes;   // its room reused row after row
    QString m_string;
    Span m_above;
    int m_changes = 0;   // rows given another text than the row above
    int m_repeats = 0;   // rows given the same
    SharedTexts m_met;
    int m_lookups = 0;
    int m_found = 0;
};
