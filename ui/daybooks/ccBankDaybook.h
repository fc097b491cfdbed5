#pragma once

#include <QWidget>

// The bank daybook of one month, hosted on the Banking work area's "Daybook" tab.
class ccBankDaybook : public QWidget
{
    Q_OBJECT

public:
    explicit ccBankDaybook(QWidget* parent = nullptr);

    // Rebuilds the page from the database; the page has nothing to show yet.
    void Update();
};
