#pragma once

#include <QWidget>

// The Maintenance work area: chart of accounts, daybook definitions, other control files, filters.
class ccMaintTab : public QWidget
{
    Q_OBJECT

public:
    explicit ccMaintTab(QWidget* parent = nullptr);

    // Rebuilds the page from the database; the page has nothing to show yet.
    void Update();
};
