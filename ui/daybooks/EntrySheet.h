#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringList>

class OKCancel;
class QComboBox;
class QGridLayout;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QWidget;

// What the entry sheets and wizards share: their controls' looks, the account lists,
// and the reading of a typed amount with its two messages.
class EntrySheet
{
public:
    static constexpr const char* kNoAmount = "No Amount entered.";
    static constexpr const char* kUnreadableAmount = "No Amount entered or unreadable.";

    // The asset accounts by name: the sales sheets' choice of account.
    static QString SalesAccountsSQL();

    // The bold blue heading at the sheet's top left.
    static QLabel* NewHeading(const QString& text, QWidget* parent);
    // A drop-down date picker in Gill Sans 14, showing today.
    static QDateEdit* NewDatePicker(QWidget* parent);
    // A pop-up as wide as its longest item, so that a chosen name always shows whole.
    static QComboBox* NewPopUp(QWidget* parent);
    // A one-line field; the amount field is right-aligned.
    static QLineEdit* NewField(QWidget* parent, bool amount = false);
    // Rows of acName shown as the lists show it, with acctID as their data, in the query's
    // order; none chosen.
    // False, after the database's message, when the database gives no record set.
    static bool FillAccounts(QComboBox* list, const QString& sql);
    // The names shown as the lists show them, each with itself as written as its data; none chosen.
    static void FillNames(QComboBox* list, const QStringList& names);
    // The typed amount, or none after its message (focus on the field) when it is empty,
    // unreadable or zero once brought to whole cents.
    static bool ReadAmount(QLineEdit* field, Currency& amount);
    // The amount as far as it can be read: 0 when empty or unreadable.
    static Currency AmountOrZero(const QString& text);
    // The checks of a daybook entry in their order: basis, account, payee, amount; false after
    // the first failure's message, with the focus on its control.
    static bool CheckEntry(QComboBox* basis, QComboBox* account, QLineEdit* payee, QLineEdit* amountField,
                           Currency& amount);
    // The sheet's form: the heading, the fields' grid, and the OK/Cancel pair at the bottom right.
    static void Arrange(QDialog* sheet, QLabel* heading, QGridLayout* fields, OKCancel* buttons);
    // A grid of labels and fields with the sheets' spacing.
    static QGridLayout* NewGrid();
    // The message, then the focus on the control.
    static void Refuse(const QString& message, QWidget* focus);
};
