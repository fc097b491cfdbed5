/*
 * Collects one bank entry in a modal sheet and posts it. Instance hands out the sheet, and
 * ShowWindow fills it, runs it and schedules its deletion. While it is open, OK checks the entries
 * from the accounts to the amount, gives the amount its sign and passes everything to the bank
 * posting. The sheet closes as accepted once the posting has succeeded; a refused entry leaves it
 * open with its contents.
 */
#include "ui/daybooks/wAddBankTransaction.h"

#include "core/kvExtendsDate.h"
#include "controls/OKCancel.h"
#include "db/DBModule.h"
#include "posting/DBModulePosting.h"
#include "ui/daybooks/EntrySheet.h"
#include "ui/main/SheetModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {
// A QPointer turns null by itself when its sheet is deleted, so Instance can test it after
// deleteLater has done its work.
QPointer<wAddBankTransaction> instance;
}

wAddBankTransaction::wAddBankTransaction(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Banking Transaction"));
    setSizeGripEnabled(true);

    m_Label1 = EntrySheet::NewHeading(QStringLiteral("New Banking Transaction"), this);
    auto* Label2 = new QLabel(QStringLiteral("Date"), this);
    m_trDate = EntrySheet::NewDatePicker(this);
    auto* Label3 = new QLabel(QStringLiteral("Bank Account"), this);
    m_puBank = EntrySheet::NewPopUp(this);
    auto* Label4 = new QLabel(QStringLiteral("Posting Account"), this);
    m_puPost = EntrySheet::NewPopUp(this);
    auto* Label5 = new QLabel(QStringLiteral("Payee"), this);
    m_txtPayee = EntrySheet::NewField(this);
    auto* Label6 = new QLabel(QStringLiteral("Reference"), this);
    m_txtRef = EntrySheet::NewField(this);
    auto* Label7 = new QLabel(QStringLiteral("Amount"), this);
    m_txtAmt = EntrySheet::NewField(this, true);
    m_txtAmt->setFixedWidth(110);
    m_cbDebit = new QCheckBox(QStringLiteral("Debit"), this);
    m_cbDebit->setChecked(true);
    m_btnOKCancel = new OKCancel(this);

    QGridLayout* grid = EntrySheet::NewGrid();
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(m_trDate, 0, 1, Qt::AlignLeft);
    grid->addWidget(Label3, 0, 2, Qt::AlignRight);
    grid->addWidget(m_puBank, 0, 3);
    grid->addWidget(Label4, 1, 2, Qt::AlignRight);
    grid->addWidget(m_puPost, 1, 3);
    grid->addWidget(Label5, 2, 0);
    grid->addWidget(m_txtPayee, 2, 1, 1, 3);
    grid->addWidget(Label6, 3, 0);
    grid->addWidget(m_txtRef, 3, 1);
    grid->addWidget(Label7, 3, 2, Qt::AlignRight);
    grid->addWidget(m_txtAmt, 3, 3, Qt::AlignRight);
    grid->addWidget(m_cbDebit, 4, 3, Qt::AlignRight);
    EntrySheet::Arrange(this, m_Label1, grid, m_btnOKCancel);

    // The posting account comes after the amount, though it stands under the bank account.
    setTabOrder(m_trDate, m_puBank);
    // Each call links just one pair, so the chain has to be kept whole when a field is added: the
    // end of one call is the start of the next.
    setTabOrder(m_puBank, m_txtPayee);
    setTabOrder(m_txtPayee, m_txtRef);
    setTabOrder(m_txtRef, m_txtAmt);
    setTabOrder(m_txtAmt, m_puPost);
    setTabOrder(m_puPost, m_cbDebit);
    resize(600, 292);

    connect(m_btnOKCancel, &OKCancel::OKClick, this, [this] { btnOKCancel_OKClick(); });
    connect(m_btnOKCancel, &OKCancel::CancelClick, this, [this] { btnOKCancel_CancelClick(); });
}

wAddBankTransaction* wAddBankTransaction::Instance()
{
    // A closed sheet still exists until the event loop carries out its deferred deletion. In that
    // gap the pointer is not null, and Finished keeps the dying sheet from being shown again.
    if (!instance || instance->Finished())
        instance = new wAddBankTransaction();
    return instance;
}

void wAddBankTransaction::ShowWindow(QWidget* parent)
{
    Update();
    SheetModal::Run(this, parent);
    m_finished = true;   // every opening starts from the design: the sheet goes when it closes
    // Deletion waits for the event loop, so the sheet outlives this call; a caller must not keep
    // the pointer beyond that.
    deleteLater();
}

void wAddBankTransaction::Update()
{
    m_trDate->setDate(kvExtendsDate::Today());
    // One message for the sheet: after a failed read the second list is emptied, not read.
    const bool read = EntrySheet::FillAccounts(m_puBank, DBModule::GetSQL(QStringLiteral("AddBank1")));
    EntrySheet::FillAccounts(m_puPost, read ? DBModule::GetSQL(QStringLiteral("AddBank2")) : QString());
}

void wAddBankTransaction::btnOKCancel_OKClick()
{
    // Update leaves both lists without a choice, so the index is -1 until the user picks an entry,
    // and currentData would give an empty id.
    if (m_puBank->currentIndex() < 0)
        return EntrySheet::Refuse(QStringLiteral("No Bank Account selected."), m_puBank);
    if (m_puPost->currentIndex() < 0)
        return EntrySheet::Refuse(QStringLiteral("No Posting Account selected."), m_puPost);
    const QString bank = m_puBank->currentData().toString();
    const QString posting = m_puPost->currentData().toString();
    // Ids are compared without regard to case: "bank1" and "BANK1" count as one account and are
    // refused.
    if (bank.compare(posting, Qt::CaseInsensitive) == 0)
        return EntrySheet::Refuse(QStringLiteral("Bank Account and Posting Account are the same."), m_puBank);
    // Blanks alone do not count as a payee, but a payee that passes is handed on as typed, outer
    // blanks included.
    if (m_txtPayee->text().trimmed().isEmpty())
        return EntrySheet::Refuse(QStringLiteral("No Payee entered."), m_txtPayee);
    Currency amount;
    if (!EntrySheet::ReadAmount(m_txtAmt, amount))
        return;
    // The sign is seen from the bank account: 25.00 with Debit ticked is posted as -25.00, and
    // unticked as 25.00.
    if (m_cbDebit->isChecked())
        amount = -amount;

    // A posting the database refuses has been reported; the entries stay for another try.
    if (!DBModule::PostBankDaybook(bank, posting, amount, m_trDate->date(), m_txtPayee->text(), m_txtRef->text()))
        return;
    accept();
}

void wAddBankTransaction::btnOKCancel_CancelClick()
{
    reject();
}
