/*
 * Runs a two-step wizard that turns one gross amount into several posting lines the user can edit.
 * The first page's fields are copied by CheckForP2 into intTran, whose Calculate works out the
 * lines, and UpdatelbT shows them on the second page. Edits in the list are written back to
 * intTran, which is what OK tests for balance and saves. List rows and transaction lines share
 * their numbering, so a change in the number of lines must be followed by UpdatelbT. Prepare has
 * to run before each showing, as it fills the lists and starts an empty transaction.
 */
#include "ui/daybooks/wAddSplitTransaction.h"

#include "core/AmountText.h"
#include "core/KVUtils.h"
#include "core/kvExtendsDate.h"
#include "controls/ColumnFitting.h"
#include "controls/ControlPictures.h"
#include "controls/ListBoxHeading.h"
#include "controls/OKCancel.h"
#include "controls/PMButton.h"
#include "controls/list/TypedListGrid.h"
#include "controls/kvStepBar.h"
#include "db/DBModule.h"
#include "ui/daybooks/EntrySheet.h"
#include "ui/main/ListLook.h"
#include "ui/main/SheetModal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 20;
constexpr int kHeadingTop = 14;
constexpr int kHeadingHeight = 22;
constexpr int kPanelTop = 44;     // below the heading
constexpr int kStepBarHeight = 50;

// The glyph number picks the button's sign: the second page passes 0 for its plus button and 1 for
// its minus button.
PMButton* NewPMButton(QWidget* parent, qint64 glyph)
{
    auto* button = new PMButton(parent);
    button->PlusMinus = glyph;
    button->setFixedSize(20, 20);
    return button;
}

} // namespace

wAddSplitTransaction::wAddSplitTransaction(const Variant& variant, QWidget* parent)
    : QDialog(parent), m_variant(variant)
{
    setWindowTitle(variant.title);
    setSizeGripEnabled(true);

    m_Label1 = EntrySheet::NewHeading(variant.heading, this);
    m_Label1->setFixedHeight(kHeadingHeight);

    m_ppTran = new QStackedWidget(this);
    // The pages are added in the order of the steps in StepBar_Open: index 0 is the basic data,
    // index 1 the posting lines.
    m_ppTran->addWidget(MakeFirstPage());
    m_ppTran->addWidget(MakeSecondPage());
    m_ppTran->setCurrentIndex(0);

    // The step bar stands in the room left above the page panel and follows the panel's
    // left, top and width by itself; the panel takes the rest, and no less than its pages need.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kHeadingTop, kMargin, 10);
    layout->setSpacing(0);
    layout->addWidget(m_Label1);
    // The gap is 44 - 14 - 22 + 50 = 58 pixels. The panel thus starts at 14 + 22 + 58 = 94, which
    // leaves the 50 pixels of the step bar free between 44 and 94.
    layout->addSpacing(kPanelTop - kHeadingTop - kHeadingHeight + kStepBarHeight);
    layout->addWidget(m_ppTran, 1);
    resize(740, 404);

    // The bar sits on the page panel until it opens; then it stands above it.
    m_StepBar = new kvStepBar(m_ppTran);
    // Connected before Event_Open is called below, so that the bar's opening reaches StepBar_Open
    // and the steps are added.
    connect(m_StepBar, &kvStepBar::Open, this, [this] { StepBar_Open(); });
    connect(m_StepBar, &kvStepBar::Action, this, [this](qint64 step) { StepBar_Action(step); });
    m_StepBar->Event_Open();

    // These also fire while Update fills the lists. CheckForP2 then returns early as long as the
    // payee or the amount is still empty.
    connect(m_puJSON, &QComboBox::currentIndexChanged, this, [this] { puJSON_Change(); });
    connect(m_puAccount, &QComboBox::currentIndexChanged, this, [this] { puAccount_Change(); });
    connect(m_btnCancel1, &QPushButton::clicked, this, [this] { btnCancel1_Action(); });
    connect(m_btnOKCancel, &OKCancel::OKClick, this, [this] { btnOKCancel_OKClick(); });
    connect(m_btnOKCancel, &OKCancel::CancelClick, this, [this] { btnOKCancel_CancelClick(); });
    connect(m_btnPlus, &PMButton::Action, this, [this] { btnPlus_Action(); });
    connect(m_btnMinus, &PMButton::Action, this, [this] { btnMinus_Action(); });
    connect(m_lbT, &SpecialListbox::CellCurrencyChanged, this,
            [this](int row, int column, Currency value) { lbT_CellCurrencyChanged(row, column, value); });
    connect(m_lbT, &SpecialListbox::CellPopUpChanged, this,
            [this](int row, int column, const QString& newText, const QString& oldText) {
                lbT_CellPopUpChanged(row, column, newText, oldText);
            });
}

QWidget* wAddSplitTransaction::MakeFirstPage()
{
    auto* page = new QWidget;
    auto* Label2 = new QLabel(QStringLiteral("Date"), page);
    m_trDate = EntrySheet::NewDatePicker(page);
    auto* Label3 = new QLabel(QStringLiteral("Transaction Basis"), page);
    m_puJSON = EntrySheet::NewPopUp(page);
    auto* Label4 = new QLabel(QStringLiteral("Account"), page);
    m_puAccount = EntrySheet::NewPopUp(page);
    auto* Label5 = new QLabel(QStringLiteral("Payee"), page);
    m_txtPayee = EntrySheet::NewField(page);
    auto* Label6 = new QLabel(QStringLiteral("Reference"), page);
    m_txtRef = EntrySheet::NewField(page);
    auto* Label7 = new QLabel(QStringLiteral("Amount (inc. VAT)"), page);
    m_txtAmt = EntrySheet::NewField(page, true);
    m_txtAmt->setFixedWidth(110);
    m_btnCancel1 = new QPushButton(ControlPictures::Icon(QStringLiteral("Cancel")), QStringLiteral("Cancel"), page);
    m_btnCancel1->setMinimumWidth(83);
    // Push buttons in a dialog are auto-default, so without this, Enter in a field could press
    // Cancel and close the wizard.
    m_btnCancel1->setAutoDefault(false);

    QGridLayout* grid = EntrySheet::NewGrid();
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(m_trDate, 0, 1, Qt::AlignLeft);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(m_puJSON, 1, 1, Qt::AlignLeft);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(m_puAccount, 2, 1, Qt::AlignLeft);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(m_txtPayee, 3, 1, 1, 3);
    grid->addWidget(Label6, 4, 0);
    grid->addWidget(m_txtRef, 4, 1);
    grid->addWidget(Label7, 4, 2, Qt::AlignRight);
    grid->addWidget(m_txtAmt, 4, 3, Qt::AlignRight);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_btnCancel1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 14, 0, 8);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(bottom);

    QWidget::setTabOrder(m_trDate, m_puJSON);
    QWidget::setTabOrder(m_puJSON, m_puAccount);
    QWidget::setTabOrder(m_puAccount, m_txtPayee);
    QWidget::setTabOrder(m_txtPayee, m_txtRef);
    QWidget::setTabOrder(m_txtRef, m_txtAmt);
    QWidget::setTabOrder(m_txtAmt, m_btnCancel1);
    return page;
}

QWidget* wAddSplitTransaction::MakeSecondPage()
{
    auto* page = new QWidget;
    m_lbT = new SpecialListbox(page);
    // The tabs separate six headings, which fix the column numbers used from here on: 0 for the
    // date up to 5 for the amount.
    m_lbT->InitialValue = QStringLiteral("Date\tAccount ID\tJSON\tPayee\tType\tAmount");
    ListLook::LedgerColumns(m_lbT);
    // Only the account (1) and the amount (5) can be edited. Those are the two columns the change
    // handlers write back, so a further editable column needs its own write-back.
    m_lbT->EditableColumns = QStringLiteral("1,5");
    m_lbT->SetTextFont(QStringLiteral("SmallSystem"), 12);
    m_lbT->TextColor = QColor(0, 0, 0);
    m_lbT->CurrencyColor = QColor(0, 0, 0);
    m_lbT->NumberColor = QColor(0, 0, 0);
    // QColor built from a QRgb ignores the alpha byte, so these six-digit values give opaque
    // colours.
    m_lbT->DateColor = QColor(QRgb(0x008040));
    m_lbT->AlternateColor = QColor(QRgb(0xE6E6E6));
    m_lbT->HighlightColor = QColor(QRgb(0xFFCC66));
    m_lbT->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lbT->SetScrollBarHorizontal(false);
    m_ListBoxHeading1 = ListLook::NewHeading(m_lbT, 12, QColor(0, 0, 255), QColor(QRgb(0xFFFF66)),
                                             QColor(QRgb(0xFFFFD9)), QColor(QRgb(0x999999)));
    m_ListBoxHeading1->Resize();
    // The account pop-up offers the chart's ids: each whole or by the first and last characters
    // that tell them apart, as an account's id shows, before the payee is cut below its first
    // characters.
    ColumnFitting::Fit(m_lbT, m_ListBoxHeading1, 3, {}, {1, 2, 3}, {1, 4});

    m_btnPlus = NewPMButton(page, 0);
    m_btnMinus = NewPMButton(page, 1);
    // An empty help text, as the expenses variant passes, leaves the button without a tooltip.
    m_btnMinus->setToolTip(m_variant.minusHelp);
    m_btnOKCancel = new OKCancel(page);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(m_btnPlus, 0, Qt::AlignTop);
    buttons->addWidget(m_btnMinus, 0, Qt::AlignTop);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOKCancel);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->setSpacing(4);
    layout->addWidget(m_lbT, 1);
    layout->addLayout(buttons);
    return page;
}

void wAddSplitTransaction::StepBar_Open()
{
    m_StepBar->AddStep(QStringLiteral("Basic Data"), QStringLiteral("Standard Data Collection"));
    m_StepBar->AddStep(QStringLiteral("Post To"), QStringLiteral("Split Data to Posting"));
    m_StepBar->SetCurrentStep(0);
}

void wAddSplitTransaction::ShowWindow(QWidget* parent)
{
    Prepare();
    SheetModal::Run(this, parent);
    m_finished = true;   // every opening starts from the design: the wizard goes when it closes
    deleteLater();
}

// The new transaction comes last on purpose: filling the lists can trigger the change handlers,
// and whatever they put into an older transaction is dropped here.
void wAddSplitTransaction::Prepare()
{
    Update();
    m_StepBar->SetCurrentStep(0);
    intTran = std::make_unique<baseTran>();
}

void wAddSplitTransaction::Update()
{
    m_trDate->setDate(kvExtendsDate::Today());
    EntrySheet::FillNames(m_puJSON, m_variant.definitions());
    EntrySheet::FillAccounts(m_puAccount, m_variant.accountQuery());
}

// Returns false, with transaction and list untouched, while a choice, the amount or the payee is
// missing. Otherwise it copies the whole first page into the transaction, recalculates and
// redraws. It shows no message itself, because the change handlers call it while the user is still
// filling in the page.
bool wAddSplitTransaction::CheckForP2()
{
    if (m_puJSON->currentIndex() < 0 || m_puAccount->currentIndex() < 0 || m_txtAmt->text().trimmed().isEmpty()
        || m_txtPayee->text().trimmed().isEmpty())
        return false;
    if (!intTran)
        intTran = std::make_unique<baseTran>();

    const QString basis = m_puJSON->currentData().toString();
    // An unreadable amount builds lines on zero; OK then refuses it with its message.
    const Currency amount = EntrySheet::AmountOrZero(m_txtAmt->text());
    intTran->AcctID(m_puAccount->currentData().toString());
    // With negateGross set, a typed 120.00 enters the transaction as -120.00; without it, as
    // 120.00.
    intTran->GrossAmount(m_variant.negateGross ? -amount : amount);
    intTran->JSONRef(basis);
    intTran->Originator(m_variant.originator);
    intTran->Payee = m_txtPayee->text();
    intTran->RefNum = m_txtRef->text();
    intTran->tranDate(m_trDate->date());
    intTran->TranType = m_variant.tranType;
    intTran->FITID = QString();
    intTran->VATBasis(basis);   // the definition's name; Calculate replaces it by the definition's basis
    // Runs after the fields above have been set, since the lines are worked out from them.
    intTran->Calculate();
    UpdatelbT();
    return true;
}

// Rebuilds the list from the transaction, one row per line in the same order. The edit and minus
// handlers rely on this when they use a row number as a line index. Without a transaction the list
// is simply left empty.
void wAddSplitTransaction::UpdatelbT()
{
    m_lbT->DeleteAllRows();
    // Fetched once before the loop, as each row offers the same accounts.
    const QStringList choices = DBModule::AllAccounts();
    const qint64 count = intTran ? intTran->NumberLines() : 0;
    for (qint64 i = 0; i < count; ++i) {
        const DBAcMov* line = intTran->Line(i);
        m_lbT->AddRow();
        const int row = m_lbT->LastIndex();
        m_lbT->CellValue(row, 0, line->DtPosted);
        // The cell first receives the accounts to offer, then the next call sets the one that the
        // line holds.
        m_lbT->CellValue(row, 1, choices);
        m_lbT->CellPopupValue(row, 1, line->AcctID);
        m_lbT->CellValue(row, 2, line->JSONRef);
        m_lbT->CellValue(row, 3, line->Payee);
        m_lbT->CellValue(row, 4, line->TrnType);
        m_lbT->CellValue(row, 5, line->TrnAmt);
    }
    // Clears the selection, so the minus button needs a fresh choice after each rebuild and cannot
    // act on a row that has moved up.
    m_lbT->SetListIndex(-1);
    m_ListBoxHeading1->Resize();
    ColumnFitting::Fit(m_lbT, m_ListBoxHeading1, 3, {}, {1, 2, 3}, {1, 4});
    // Wide enough for the lines' names, codes and figures when the window it opens over allows.
    const int wanted = ColumnFitting::NamesWidth(m_lbT) + (width() - m_lbT->width());
    // The window below sets the limit: a wanted 840 becomes 800 over a window 800 wide. Over one
    // of 600 the sheet keeps its 740, as it is not made narrower here. Without a parent there is
    // no limit.
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const int widest = over ? over->width() : wanted;
    if (m_lbT->width() > 0 && wanted > width())
        resize(std::min(wanted, std::max(widest, width())), height());
}

void wAddSplitTransaction::puAccount_Change()
{
    // The result is ignored: an incomplete page is normal at this point, and StepBar_Action
    // reports it when the user moves on.
    CheckForP2();
}

void wAddSplitTransaction::puJSON_Change()
{
    CheckForP2();
}

void wAddSplitTransaction::StepBar_Action(qint64 step)
{
    // Step 1 is the posting page; going back to step 0 needs no check and recalculates nothing.
    if (step != 1)
        return;
    if (!CheckForP2()) {
        KVUtils::MsgBox(QString::fromLatin1(kIncomplete));
        // Sends the user back to the first page, so the posting page is not left showing without
        // lines worked out from complete data.
        m_StepBar->SetCurrentStep(0);
    }
}

// Checks the first page again, because its fields can change after the lines were built and an
// unreadable amount has been let through as zero. The amount read here serves the check alone;
// what is saved comes from the transaction's lines.
void wAddSplitTransaction::btnOKCancel_OKClick()
{
    Currency amount;
    if (!EntrySheet::CheckEntry(m_puJSON, m_puAccount, m_txtPayee, m_txtAmt, amount))
        return;
    if (!intTran)
        return;

    // Tested before the header is changed, so an unbalanced entry stays as it was and the user can
    // go on editing the lines.
    if (!intTran->Balanced()) {
        KVUtils::MsgBox(QString::fromLatin1(kNotBalanced));
        return;
    }
    // The header names the account of the first line kept, as it carries that line's amount.
    for (qint64 i = 0; i < intTran->NumberLines(); ++i) {
        const DBAcMov* line = intTran->Line(i);
        // A line is passed over only if it has both a zero amount and a blank account. Given a
        // blank zero line and then -120.00 on "A1", the header gets "A1"; a zero line that names
        // an account is taken. If all lines are passed over, the header keeps its account.
        if (line->TrnAmt.IsZero() && line->AcctID.trimmed().isEmpty())
            continue;
        intTran->AcctID(line->AcctID);
        break;
    }
    // A refusal other than the balance has shown its own message; all that was typed stays.
    if (!intTran->SaveData())
        return;
    accept();
}

void wAddSplitTransaction::btnOKCancel_CancelClick()
{
    reject();
}

// Writes an edited amount to the line with the row's number, so that OK tests and saves it. The
// list shows the new figure already, so the columns are refitted without a rebuild, which would
// also lose the selection.
void wAddSplitTransaction::lbT_CellCurrencyChanged(int row, int column, Currency value)
{
    if (column == 5 && intTran) {
        // Line can give null, and the edit then changes nothing in the transaction.
        if (DBAcMov* line = intTran->Line(row))
            line->TrnAmt = value;
    }
    m_ListBoxHeading1->Resize();
    ColumnFitting::Fit(m_lbT, m_ListBoxHeading1, 3, {}, {1, 2, 3}, {1, 4});
}

// Stores the picked account id in the matching line. The amounts are not recalculated, so figures
// already edited by hand survive a change of account.
void wAddSplitTransaction::lbT_CellPopUpChanged(int row, int column, const QString& newText, const QString&)
{
    if (column == 1 && intTran) {
        if (DBAcMov* line = intTran->Line(row))
            line->AcctID = newText;
    }
    m_ListBoxHeading1->Resize();
    ColumnFitting::Fit(m_lbT, m_ListBoxHeading1, 3, {}, {1, 2, 3}, {1, 4});
}

void wAddSplitTransaction::btnPlus_Action()
{
    if (!intTran)
        return;
    // The line is added to the transaction first and reaches the list through the rebuild, which
    // keeps rows and lines in step.
    intTran->NewLine();
    UpdatelbT();
}

void wAddSplitTransaction::btnMinus_Action()
{
    const int row = m_lbT->ListIndex();
    // The index is -1 when no row is selected, which is also the state after each rebuild.
    if (row < 0 || !intTran) {
        KVUtils::MsgBox(QString::fromLatin1(kNoLineSelected));
        return;
    }
    intTran->Remove(row);
    UpdatelbT();
}

void wAddSplitTransaction::btnCancel1_Action()
{
    reject();
}
