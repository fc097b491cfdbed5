#pragma once

#include <QVector>

class ListBoxHeading;
class SpecialListbox;

// The look the report lists share: Gill Sans 14, blue texts, green amounts, negatives
// in red parentheses, zero as a blank, pale green alternate rows, and a drawn heading
// in blue on a yellow gradient.
class ReportListLook
{
public:
    // Dresses the list and lays a heading over it; returns the heading. The columns keep
    // the fitting rule: `flexColumn` takes the room to spare, `wholeTexts` show whole.
    static ListBoxHeading* Apply(SpecialListbox* list, int flexColumn, const QVector<int>& wholeTexts);
};
