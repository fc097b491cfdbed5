#include "controls/TellingCodes.h"

#include "controls/list/TextBound.h"
#include "controls/list/TypedListGrid.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

constexpr int kLeastChars = 4;   // ColumnFitting's least of each end

qsizetype CommonStart(QStringView a, QStringView b)
{
    const qsizetype most = std::min(a.size(), b.size());
    qsizetype n = 0;
    while (n < most && a[n] == b[n])
        ++n;
    return n;
}

qsizetype CommonEnd(QStringView a, QStringView b)
{
    const qsizetype most = std::min(a.size(), b.size());
    qsizetype n = 0;
    while (n < most && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

} // namespace

bool TellingCodes::KeyOf(QStringView code, int chars, quint64& key)
{
    qsizetype head = 0;
    qsizetype tail = 0;
    if (!SpecialListbox::CodeEndsCut(code, chars, head, tail))
        return false;
    key = quint64(qHash(code.first(head), size_t(0x2545F491))) * 0x9E3779B97F4A7C15ULL
          ^ quint64(qHash(code.last(tail), size_t(0x4F6CDD1D)));
    return true;
}

void TellingCodes::Take(QStringView code, const Measure& measure)
{
    if (m_first.isEmpty())
        m_first = code.toString();
    else if (m_second.isEmpty() && code != m_first)
        m_second = code.toString();
    const int whole = measure.bound.Width(code) + SpecialListbox::kColumnPadding;
    if (whole > m_whole) {
        m_whole = whole;
        m_widestWhole = code.toString();
    }
    // Cut short, its ends around an ellipsis, as the column fitting measures them.
    int shown = whole;
    qsizetype head = 0;
    qsizetype tail = 0;
    if (SpecialListbox::CodeEndsCut(code, m_chars, head, tail))
        shown = measure.bound.Width(code.first(head)) + measure.ellipsis + measure.bound.Width(code.last(tail))
                + SpecialListbox::kColumnPadding;
    if (shown > m_room) {
        m_room = shown;
        m_widestShown = code.toString();
    }
}

bool TellingCodes::Add(QStringView code, const Measure& measure)
{
    if (code.isEmpty())
        return true;
    if (quint64 key = 0; KeyOf(code, m_chars, key)) {
        const size_t own = qHash(code);
        const auto found = m_keys.constFind(key);
        if (found != m_keys.constEnd() && *found != own)
            return false;
        m_keys.insert(key, own);
    }
    Take(code, measure);
    return true;
}

void TellingCodes::Recount(const EachCode& each, const Measure& measure)
{
    m_chars = std::max(m_chars, kLeastChars);
    // The fewest characters at which no two codes cut short show alike. Two alike at some
    // characters are alike at every fewer, down to the least: a pair found alike says how many
    // more are needed at once.
    for (;;) {
        // Read where they stand, through this pass.
        QHash<quint64, QStringView> shown;
        QString alike[2];
        each([&](QStringView code) {
            quint64 key = 0;
            if (!alike[0].isEmpty() || code.isEmpty() || !KeyOf(code, m_chars, key))
                return;
            const auto at = shown.constFind(key);
            if (at == shown.constEnd()) {
                shown.insert(key, code);
                return;
            }
            if (*at == code)
                return;
            // Alike only when their ends are, not their keys alone.
            qsizetype head[2] = {0, 0};
            qsizetype tail[2] = {0, 0};
            SpecialListbox::CodeEndsCut(*at, m_chars, head[0], tail[0]);
            SpecialListbox::CodeEndsCut(code, m_chars, head[1], tail[1]);
            if (at->first(head[0]) == code.first(head[1]) && at->last(tail[0]) == code.last(tail[1])) {
                alike[0] = at->toString();
                alike[1] = code.toString();
            }
        });
        if (alike[0].isEmpty()) {
            m_keys.clear();
            m_keys.reserve(shown.size());
            for (auto it = shown.cbegin(); it != shown.cend(); ++it)
                m_keys.insert(it.key(), qHash(it.value()));
            break;
        }
        m_alike[0] = alike[0];
        m_alike[1] = alike[1];
        // Alike at every count of characters that keeps both cut and within their common
        // start and end.
        const qsizetype sameUpTo = std::min({CommonStart(alike[0], alike[1]), CommonEnd(alike[0], alike[1]),
                                             (alike[0].size() - 2) / 2, (alike[1].size() - 2) / 2});
        m_chars = std::max(m_chars + 1, int(sameUpTo));
    }
    m_room = 0;
    m_whole = 0;
    m_first.clear();
    m_second.clear();
    each([&](QStringView code) {
        if (!code.isEmpty())
            Take(code, measure);
    });
}

QStringList TellingCodes::Witnesses() const
{
    QStringList witnesses;
    const auto add = [&witnesses](const QString& code) {
        if (!code.isEmpty() && !witnesses.contains(code))
            witnesses << code;
    };
    for (const QString* code : {&m_alike[0], &m_alike[1], &m_widestShown, &m_widestWhole})
        add(*code);
    // Two at least where the set holds two: one alone would tell nothing apart.
    for (const QString* code : {&m_first, &m_second})
        if (witnesses.size() < 2)
            add(*code);
    return witnesses;
}
