/*
 * Runs the simple entry sheet that the sales and expenses variants share. The constructor lays out
 * the fields, and ShowWindow fills them, blocks until the sheet closes and then schedules its
 * deletion. What differs between daybooks comes from the variant's functions: two supply the lists
 * when Update runs, and one posts when OK is pressed. A failed check or posting leaves the sheet
 * open, so the user can correct the entries.
 */
#include "ui/daybooks/wAddDaybookEntry.h"

#include "controls/OKCancel.h"
#include "ui/daybooks/EntrySheet.h"
#include "ui/main/SheetModal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/kvExtendsDate.h"

// The variant is copied into the sheet because its functions are called long after construction,
// by Update and by the OK handler, when the caller's temporary is gone.
wAddDaybookEntry::wAddDaybookEntry(const Variant& variant, QWidget* parent)
    : QDialog(parent), m_variant(variant)
{
    setWindowTitle(variant.title);
    setSizeGripEnabled(true);

    m_Label1 = EntrySheet::NewHeading(variant.heading, this);
    auto* Label2 = new QLabel(QStringLiteral("Date"), this);
    m_trDate = EntrySheet::NewDatePicker(this);
    auto* Label3 = new QLabel(QStringLiteral("Transaction Basis"), this);
    m_puJSON = EntrySheet::NewPopUp(this);
    auto* Label4 = new QLabel(QStringLiteral("Account"), this);
    m_puAccount = EntrySheet::NewPopUp(this);
    auto* Label5 = new QLabel(QStringLiteral("Payee"), this);
    m_txtPayee = EntrySheet::NewField(this);
    auto* Label6 = new QLabel(QStringLiteral("Reference"), this);
    m_txtRef = EntrySheet::NewField(this);
    auto* Label7 = new QLabel(QStringLiteral("Amount (inc. VAT)"), this);
    m_txtAmt = EntrySheet::NewField(this, true);
    m_txtAmt->setFixedWidth(110);
    m_btnOKCancel = new OKCancel(this);

    QGridLayout* grid = EntrySheet::NewGrid();
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(m_trDate, 0, 1, Qt::AlignLeft);
    grid->addWidget(Label3, 0, 2, Qt::AlignRight);
    grid->addWidget(m_puJSON, 0, 3);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(m_puAccount, 1, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(Label5, 2, 0);
    grid->addWidget(m_txtPayee, 2, 1, 1, 3);
    grid->addWidget(Label6, 3, 0);
    grid->addWidget(m_txtRef, 3, 1);
    grid->addWidget(Label7, 3, 2, Qt::AlignRight);
    grid->addWidget(m_txtAmt, 3, 3, Qt::AlignRight);
    EntrySheet::Arrange(this, m_Label1, grid, m_btnOKCancel);

    setTabOrder(m_trDate, m_puJSON);
    setTabOrder(m_puJSON, m_puAccount);
    setTabOrder(m_puAccount, m_txtPayee);
    setTabOrder(m_txtPayee, m_txtRef);
    setTabOrder(m_txtRef, m_txtAmt);
    resize(600, 250);

    connect(m_btnOKCancel, &OKCancel::OKClick, this, [this] { btnOKCancel_OKClick(); });
    connect(m_btnOKCancel, &OKCancel::CancelClick, this, [this] { btnOKCancel_CancelClick(); });
}

void wAddDaybookEntry::ShowWindow(QWidget* parent)
{
    Update();
    SheetModal::Run(this, parent);
    // Set as soon as the modal run ends, since the object itself lives on until its deferred
    // deletion; an Instance call in between sees the flag and makes a new sheet.
    m_finished = true;   // every opening starts from the design: the sheet goes when it closes
    deleteLater();
}

void wAddDaybookEntry::Update()
{
    m_trDate->setDate(kvExtendsDate::Today());
    // The variant's functions are called afresh here, so definitions or accounts changed since
    // construction appear in the lists.
    EntrySheet::FillNames(m_puJSON, m_variant.definitions());
    EntrySheet::FillAccounts(m_puAccount, m_variant.accountQuery());
}

void wAddDaybookEntry::btnOKCancel_OKClick()
{
    Currency amount;
    // CheckEntry covers both lists, the payee and the amount, and fills in the amount for the
    // posting below. The reference is not passed to it, so it may stay empty.
    if (!EntrySheet::CheckEntry(m_puJSON, m_puAccount, m_txtPayee, m_txtAmt, amount))
        return;

    // A posting the database refuses has been reported; the entries stay for another try.
    if (!m_variant.post(m_puJSON->currentData().toString(), m_puAccount->currentData().toString(), amount,
                        m_trDate->date(), m_txtPayee->text(), m_txtRef->text()))
        return;
    accept();
}

void wAddDaybookEntry::btnOKCancel_CancelClick()
{
    reject();
}
