#pragma once

#include <QWidget>

// The sales daybook of one month, hosted on the Sales work area's "Daybook" tab.
class ccSalesDaybook : public QWidget
{
    Q_OBJECT

public:
    explicit ccSalesDaybook(QWidget* parent = nullptr);

    // Rebuilds the page from the database; the page has nothing to show yet.
    void Update();
};
