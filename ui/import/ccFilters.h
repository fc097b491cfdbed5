#pragma once

#include <QWidget>

class ListBoxHeading;
class PMButton;
class SpecialListbox;

// The payee rules of table ImpFilters: originating account, filter text and posting
// account, one rule a row. Every change is written at once and the list rebuilt.
// Embedded on the import page and in the Maintenance work area; each host calls
// Update when its Filters tab is chosen.
class ccFilters : public QWidget
{
    Q_OBJECT

public:
    explicit ccFilters(QWidget* parent = nullptr);

    static const QString kNoFilterSelected;   // "No Filter selected."
    static const QString kSameAccount;        // "Originating Account cannot be the same as the Posting Account."

    // Rebuilds the list from ImpFilters.
    void Update();

    void btnPlus_Action();
    void btnMinus_Action();
    void lbF_CellPopUpChanged(int row, int column, const QString& newText, const QString& oldText);
    void lbF_CellTextChanged(int row, int column, const QString& text);

    SpecialListbox* lbF = nullptr;
    ListBoxHeading* lbFH = nullptr;
    PMButton* btnPlus = nullptr;
    PMButton* btnMinus = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Reselect(qint64 key);
};
