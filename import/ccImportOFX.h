#pragma once

#include <QWidget>

// The page of imported statement lines waiting to be posted (Banking, "Import Data" tab).
class ccImportOFX : public QWidget
{
    Q_OBJECT

public:
    explicit ccImportOFX(QWidget* parent = nullptr);

    // Rebuilds the page from the database; the page has nothing to show yet.
    void Update();
};
