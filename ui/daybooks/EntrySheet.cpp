/*
 * Builds the controls and layouts that entry sheets share, fills their pop-ups and checks what was
 * typed. All functions are static and keep no state; a sheet passes in its own widgets. The fills
 * leave a pop-up at index -1, which CheckEntry reads as nothing chosen, so the two must agree. A
 * failed check goes through Refuse, which shows one message and puts the focus on the control
 * concerned.
 */
#include "ui/daybooks/EntrySheet.h"

#include "core/AmountText.h"
#include "core/KVUtils.h"
#include "core/kvExtendsDate.h"
#include "controls/ShownPopUp.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBModule.h"
#include "db/imDB.h"

#include "controls/OKCancel.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

QString EntrySheet::SalesAccountsSQL()
{
    // Case and outer blanks in acType do not matter: " a " counts as 'A'. FillAccounts reads both
    // columns by these names.
    return QStringLiteral("Select Accounts.acName, Accounts.acctID FROM Accounts WHERE upper(trim(Accounts.acType)) = "
                          "'A' ORDER BY Accounts.acName");
}

QLabel* EntrySheet::NewHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    return label;
}

QDateEdit* EntrySheet::NewDatePicker(QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    picker->setFont(SpecialListbox::LayoutFont(QStringLiteral("Gill Sans"), 14));
    picker->setDate(kvExtendsDate::Today());
    return picker;
}

QComboBox* EntrySheet::NewPopUp(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

namespace {
// The pop-up's least width is its widest item, so that the sheet's least size follows the
// names. Qt measures the preferred width again when the items change, the least width only once.
void FitToItems(QComboBox* list)
{
    // The hint is measured from the items present, so this has to run after they are added.
    list->setMinimumWidth(list->sizeHint().width());
}
}

QLineEdit* EntrySheet::NewField(QWidget* parent, bool amount)
{
    auto* field = new QLineEdit(parent);
    if (amount)
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}

bool EntrySheet::FillAccounts(QComboBox* list, const QString& sql)
{
    // Clearing, adding and resetting the index would each tell the sheet of a changed choice; the
    // blocker holds these signals back until the return.
    const QSignalBlocker quiet(list);
    // Emptied before the query, so that a failed read leaves no old accounts to choose from.
    list->clear();
    list->setCurrentIndex(-1);
    // An empty text (a missing query file, already reported) lists nothing.
    if (sql.trimmed().isEmpty() || !imDB::db)
        return true;
    const RecordSetPtr rs = imDB::db->SQLSelect(sql);
    // No record set is a failure; one without rows is not, and gives an empty list.
    if (!rs) {
        DBModule::ShowReadError();
        return false;
    }
    for (; !rs->AtEnd(); rs->MoveNext())
        ShownPopUp::Add(list, rs->Field(QStringLiteral("acName")).StringValue(),
                        rs->Field(QStringLiteral("acctID")).StringValue());
    // QComboBox makes the first item added to an empty list current. Without this reset the first
    // account would pass CheckEntry without having been chosen.
    list->setCurrentIndex(-1);
    FitToItems(list);
    return true;
}

void EntrySheet::FillNames(QComboBox* list, const QStringList& names)
{
    const QSignalBlocker quiet(list);
    list->clear();
    ShownPopUp::Add(list, names);
    list->setCurrentIndex(-1);
    FitToItems(list);
}

bool EntrySheet::ReadAmount(QLineEdit* field, Currency& amount)
{
    const AmountText::Result read = AmountText::Read(field->text());
    if (read.outcome == AmountText::Outcome::Empty) {
        Refuse(QString::fromLatin1(kNoAmount), field);
        return false;
    }
    // Checked as it will be posted, in whole cents: 0.004 would post a 0.00 entry.
    if (!read.IsAmount() || read.value.RoundedToCents().IsZero()) {
        Refuse(QString::fromLatin1(kUnreadableAmount), field);
        return false;
    }
    // Handed over as read: the rounding above serves the check only. After a refusal the caller's
    // amount is unchanged.
    amount = read.value;
    return true;
}

Currency EntrySheet::AmountOrZero(const QString& text)
{
    const AmountText::Result read = AmountText::Read(text);
    // Unlike ReadAmount this shows no message and accepts zero.
    return read.IsAmount() ? read.value : Currency();
}

void EntrySheet::Refuse(const QString& message, QWidget* focus)
{
    KVUtils::MsgBox(message);
    focus->setFocus();
}

bool EntrySheet::CheckEntry(QComboBox* basis, QComboBox* account, QLineEdit* payee, QLineEdit* amountField,
                            Currency& amount)
{
    // Stops at the first failure, so the user sees one message at a time, and amount is set only
    // when all four checks pass.
    if (basis->currentIndex() < 0) {
        Refuse(QStringLiteral("No Posting Basis selected."), basis);
        return false;
    }
    if (account->currentIndex() < 0) {
        Refuse(QStringLiteral("No Account selected."), account);
        return false;
    }
    if (payee->text().trimmed().isEmpty()) {
        Refuse(QStringLiteral("No Payee entered."), payee);
        return false;
    }
    return ReadAmount(amountField, amount);
}

QGridLayout* EntrySheet::NewGrid()
{
    // Made without a parent; Arrange's addLayout gives it to the sheet.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Columns 1 and 3 share the spare width; 0 and 2 stay as wide as their content.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

void EntrySheet::Arrange(QDialog* sheet, QLabel* heading, QGridLayout* fields, OKCancel* buttons)
{
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    // Becomes the sheet's own layout. A widget takes only one, so call this once per sheet.
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addLayout(fields);
    // Takes up the spare height, keeping the fields at the top and the buttons at the bottom.
    layout->addStretch(1);
    layout->addLayout(bottom);
}
