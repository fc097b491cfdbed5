#pragma once

#include <QWidget>

// The Reports work area: balance sheet, profit and loss and the yearly results.
class ccReportsTab : public QWidget
{
    Q_OBJECT

public:
    explicit ccReportsTab(QWidget* parent = nullptr);

    // Rebuilds the page from the database; the page has nothing to show yet.
    void Update();
};
