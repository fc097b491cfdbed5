#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// One financial year: its display text ("2023 - 2024"), first day and last day.
struct struct_years
{
    QString Text;
    QDate FromDate;
    QDate ToDate;
};

// The financial years that the books cover, oldest first: from the year that holds
// the earliest movement up to the current year, which starts on Common::YearStart.
// Built once, when the object is created.
class ListOfYears
{
public:
    // Reads the earliest movement from the open database.
    ListOfYears();
    // The same from a given earliest movement (null: no movement) and year start.
    ListOfYears(const QDate& firstMovement, const QDate& yearStart);

    qint64 ListCount() const { return Years.size(); }
    QString YearText(qint64 index) const;   // "" out of range
    QDate FromDate(qint64 index) const;     // null date out of range
    QDate ToDate(qint64 index) const;       // null date out of range

private:
    void Build(const QDate& firstMovement, const QDate& yearStart);

    QVector<struct_years> Years;
};
