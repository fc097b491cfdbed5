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

// What a list of records built one at a time offers beside its own size() and at(i): the
// rest of a list's reading, each record built as it is reached.
template <typename List, typename Record>
class RecordList
{
public:
    bool isEmpty() const { return Self().size() == 0; }
    Record operator[](qsizetype i) const { return Self().at(i); }

    using const_iterator = RecordIterator<List, Record>;
    const_iterator begin() const { return const_iterator(&Self(), 0); }
    const_iterator end() const { return const_iterator(&Self(), Self().size()); }

private:
    const List& Self() const { return static_cast<const List&>(*this); }
};
