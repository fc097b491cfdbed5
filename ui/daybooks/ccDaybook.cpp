#include "ui/daybooks/ccDaybook.h"

#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/NumberFormat.h"
#include "core/kvExtendsDate.h"
#include "core/ShownText.h"
#include "controls/ControlPictures.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/ReadNote.h"
#include "controls/PMButton.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "db/DBModule.h"
#include "db/LedgerRows.h"
#include "export/ExcelOutput.h"
#include "posting/CommonVAT.h"
#include "posting/PostingMessages.h"
#include "posting/baseTran.h"
#include "print/PrintOutput.h"
#include "ui/daybooks/wShowAcMov.h"
#include "ui/main/ListLook.h"
#include "ui/main/Main.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The columns' types, a letter each: date, primary account, amount, VAT and posted to.
const QString kColumnTypes = QStringLiteral("DSCSS");

PMButton* NewPMButton(QWidget* parent, qint64 glyph, const QString& help)
{
    auto* button = new PMButton(parent);
    button->PlusMinus = glyph;
    button->setFixedSize(22, 22);
    button->setToolTip(help);
    return button;
}

} // namespace

ccDaybook::ccDaybook(const Variant& variant, QWidget* parent)
    : QWidget(parent), m_variant(variant)
{
    resize(variant.width, 300);

    m_Label1 = new QLabel(QStringLiteral("Month"), this);
    m_puMonth = new QComboBox(this);
    for (int month = 1; month <= 12; ++month)
        m_puMonth->addItem(QString::number(month));
    m_puMonth->setMinimumWidth(50);
    m_Label2 = new QLabel(QStringLiteral("Year"), this);
    m_txtYear = new QLineEdit(QStringLiteral("8888"), this);
    m_txtYear->setAlignment(Qt::AlignCenter);
    m_txtYear->setFixedWidth(59);
    m_btnPrint = new QPushButton(ControlPictures::Icon(QStringLiteral("Print")), QStringLiteral("Print"), this);
    m_btnPrint->setMinimumWidth(69);
    m_btnExcel = new QPushButton(ControlPictures::Icon(QStringLiteral("Excel")), QStringLiteral("Export to Excel"), this);
    m_btnExcel->setMinimumWidth(135);

    m_lbT = new SpecialListbox(this);
    m_lbT->InitialValue = QStringLiteral("Date\tPrimary\tAmount\tVAT\tPosted To");
    ListLook::LedgerColumns(m_lbT);
    m_lbT->SetTextFont(QStringLiteral("Gill Sans"), 14);
    m_lbT->CurrencyColor = QColor(64, 128, 0);
    m_lbT->NumberColor = QColor(64, 128, 0);
    m_lbT->AlternateColor = QColor(255, 255, 212);
    m_lbT->HighlightColor = QColor(255, 204, 102);
    m_lbT->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lbT->SetScrollBarHorizontal(false);
    m_heading = ListLook::NewHeading(m_lbT, 14, QColor(128, 0, 64), QColor(102, 255, 204), QColor(216, 255, 204),
                                     QColor(153, 153, 153));
    m_heading->setObjectName(variant.headingName);
    m_lbT->SetColumnTypes(kColumnTypes);   // an empty month's dates and amounts keep their titles whole
    m_heading->Resize();   // the titles show before the first entry is listed
    ColumnFitting::Fit(m_lbT, m_heading, 4, {}, {1, 4});   // the accounts' names first

    if (variant.splitEntries) {
        m_btnPlusNormal = NewPMButton(this, 0, QStringLiteral("Add a normal transaction"));
        m_btnPlusSpecial = NewPMButton(this, 0, QStringLiteral("Add a specialised transaction"));
    } else {
        m_btnPlusNormal = NewPMButton(this, 0, QString());
    }
    m_btnMinus = NewPMButton(this, 1, QStringLiteral("Delete the selected transaction"));

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->setContentsMargins(0, 19, 0, 8);
    top->addWidget(m_Label1);
    top->addWidget(m_puMonth);
    top->addSpacing(24);
    top->addWidget(m_Label2);
    top->addWidget(m_txtYear);
    top->addStretch(1);
    top->addWidget(m_btnPrint);
    top->addWidget(m_btnExcel);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    bottom->setContentsMargins(0, 4, 0, 4);
    bottom->addWidget(m_btnPlusNormal);
    if (m_btnPlusSpecial)
        bottom->addWidget(m_btnPlusSpecial);
    bottom->addWidget(m_btnMinus);
    bottom->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_lbT, 1);
    layout->addLayout(bottom);

    Event_Open();

    connect(m_puMonth, &QComboBox::currentIndexChanged, this, [this] { puMonth_Change(); });
    m_txtYear->installEventFilter(this);
    connect(m_lbT, &SpecialListbox::DoubleClick, this, [this] { lbT_DoubleClick(); });
    connect(m_btnMinus, &PMButton::Action, this, [this] { btnMinus_Action(); });
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { btnPrint_Action(); });
    connect(m_btnExcel, &QPushButton::clicked, this, [this] { btnExcel_Action(); });
}

QWidget* ccDaybook::MainWindow()
{
    return Main::Instance();
}

bool ccDaybook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtYear && event->type() == QEvent::FocusOut)
        txtYear_LostFocus();
    return QWidget::eventFilter(watched, event);
}

void ccDaybook::Event_Open()
{
    // Set quietly, so that opening fills the list once, for the month shown.
    const QDate today = kvExtendsDate::Today();
    {
        const QSignalBlocker quiet(m_puMonth);
        m_puMonth->setCurrentIndex(today.month() - 1);
    }
    m_txtYear->setText(QString::number(today.year()));
    // A page inside a window is hidden behind the others at start-up, and its tab refreshes
    // it whenever it is brought forward: reading the month now would only slow the start.
    if (parentWidget()) {
        m_unfilled = true;
        return;
    }
    Update();
}

void ccDaybook::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Filled after the event, so that a tab that refreshes the page as it shows it reads once.
    if (m_unfilled) {
        QTimer::singleShot(0, this, [this] {
            if (m_unfilled)
                Update();
        });
    }
}

void ccDaybook::puMonth_Change()
{
    Update();
}

void ccDaybook::txtYear_LostFocus()
{
    Update();
}

qint64 ccDaybook::MonthShown() const
{
    return LedgerRows::WholeNumber(m_puMonth->currentText());
}

qint64 ccDaybook::YearShown() const
{
    return LedgerRows::WholeNumber(m_txtYear->text());
}

void ccDaybook::Update()
{
    m_unfilled = false;
    m_lbT->DeleteAllRows();
    ReadNote::Clear(m_lbT);

    // A year beyond the calendar names no month: the list stays empty.
    const int year = static_cast<int>(std::clamp<qint64>(YearShown(), -9999, 9999));
    const int month = static_cast<int>(std::clamp<qint64>(MonthShown(), 0, 13));
    bool any = false;
    bool read = false;
    // No yield per row: a shown list would repaint at every one; it repaints once at the end.
    m_lbT->setUpdatesEnabled(false);
    {
        // Each entry goes from the engine straight into the list's storage.
        SpecialListbox::Filler fill(*m_lbT, kColumnTypes);
        QByteArray lastBasis;
        QString vatShown;
        bool basisSeen = false;
        read = DaybookRows::EachInMonth(
            m_variant.kind, LedgerRows::MonthFirstDay(month, year), LedgerRows::MonthLastDay(month, year),
            [&](const DaybookEntry& entry) {
                any = true;
                if (!basisSeen || lastBasis != entry.VATBasis) {
                    lastBasis = entry.VATBasis.toByteArray();
                    vatShown = Common::VATDisplay(QString::fromUtf8(entry.VATBasis));
                    basisSeen = true;
                }
                fill.AddRow();
                fill.Tag(QVariant::fromValue<qint64>(entry.Key));
                fill.Date(0, entry.DtPosted);
                fill.Text(1, entry.acName);
                fill.Amount(2, entry.TrnAmount);
                fill.Text(3, vatShown);
                fill.Text(4, entry.PostedTo);
            });
    }
    if (!read) {
        m_lbT->DeleteAllRows();
        m_lbT->setUpdatesEnabled(true);
        ReadNote::Failed(m_lbT);   // the list stays empty rather than show entries half read
        return;
    }
    m_lbT->setUpdatesEnabled(true);
    if (!any)
        return;   // the heading and the widths stay as the last fill left them
    m_heading->Resize();
    ColumnFitting::Fit(m_lbT, m_heading, 4, {}, {1, 4});   // the accounts' names first
}

void ccDaybook::lbT_DoubleClick()
{
    const int row = m_lbT->ListIndex();
    if (row < 0)
        return;
    wShowAcMov::Instance()->ShowWindow(MainWindow(), m_lbT->RowTag(row).toLongLong());
}

void ccDaybook::btnMinus_Action()
{
    const int row = m_lbT->ListIndex();
    if (row < 0)
        return;
    baseTran entry;
    if (!entry.TranID(m_lbT->RowTag(row).toLongLong())) {
        // Gone since the list was filled (another user, another window): nothing to ask about.
        KVUtils::MsgBox(PostingMessages::NotFound());
        Update();
        return;
    }
    const QString detail = ShownText::Visible(entry.AcctID()) + QStringLiteral(", ") + ShownText::Visible(entry.Payee)
                           + QStringLiteral(", ")
                           + NumberFormat::Format(entry.GrossAmount(), QStringLiteral("-#,##0.00"));
    const QString answer =
        KVUtils::YesNoDialog(QStringLiteral("Are you sure that you wish to delete this transaction?"), detail);
    if (answer.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0)
        entry.Delete();   // a refusal shows its own message; the list is refilled either way
    Update();
}

void ccDaybook::btnExcel_Action()
{
    ExcelOutput::ExcelDaybook(MonthShown(), YearShown(), m_variant.typeText);
}

void ccDaybook::btnPrint_Action()
{
    PrintOutput::PrintDaybook(MonthShown(), YearShown(), m_variant.typeText);
}
