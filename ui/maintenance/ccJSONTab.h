#pragma once

#include "ui/maintenance/struct_db.h"

#include <QVector>
#include <QWidget>

class ListBoxHeading;
class PMButton;
class SpecialListbox;

// The "JSON Daybooks" page: the daybook definition files of both daybooks, one a row.
// A double-click opens one in the editor, plus starts a new one, minus deletes a file.
class ccJSONTab : public QWidget
{
    Q_OBJECT

public:
    explicit ccJSONTab(QWidget* parent = nullptr);

    static const QString kNoBasisSelected;
    static const QString kFileMissing;   // "File does not exist."

    QVector<struct_db> intDB;

    SpecialListbox* lbD = nullptr;
    ListBoxHeading* lbDHeading = nullptr;
    PMButton* btnPlus = nullptr;
    PMButton* btnMinus = nullptr;

    void lbD_DoubleClick();
    void btnPlus_Action();
    void btnMinus_Action();
    // Rebuilds the list from the expenses folder, then the sales folder.
    void Update();

    // The full path of a row's file, as listed (never the cut name).
    QString RowFile(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddFolder(const QString& folder, const QString& dbook);
};
