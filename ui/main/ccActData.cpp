#include "ui/main/ccActData.h"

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

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The columns' types, a letter each: date, type, reference, payee, amount and balance.
const QString kColumnTypes = QStringLiteral("DSSSCC");

} // namespace

ccActData::ccActData(QWidget* parent)
    : QWidget(parent)
{
    resize(606, 300);

    // The month, the year and the buttons sit in a bar of their own: the ledger may stand it
    // beside its names. The list below sits flush.
    m_bar = new ControlsBar(QMargins(0, 19, 0, 8), this);
    m_Label1 = new QLabel("Month", m_bar);
    m_puMonth = new QComboBox(m_bar);
    for (int month = 1; month <= 12; ++month)
        m_puMonth->addItem(QString::number(month));
    m_puMonth->setCurrentIndex(0);
    m_puMonth->setFixedWidth(60);
    m_Label2 = new QLabel("Year", m_bar);
    m_txtYear = new QLineEdit("8888", m_bar);
    m_txtYear->setAlignment(Qt::AlignCenter);
    m_txtYear->setFixedWidth(59);
    m_btnPrint = new QPushButton(ControlPictures::Icon("Print"), "Print", m_bar);
    m_btnExcel = new QPushButton(ControlPictures::Icon("Excel"), "Export to Excel", m_bar);

    m_lbDat = new SpecialListbox(this);
    m_lbDat->InitialValue = "Date\tType\tReference\tPayee\tTransaction\tBalance";
    ListLook::LedgerColumns(m_lbDat);
    m_lbDat->NumberFormat = "#,###,###,##0.00\\ ;(#,###,###,##0.00)\\";
    m_lbDat->IntegerFormat = "#,###,###,###\\ ;(#,###,###,###)\\";
    m_lbDat->CurrencyColor = QColor(0, 128, 64);
    m_lbDat->NumberColor = QColor(0, 128, 64);
    m_lbDat->ListColor = QColor(0, 0, 0);
    m_lbDat->HighlightColor = QColor(255, 204, 102);
    m_lbDat->AlternateColor = QColor(255, 255, 234);
    m_lbDat->GradientBottomColor = QColor(255, 255, 255);

    m_ListBoxHeading1 = ListLook::NewHeading(m_lbDat, 14, QColor(255, 255, 102), QColor(0, 128, 255),
                                             QColor(102, 255, 255), QColor(153, 153, 153));
    m_lbDat->SetColumnTypes(kColumnTypes);   // an empty month's dates and amounts keep their titles whole
    m_ListBoxHeading1->Resize();   // all the titles show before the first refill
    ColumnFitting::Fit(m_lbDat, m_ListBoxHeading1, 3, {}, {3}, {1, 2});   // the type and reference are codes

    // The buttons sit beside the month and year when the width allows, else on a row below them.
    QHBoxLayout* month = m_bar->Left();
    month->addWidget(m_Label1);
    month->addWidget(m_puMonth);
    m_bar->AddGap(24);
    month->addWidget(m_Label2);
    month->addWidget(m_txtYear);
    QHBoxLayout* buttons = m_bar->Right();
    buttons->addWidget(m_btnPrint);
    buttons->addWidget(m_btnExcel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_lbDat, 1);

    Event_Open();

    connect(m_puMonth, &QComboBox::currentIndexChanged, this, [this] { puMonth_Change(); });
    m_txtYear->installEventFilter(this);
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { btnPrint_Action(); });
    connect(m_btnExcel, &QPushButton::clicked, this, [this] { btnExcel_Action(); });
}

ControlsBar* ccActData::Controls() const
{
    return m_bar;
}

QSize ccActData::minimumSizeHint() const
{
    // The bar's least counts wherever it stands: the ledger judges its arrangement by this.
    const QSize own = QWidget::minimumSizeHint();
    return {std::max(own.width(), m_bar->minimumSizeHint().width()), own.height()};
}

bool ccActData::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtYear && event->type() == QEvent::FocusOut)
        txtYear_LostFocus();
    return QWidget::eventFilter(watched, event);
}

void ccActData::Event_Open()
{
    // The current month of the current year, January included.
    const QDate today = kvExtendsDate::Today();
    m_puMonth->setCurrentIndex(today.month() - 1);
    m_txtYear->setText(QString::number(today.year()));
    Update(QString());
}

void ccActData::puMonth_Change()
{
    Update(intAct);
}

void ccActData::txtYear_LostFocus()
{
    Update(intAct);
}

void ccActData::btnExcel_Action()
{
    ExcelOutput::ExcelAccount(intAct, LedgerRows::WholeNumber(m_puMonth->currentText()),
                              LedgerRows::WholeNumber(m_txtYear->text()));
}

void ccActData::btnPrint_Action()
{
    PrintOutput::PrintAccount(intAct, LedgerRows::WholeNumber(m_puMonth->currentText()),
                              LedgerRows::WholeNumber(m_txtYear->text()));
}

void ccActData::Update(const QString& acct)
{
    const int serial = ++m_fillSerial;
    m_lbDat->DeleteAllRows();
    ReadNote::Clear(m_lbDat);
    intAct = acct;
    if (acct.isEmpty())
        return;

    const qint64 year = LedgerRows::WholeNumber(m_txtYear->text());
    const int month = m_puMonth->currentIndex() + 1;
    const int calendarYear = static_cast<int>(std::clamp<qint64>(year, -9999, 9999));
    const QDate first = LedgerRows::MonthFirstDay(month, calendarYear);
    const QDate last = LedgerRows::MonthLastDay(month, calendarYear);
    // A year that names no calendar month (0, or unreadable) has no days to list.
    if (!first.isValid())
        return;

    // A part that could not be read is never taken for zero: no balance is shown that was not posted.
    const std::optional<Currency> opening = DBModule::ReadBalanceAsAt(acct, first);
    if (!opening) {
        ReadNote::Failed(m_lbDat);
        return;
    }
    bool stopped = false;
    {
        // Each movement goes from the engine straight into the list's storage.
        SpecialListbox::Filler fill(*m_lbDat, kColumnTypes);
        const auto edge = [&fill](const QDate& date, const QString& text, Currency balance) {
            fill.AddRow();
            fill.Date(0, date);
            fill.Text(3, text);
            fill.Amount(5, balance);
        };
        edge(first, QStringLiteral("Opening Balance"), *opening);
        Currency balance = *opening;
        bool sized = false;
        const LedgerRows::Streamed read = LedgerRows::EachAccountMovement(
            acct, first, last,
            [&](const RowValues& row, const LedgerRows::Columns& at, const QDate& date, SignedAmount amount) {
                if (!sized) {
                    // Room for every row at once, the closing balance's too.
                    fill.Reserve(row.RowsKnown() + 2);
                    sized = true;
                }
                balance += amount.Value();
                fill.AddRow();
                fill.Date(0, date);
                for (const auto& [column, field] : {std::pair{1, at.trnType}, {2, at.refNum}, {3, at.payee}})
                    fill.Text(column, field < 0 ? QByteArrayView() : row.Utf8(field));
                fill.Amount(4, amount.Value());
                fill.Amount(5, balance);
                return true;
            });
        if (read == LedgerRows::Streamed::Failed) {
            m_lbDat->DeleteAllRows();
            ReadNote::Failed(m_lbDat);
            return;
        }
        if (read == LedgerRows::Streamed::Read) {
            edge(last, QStringLiteral("Closing Balance"), balance);
        } else {
            // Movements stored with a time of day: read whole and put in ledger order first.
            m_lbDat->DeleteAllRows();
            std::optional<QVector<LedgerMovement>> movements = LedgerRows::ReadAccountMovements(acct, first, last);
            if (!movements) {
                ReadNote::Failed(m_lbDat);
                return;
            }
            WorkProgress progress(this, QStringLiteral("Listing the month"), movements->size() + 2);
            LedgerRows::EachMonthRow(first, last, *opening, std::move(*movements), [&](const LedgerRow& r) {
                if (r.kind == LedgerRow::Kind::Movement) {
                    fill.AddRow();
                    fill.Date(0, r.date);
                    fill.Text(1, r.movement.TrnType);
                    fill.Text(2, r.movement.RefNum);
                    fill.Text(3, r.movement.Payee);
                    fill.Amount(4, r.movement.TrnAmt);
                    fill.Amount(5, r.balance);
                } else {
                    edge(r.date, r.kind == LedgerRow::Kind::Opening ? QStringLiteral("Opening Balance")
                                                                     : QStringLiteral("Closing Balance"),
                         r.balance);
                }
                progress.Tick();
                stopped = serial != m_fillSerial;   // a newer refill ran while the progress was shown
                return !stopped;
            });
        }
    }
    if (stopped)
        return;
    m_ListBoxHeading1->RefreshHeader();   // the columns are sized once, below: a resize between would paint twice
    ColumnFitting::Fit(m_lbDat, m_ListBoxHeading1, 3, {}, {3}, {1, 2});   // the type and reference are codes
    m_lbDat->ShowRowsNow();   // laid out and painted once
    emit Filled();
}
