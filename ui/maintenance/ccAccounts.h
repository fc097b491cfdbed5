#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class DBAccounts;
class ListBoxHeading;
class PMButton;
class SpecialListbox;

// The chart of accounts edited in place: every account of every type, by name. Each
// change is written at once, one account row, and the list rebuilt from the database.
class ccAccounts : public QWidget
{
    Q_OBJECT

public:
    explicit ccAccounts(QWidget* parent = nullptr);

    static const QString kNoAccountSelected;     // "No Account Selected." (minus)
    static const QString kNoAccountSelectedMod;  // "No Account selected." (modify)
    static const QString kMovementsNoDelete;
    static const QString kMovementsNoIDChange;
    static const QString kIDExists;
    static const QString kMovementsUnchecked;
    static const QString kAccountGone;

    // The pop-up names of the five account types, in menu order.
    static QStringList TypeNames();
    // "Asset" for "a", ..., empty for a letter that is none of the five.
    static QString TypeName(const QString& letter);
    // "A" for "asset", ..., empty for a text that is none of the five.
    static QString TypeLetter(const QString& name);

    SpecialListbox* lbA = nullptr;
    ListBoxHeading* lbMaintH = nullptr;
    PMButton* btnPlus = nullptr;
    PMButton* btnMinus = nullptr;
    PMButton* btnMod = nullptr;

    void Update();

    void lbA_CellPopUpChanged(int row, int column, const QString& newText, const QString& oldText);
    void lbA_CellCurrencyChanged(int row, int column, Currency value);
    void lbA_CellTextChanged(int row, int column, const QString& text);
    void btnPlus_Action();
    void btnMinus_Action();
    void btnMod_Action();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Loads the row's account; false (after saying so and rebuilding) when it has gone.
    bool LoadRow(int row, DBAccounts& account);
    // Whether the id may change to newID; says why not when it may not.
    bool IDChangeAllowed(const DBAccounts& account, const QString& newID);
    int RowOfKey(qint64 key) const;
};
