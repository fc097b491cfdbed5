#include "ui/main/wTransfer.h"

#include "core/AmountText.h"
#include "core/KVUtils.h"
#include "core/ShownText.h"
#include "core/kvExtendsDate.h"
#include "controls/ControlPictures.h"
#include "controls/ShownPopUp.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "posting/EntryWriter.h"
#include "ui/main/SheetModal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<wTransfer> openSheet;

// One side of a transfer: a movement with no header of its own.
DBAcMov Leg(const QString& account, const QDate& date, const QString& payee, Currency amount)
{
    DBAcMov leg;
    leg.AcctID = account;
    leg.DtPosted = date;
    leg.Originator = "Transfer";
    leg.TrnType = "TRANSFER";
    leg.Payee = payee;
    leg.TrnAmt = amount;
    leg.TranID = 0;
    return leg;
}

} // namespace

wTransfer::wTransfer(QWidget* parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);

    m_Label1 = new QLabel("Transfer money from one account to another", this);
    QFont headingFont = m_Label1->font();
    headingFont.setBold(true);
    headingFont.setPixelSize(14);   // the design's 14 points at 72 dots an inch
    m_Label1->setFont(headingFont);
    m_Label1->setStyleSheet("color: rgb(0, 0, 255);");
    m_Label1->setMinimumHeight(24);

    m_Label2 = new QLabel("From Account", this);
    m_lblAccount = new QLabel(this);
    m_lblAccount->setTextFormat(Qt::PlainText);   // an account's id as the lists show it
    QFont accountFont = m_lblAccount->font();
    accountFont.setBold(true);
    m_lblAccount->setFont(accountFont);
    m_lblAccount->setStyleSheet("color: rgb(128, 0, 64);");

    m_Label6 = new QLabel("Date of transfer", this);
    m_tDate = new QDateEdit(this);
    m_tDate->setCalendarPopup(true);
    m_tDate->setDisplayFormat("dd-MMM-yyyy");
    m_tDate->setMinimumWidth(115);

    m_Label4 = new QLabel("To Account", this);
    m_puAcc = new QComboBox(this);
    m_puAcc->setSizeAdjustPolicy(QComboBox::AdjustToContents);   // every account id whole

    m_Label5 = new QLabel("Amount to Transfer", this);
    m_txtAmt = new QLineEdit(this);
    m_txtAmt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_txtAmt->setMinimumWidth(100);

    m_btnOK = new QPushButton(ControlPictures::Icon("OK"), "OK", this);
    m_btnOK->setMinimumWidth(60);
    m_btnOK->setAutoDefault(false);
    m_btnCancel = new QPushButton(ControlPictures::Icon("Cancel"), "Cancel", this);
    m_btnCancel->setMinimumWidth(83);
    m_btnCancel->setAutoDefault(false);

    // Labels in a column of their own, the fields beside them at the design's places; the
    // heading stretches with the sheet and the buttons keep to its bottom-right corner. The
    // sheet's least size is what these rows need, so nothing can be drawn over anything else.
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(66);
    fields->setVerticalSpacing(23);
    fields->setColumnMinimumWidth(0, 133);
    fields->setColumnMinimumWidth(1, 228);
    fields->setColumnStretch(2, 1);
    fields->addWidget(m_Label2, 0, 0);
    fields->addWidget(m_lblAccount, 0, 1);
    fields->addWidget(m_Label6, 1, 0);
    fields->addWidget(m_tDate, 1, 1, Qt::AlignLeft);
    fields->addWidget(m_Label4, 2, 0);
    fields->addWidget(m_puAcc, 2, 1);
    fields->addWidget(m_Label5, 3, 0);
    fields->addWidget(m_txtAmt, 3, 1, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(m_Label1);
    layout->addSpacing(37);
    layout->addLayout(fields);
    layout->addSpacing(24);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(467, 308);

    setTabOrder(m_tDate, m_puAcc);
    setTabOrder(m_puAcc, m_txtAmt);
    setTabOrder(m_txtAmt, m_btnCancel);
    setTabOrder(m_btnCancel, m_btnOK);

    connect(m_btnOK, &QPushButton::clicked, this, [this] { btnOK_Action(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Action(); });

    tDate_Open();
    openSheet = this;
}

wTransfer::~wTransfer()
{
    if (openSheet == this)
        openSheet = nullptr;
}

wTransfer* wTransfer::Instance()
{
    return openSheet.data();
}

void wTransfer::tDate_Open()
{
}

void wTransfer::ShowWindow(QWidget* parent, const QString& acctID)
{
    // A sheet lives for one showing, so every opening starts from the design values.
    wTransfer sheet(parent);
    sheet.Fill(acctID);
    SheetModal::Keep(&sheet);
    sheet.exec();
}

void wTransfer::Fill(const QString& acctID)
{
    acid = acctID;
    m_lblAccount->setText(ShownText::Visible(acid));

    m_puAcc->clear();
    const QStringList ids = DBModule::AllAccounts();
    for (const QString& id : ids) {
        if (id.compare(acid, Qt::CaseInsensitive) != 0)
            ShownPopUp::Add(m_puAcc, id, id);
    }
    // Qt measures the preferred width again when the items change, the least width only once.
    m_puAcc->setMinimumWidth(m_puAcc->sizeHint().width());
    m_puAcc->setCurrentIndex(-1);

    m_tDate->setDate(kvExtendsDate::Today());
}

void wTransfer::btnOK_Action()
{
    if (m_puAcc->currentIndex() < 0) {
        KVUtils::MsgBox("No 'To Account' selected.");
        m_puAcc->setFocus();
        return;
    }

    // Read as every sheet reads amounts; what is empty, unreadable, too large or no
    // whole cent is no amount. The legs are stored as cents, so the amount is cents too.
    const AmountText::Result typed = AmountText::Read(m_txtAmt->text());
    const Currency amount = typed.IsAmount() ? typed.value.RoundedToCents() : Currency();
    if (amount.IsZero()) {
        KVUtils::MsgBox("No Amount entered.");
        m_txtAmt->setFocus();
        return;
    }

    if (!SaveTransfer(m_tDate->date(), m_puAcc->currentData().toString(), amount))
        return;   // the database message has been shown; the entries stay for another try
    accept();
}

bool wTransfer::SaveTransfer(const QDate& date, const QString& toAccount, Currency amount)
{
    std::vector<DBAcMov> legs{Leg(acid, date, "Transfer to " + toAccount, -amount),
                              Leg(toAccount, date, "Transfer from " + acid, amount)};
    return EntryWriter::SaveMovements(legs);
}

void wTransfer::btnCancel_Action()
{
    reject();
}
