#include "ui/main/ccMovements.h"

#include "core/kvExtendsDate.h"
#include "controls/ControlPictures.h"
#include "controls/ControlsBar.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/ReadNote.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "controls/WorkProgress.h"
#include "db/DBModule.h"
#include "db/LedgerRows.h"
#include "export/ExcelOutput.h"
#include "print/PrintOutput.h"
#include "ui/main/ListLook.h"
#include "ui/main/wTransfer.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The columns' types, a letter each: ids, originator, type, date, reference, payee, debit,
// credit and balance.
const QString kColumnTypes = QStringLiteral("SSSDSSCCC");

QDateEdit* NewDatePicker(QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat("dd-MMM-yyyy");
    picker->setFixedWidth(115);
    return picker;
}

QDate FirstOfThisMonth()
{
    const QDate today = kvExtendsDate::Today();
    return QDate(today.year(), today.month(), 1);
}

} // namespace

ccMovements::ccMovements(QWidget* parent)
    : QWidget(parent)
{
    resize(766, 530);

    // The dates and the buttons sit in a bar of their own: the page may stand it beside its
    // names, and the list below sits flush.
    m_bar = new ControlsBar(QMargins(0, 10, 0, 9), this);
    m_Label1 = new QLabel("From date", m_bar);
    m_fromDate = NewDatePicker(m_bar);
    m_Label2 = new QLabel("To date", m_bar);
    m_toDate = NewDatePicker(m_bar);
    m_btnTransfer = new QPushButton(ControlPictures::Icon("Transfer"), "Transfer", m_bar);
    m_btnPrint = new QPushButton(ControlPictures::Icon("Print"), "Print", m_bar);
    m_btnExcel = new QPushButton(ControlPictures::Icon("Excel"), "Export to Excel", m_bar);

    m_lbM = new SpecialListbox(this);
    m_lbM->InitialValue = "Account ID\tOriginator\tType\tDate\tReference\tPayee\tDebit\tCredit\tBalance";
    ListLook::LedgerColumns(m_lbM);
    m_lbM->SetTextFont("Gill Sans", 14);
    m_lbM->NumberFormat = "#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ";
    m_lbM->IntegerFormat = "#,###,###,###\\ ;(#,###,###,###);\\ ";
    m_lbM->CurrencyColor = QColor(0, 128, 0);
    m_lbM->NumberColor = QColor(0, 128, 0);
    m_lbM->ListColor = QColor(0, 0, 255);
    m_lbM->HighlightColor = QColor(252, 133, 145);
    m_lbM->AlternateColor = QColor(185, 251, 168);

    m_lbMH = ListLook::NewHeading(m_lbM, 16, QColor(128, 0, 128), QColor(255, 255, 102),
                                  QColor(255, 255, 209), QColor(204, 204, 204));
    m_lbM->SetColumnTypes(kColumnTypes);   // an empty ledger's dates and amounts keep their titles whole
    m_lbMH->Resize();   // all the titles show before the first refill
    ColumnFitting::Fit(m_lbM, m_lbMH, 5, {}, {5}, {0, 1, 2, 4});   // ids, types and references are codes

    // The buttons sit beside the dates when the width allows, else on a row below them.
    QHBoxLayout* dates = m_bar->Left();
    dates->addWidget(m_Label1);
    dates->addWidget(m_fromDate);
    m_bar->AddGap(12);
    dates->addWidget(m_Label2);
    dates->addWidget(m_toDate);
    QHBoxLayout* buttons = m_bar->Right();
    buttons->addWidget(m_btnTransfer);
    buttons->addWidget(m_btnPrint);
    buttons->addWidget(m_btnExcel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The least width is this panel's own (the two rows), not that of one row.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_bar);
    layout->addWidget(m_lbM, 1);

    fromDate_Open();
    toDate_Open();
    Event_Open();

    // Connected after the opening dates are set, so that opening leaves the button as designed.
    connect(m_fromDate, &QDateEdit::dateChanged, this, [this] { fromDate_ValueChanged(); });
    connect(m_toDate, &QDateEdit::dateChanged, this, [this] { toDate_ValueChanged(); });
    connect(m_btnTransfer, &QPushButton::clicked, this, [this] { btnTransfer_Action(); });
    connect(m_btnExcel, &QPushButton::clicked, this, [this] { btnExcel_Action(); });
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { btnPrint_Action(); });
}

ControlsBar* ccMovements::Controls() const
{
    return m_bar;
}

QSize ccMovements::minimumSizeHint() const
{
    // The bar's least, wherever it stands: the page judges its arrangement by this.
    return {m_bar->minimumSizeHint().width(), QWidget::minimumSizeHint().height()};
}

void ccMovements::fromDate_Open()
{
    m_fromDate->setDate(FirstOfThisMonth());
}

void ccMovements::toDate_Open()
{
    m_toDate->setDate(FirstOfThisMonth().addMonths(1).addDays(-1));
}

void ccMovements::Event_Open()
{
    const QDate last = FirstOfThisMonth().addMonths(1).addDays(-1);
    m_toDate->setDate(last);
    m_fromDate->setDate(QDate(last.year(), last.month(), 1));
}

void ccMovements::fromDate_ValueChanged()
{
    SetAccountID(AccountID());
}

void ccMovements::toDate_ValueChanged()
{
    SetAccountID(AccountID());
}

void ccMovements::btnTransfer_Action()
{
    if (mAccountID.isEmpty())
        return;
    wTransfer::ShowWindow(window(), mAccountID);
    SetAccountID(mAccountID);
}

void ccMovements::btnExcel_Action()
{
    if (!mAccountID.isEmpty())
        ExcelOutput::ExcelLedger(mAccountID, m_fromDate->date(), m_toDate->date());
}

void ccMovements::btnPrint_Action()
{
    if (!mAccountID.isEmpty())
        PrintOutput::PrintLedger(mAccountID, m_fromDate->date(), m_toDate->date());
}

void ccMovements::OpeningRow(SpecialListbox::Filler& fill, const QDate& from, SignedAmount balance)
{
    fill.AddRow();
    fill.Date(3, from);
    fill.Text(5, QStringLiteral("Opening Balance"));
    fill.Amount(6, balance.Below());
    fill.Amount(7, balance.ZeroOrAbove());
    fill.Amount(8, balance.Value());
}

LedgerRows::Streamed ccMovements::FillStraight(const QDate& from, const QDate& to, SignedAmount broughtForward,
                                               bool openingRow)
{
    // Each movement goes from the engine straight into the list's storage.
    SpecialListbox::Filler fill(*m_lbM, kColumnTypes);
    if (openingRow && !broughtForward.Value().IsZero())
        OpeningRow(fill, from, broughtForward);
    if (from > to)
        return LedgerRows::Streamed::Read;
    Currency balance = broughtForward.Value();
    bool sized = false;
    const LedgerRows::Streamed read = LedgerRows::EachAccountMovement(
        mAccountID, from, to,
        [&](const RowValues& row, const LedgerRows::Columns& at, const QDate& date, SignedAmount amount) {
            if (!sized) {
                // Room for every row at once: a list grown row by row copies itself as it goes.
                fill.Reserve(row.RowsKnown() + 1);
                sized = true;
            }
            balance += amount.Value();
            fill.AddRow();
            for (const auto& [column, field] : {std::pair{0, at.acctID}, {1, at.originator}, {2, at.trnType},
                                                {4, at.refNum}, {5, at.payee}})
                fill.Text(column, field < 0 ? QByteArrayView() : row.Utf8(field));
            fill.Date(3, date);
            fill.Amount(6, amount.Below());
            fill.Amount(7, amount.ZeroOrAbove());
            fill.Amount(8, balance);
            return true;
        });
    if (read != LedgerRows::Streamed::Read)
        m_lbM->DeleteAllRows();
    return read;
}

bool ccMovements::FillGathered(const QDate& from, const QDate& to, SignedAmount broughtForward, bool openingRow,
                               int serial)
{
    // Movements stored with a time of day: read whole and put in ledger order first.
    std::optional<QVector<LedgerMovement>> movements = LedgerRows::ReadAccountMovements(mAccountID, from, to);
    if (!movements) {
        ReadNote::Failed(m_lbM);
        return false;
    }
    WorkProgress progress(this, QStringLiteral("Listing movements"), movements->size() + 1);
    bool stopped = false;
    SpecialListbox::Filler fill(*m_lbM, kColumnTypes);
    LedgerRows::EachRangeRow(from, broughtForward, openingRow, std::move(*movements), [&](const LedgerRow& r) {
        if (r.kind == LedgerRow::Kind::Opening) {
            OpeningRow(fill, r.date, broughtForward);
        } else {
            fill.AddRow();
            fill.Text(0, r.movement.AcctID);
            fill.Text(1, r.movement.Originator);
            fill.Text(2, r.movement.TrnType);
            fill.Date(3, r.movement.DtPosted);
            fill.Text(4, r.movement.RefNum);
            fill.Text(5, r.movement.Payee);
            fill.Amount(6, r.debit);
            fill.Amount(7, r.credit);
            fill.Amount(8, r.balance);
        }
        progress.Tick();
        stopped = serial != m_fillSerial;   // a newer reload ran while the progress was shown
        return !stopped;
    });
    return !stopped;
}

void ccMovements::SetAccountID(const QString& value)
{
    const int serial = ++m_fillSerial;
    m_lbM->DeleteAllRows();
    ReadNote::Clear(m_lbM);
    mAccountID = value;
    const QDate from = m_fromDate->date();
    const QDate to = m_toDate->date();
    if (KeepFiguresRoom)
        KeepFiguresRoom(m_lbM, value, from, to);
    if (value.isEmpty()) {
        m_btnTransfer->setEnabled(false);
        return;
    }

    // A part that could not be read is never taken for zero: no balance is shown that was not posted.
    const std::optional<SignedAmount> broughtForward = DBModule::ReadSignedBalanceAsAt(mAccountID, from);
    if (!broughtForward) {
        ReadNote::Failed(m_lbM);
        return;
    }
    const bool openingRow = SheetType.compare("A", Qt::CaseInsensitive) == 0;
    // A From date after the To date selects no movement; the balance brought forward still shows.
    const LedgerRows::Streamed straight = FillStraight(from, to, *broughtForward, openingRow);
    if (straight == LedgerRows::Streamed::Failed) {
        ReadNote::Failed(m_lbM);
        return;
    }
    if (straight == LedgerRows::Streamed::OutOfOrder && !FillGathered(from, to, *broughtForward, openingRow, serial))
        return;

    if (m_lbM->ListCount() > 0) {
        m_lbMH->RefreshHeader();   // the columns are sized once, below: a resize between would paint twice
        ColumnFitting::Fit(m_lbM, m_lbMH, 5, {}, {5}, {0, 1, 2, 4});   // ids, types and references are codes
        m_lbM->ShowRowsNow();   // laid out and painted once
        m_btnTransfer->setEnabled(true);
    }
    emit Filled();
}
