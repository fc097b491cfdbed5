/*
 * Shows the account movements of one saved transaction in a modal list. A caller takes the viewer
 * from Instance and passes the transaction's key to ShowWindow, which keeps it in intID, has Fill
 * query and list the rows, widens the dialog if needed and runs it. Once the run returns, the
 * viewer marks itself finished and schedules its own deletion, so it serves one opening and
 * callers must not keep the pointer afterwards.
 */
#include "ui/daybooks/wShowAcMov.h"

#include "controls/ColumnFitting.h"
#include "controls/ControlPictures.h"
#include "controls/ListBoxHeading.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBModule.h"
#include "ui/main/ListLook.h"
#include "ui/main/SheetModal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Becomes null by itself when the dialog is destroyed, so it does not dangle after deleteLater.
QPointer<wShowAcMov> instance;
}

wShowAcMov::wShowAcMov(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Transaction Movements"));
    setSizeGripEnabled(true);

    m_Label1 = new QLabel(QStringLiteral("Account Movements associated with the Transaction."), this);
    QFont bold = m_Label1->font();
    bold.setBold(true);
    m_Label1->setFont(bold);
    m_Label1->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));

    m_lbA = new SpecialListbox(this);
    m_lbA->InitialValue = QStringLiteral("Date\tOriginator\tJSON Ref\tAccount\tTran Type\tReference\tPayee\tAmount");
    ListLook::LedgerColumns(m_lbA);
    m_lbA->SetTextFont(QStringLiteral("SmallSystem"), 12);
    // No section for zero: a zero amount shows as "0.00 ".
    m_lbA->CurrencyFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00)\\");
    // Takes its value from CurrencyFormat, so that one must be set first.
    m_lbA->NumberFormat = m_lbA->CurrencyFormat;
    m_lbA->IntegerFormat = QStringLiteral("#,###,###,###\\ ;(#,###,###,###)\\");
    m_lbA->TextColor = QColor(0, 0, 0);
    m_lbA->DateColor = QColor(0, 128, 64);
    m_lbA->CurrencyColor = QColor(0, 0, 0);
    m_lbA->NumberColor = QColor(0, 0, 0);
    m_lbA->HighlightColor = QColor(QRgb(0xFFCC66));
    m_lbA->AlternateColor = QColor(QRgb(0xFFFFD5));
    m_lbA->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ListBoxHeading1 = ListLook::NewHeading(m_lbA, 12, QColor(0, 0, 255), QColor(QRgb(0x66FFCC)),
                                             QColor(QRgb(0xD8FFCC)), QColor(QRgb(0x999999)));
    m_ListBoxHeading1->Resize();
    ColumnFitting::Fit(m_lbA, m_ListBoxHeading1, 6, {}, {3, 6}, {1, 2, 4, 5});   // account names and payees first

    m_btnOK = new QPushButton(ControlPictures::Icon(QStringLiteral("OK")), QStringLiteral("OK"), this);
    m_btnOK->setMinimumWidth(60);
    // Push buttons in a Qt dialog are auto-default: without this, Enter pressed in the list could
    // click OK.
    m_btnOK->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(10);
    layout->addWidget(m_Label1);
    layout->addWidget(m_lbA, 1);
    layout->addLayout(bottom);
    resize(880, 400);

    connect(m_btnOK, &QPushButton::clicked, this, [this] { btnOK_Action(); });
}

wShowAcMov* wShowAcMov::Instance()
{
    // A closed viewer lives on until the event loop carries out deleteLater, so a non-null pointer
    // is not enough: a finished one is replaced too.
    if (!instance || instance->Finished())
        instance = new wShowAcMov();
    return instance;
}

void wShowAcMov::ShowWindow(QWidget* parent, qint64 key)
{
    intID = key;
    // Filled once per opening: coming back to the window lists nothing twice, and a
    // missing query is reported once.
    Fill();
    // Wide enough for its names and figures when the window it opens over allows.
    const QMargins margins = layout()->contentsMargins();
    const int wanted = ColumnFitting::NamesWidth(m_lbA) + margins.left() + margins.right();
    // With 1200 wanted and the dialog 880 wide, a parent window of 1000 gives 1000, one of 700
    // leaves 880, and no parent gives the full 1200.
    const int widest = parent ? parent->window()->width() : wanted;
    if (wanted > width())
        resize(std::min(wanted, std::max(widest, width())), height());
    SheetModal::Run(this, parent);
    m_finished = true;
    deleteLater();
}

void wShowAcMov::Fill()
{
    m_lbA->DeleteAllRows();
    const RecordSetPtr rs =
        DBModule::RSfromSQL(QStringLiteral("ShowAcMov"), {{QStringLiteral("[t]"), QVariant::fromValue<qint64>(intID)}});
    // A failed read leaves the list empty, since the old rows went first, and ShowWindow still
    // opens the dialog after the error is reported.
    if (!rs) {
        DBModule::ShowReadError();
        return;
    }
    for (; !rs->AtEnd(); rs->MoveNext()) {
        m_lbA->AddRow();
        const int row = m_lbA->LastIndex();
        // Column numbers follow the tab-separated titles in InitialValue; moving a column means
        // changing both, and the numbers given to ColumnFitting.
        m_lbA->CellValue(row, 0, rs->Field(QStringLiteral("DtPosted")).DateValue());
        m_lbA->CellValue(row, 1, rs->Field(QStringLiteral("Originator")).StringValue());
        m_lbA->CellValue(row, 2, rs->Field(QStringLiteral("JSONRef")).StringValue());
        m_lbA->CellValue(row, 3, rs->Field(QStringLiteral("acName")).StringValue());
        m_lbA->CellValue(row, 4, rs->Field(QStringLiteral("TrnType")).StringValue());
        m_lbA->CellValue(row, 5, rs->Field(QStringLiteral("RefNum")).StringValue());
        m_lbA->CellValue(row, 6, rs->Field(QStringLiteral("Payee")).StringValue());
        m_lbA->CellValue(row, 7, rs->Field(QStringLiteral("TrnAmt")).CurrencyValue());
    }
    // With no rows, the widths fitted in the constructor stand.
    if (m_lbA->ListCount() > 0) {
        m_ListBoxHeading1->Resize();
        ColumnFitting::Fit(m_lbA, m_ListBoxHeading1, 6, {}, {3, 6}, {1, 2, 4, 5});   // account names and payees first
    }
}

void wShowAcMov::btnOK_Action()
{
    accept();
}
