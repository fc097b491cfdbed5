#pragma once

#include <QWidget>

// The expenses daybook of one month, hosted on the Expenses work area's "Daybook" tab.
class ccExpensesDaybook : public QWidget
{
    Q_OBJECT

public:
    explicit ccExpensesDaybook(QWidget* parent = nullptr);

    // Rebuilds the page from the database; the page has nothing to show yet.
    void Update();
};
