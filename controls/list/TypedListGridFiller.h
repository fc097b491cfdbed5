#pragma once

#include "controls/list/ColumnTexts.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridModel.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// Writes rows straight into the list's own storage, for lists of many rows read from the
// books: each column's type is set once (a letter a column, as the typed setters set it)
// and each value is written where it stays; a text the rows repeat is kept once and shared
// (ColumnTexts). The list is told of the rows as after AddRow.
class SpecialListbox::Filler
{
public:
    Filler(SpecialListbox& list, const QString& letters);
    ~Filler();
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

    void Reserve(int rows);
    void AddRow();
    void Text(int column, QByteArrayView utf8);
    void Text(int column, const QString& text);
    void Date(int column, const QDate& date);
    void Amount(int column, Currency value);
    void Boolean(int column, bool value);
    // A pop-up cell: its choices (one list shared by every row) and its current choice.
    void Choices(int column, const QStringList& choices, const QString& current);
    void Tag(const QVariant& tag);

private:
    using Span = TypedListGridModel::Span;
    // The cell of the row being added; nullptr outside its columns.
    TypedListGridModel::Cell* At(int column);
    // The same, made a text cell.
    TypedListGridModel::Cell* TextCell(int column);
    // The keeping of the column's texts; nullptr for a column beyond the fill's letters.
    ColumnTexts* TextsOf(int column)
    {
        return size_t(column) < m_texts.size() ? &m_texts[size_t(column)] : nullptr;
    }
    void Typed(int column, TypedListGridModel::Kind kind, qint64 raw);
    // The Spans held here stand until the list's texts move (an emptied list, a gathering):
    // then every column starts again.
    void ForgetMovedTexts();

    SpecialListbox& m_list;
    TypedListGridModel& m_model;
    int m_row = -1;
    TypedListGridModel::Cell* m_cells = nullptr;   // the row's, m_columns of them
    int m_columns = 0;
    std::vector<ColumnTexts> m_texts;   // by column, as many as the fill's letters
    quint64 m_textsMoved = 0;
    QString m_trueText;
    QString m_falseText;
    Span m_trueSpan;
    Span m_falseSpan;
};
