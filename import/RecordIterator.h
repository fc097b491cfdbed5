#pragma once

#include <QtGlobal>
#include <iterator>

// Walks a list whose records are built one at a time when asked for (its `at`), so that a
// long statement is never held as records all at once.
template <typename List, typename Record>
class RecordIterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Record;
    using difference_type = qsizetype;
    using pointer = void;
    using reference = Record;

    RecordIterator(const List* list, qsizetype i) : m_list(list), m_i(i) {}
    Record operator*() const { return m_list->at(m_i); }
    RecordIterator& operator++()
    {
        ++m_i;
        return *this;
    }
    bool operator==(const RecordIterator& o) const { return m_i == o.m_i; }
    bool operator!=(const RecordIterator& o) const { return m_i != o.m_i; }

private:
    const List* m_list;
    qsizetype m_i;
};
