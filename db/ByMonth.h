#pragma once

#include <QList>

#include <algorithm>

// Values kept by month (year * 12 + month - 1), each found at once from its month: a place for
// every month from the first kept to the last holds where its value stands, or none. A movement
// finds its month's value without a search, however the rows move between accounts and months,
// and the values stand side by side in the order their months were first met. A copy shares
// them until either is added to.
template <typename T>
class ByMonth
{
public:
    bool isEmpty() const { return m_values.isEmpty(); }

    // The value of the month, made where none was kept.
    T& operator[](int month)
    {
        if (m_places.isEmpty()) {
            m_first = month;
            m_places.append(kNone);
        } else if (month < m_first) {
            m_places.insert(0, qsizetype(m_first) - month, kNone);
            m_first = month;
        } else if (qsizetype(month) - m_first >= m_places.size()) {
            m_places.resize(qsizetype(month) - m_first + 1, kNone);
        }
        int& place = m_places[qsizetype(month) - m_first];
        if (place == kNone) {
            place = int(m_values.size());
            m_values.emplace_back();
        }
        return m_values[place];
    }

    // Each month kept from `first` to `last`, in the months' order, with its value.
    template <typename Take>
    void EachWithin(int first, int last, Take take) const
    {
        const qsizetype from = std::max<qsizetype>(qsizetype(first) - m_first, 0);
        const qsizetype to = std::min<qsizetype>(qsizetype(last) - m_first, m_places.size() - 1);
        for (qsizetype at = from; at <= to; ++at)
            if (const int place = m_places[at]; place != kNone)
                take(int(m_first + at), m_values[place]);
    }
    template <typename Take>
    void Each(Take take) const
    {
        EachWithin(m_first, int(m_first + m_places.size() - 1), take);
    }
    // Whether both keep the same months with values alike by `same`.
    template <typename Same>
    bool Alike(const ByMonth& other, Same same) const
    {
        if (m_values.size() != other.m_values.size())
            return false;
        bool alike = true;
        Each([&](int month, const T& value) {
            const T* theirs = other.Find(month);
            alike = alike && theirs && same(value, *theirs);
        });
        return alike;
    }

    const T* Find(int month) const
    {
        const qsizetype at = qsizetype(month) - m_first;
        if (at < 0 || at >= m_places.size() || m_places[at] == kNone)
            return nullptr;
        return &m_values[m_places[at]];
    }

private:
    static constexpr int kNone = -1;

    int m_first = 0;          // the month of the first place
    QList<int> m_places;      // by month from the first: where its value stands, or none
    QList<T> m_values;
};
