#include "ui/main/ccAccountList.h"

#include "core/NumberFormat.h"
#include "controls/ControlDrawing.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/PMButton.h"
#include "controls/ReadNote.h"
#include "controls/list/TypedListGrid.h"
#include "controls/WorkProgress.h"
#include "db/DBModule.h"
#include "db/KeptBook.h"
#include "db/imDB.h"
#include "ui/main/ListLook.h"
#include "ui/main/Main.h"
#include "ui/main/wAddAccount.h"

#include <algorithm>

#include <QLabel>

const QString ccAccountList::kCaptions =
    QStringLiteral("Name\tDescription\tAccount ID\tType\tOpening\tCurrent\tCredit Limit");
const QString ccAccountList::kCellFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
const QString ccAccountList::kTotalFormat = QStringLiteral("#,0.00;(#,0.00);\\ ");

namespace {

constexpr int kButtonSize = 22;
constexpr int kLabelHeight = 20;

// A caption's "&&" shows one "&"; a single "&" only marks an access key.
QString Shown(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                shown += caption.at(++i);
            continue;
        }
        shown += caption.at(i);
    }
    return shown;
}

QLabel* FooterLabel(QWidget* parent, const QString& text, const QColor& color)
{
    auto* label = new QLabel(Shown(text), parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

ccAccountList::ccAccountList(const QString& gridName, const QString& queryName, const QString& editorMode,
                             const QString& totalCaption, QWidget* parent)
    : QWidget(parent)
    , query(queryName)
    , mode(editorMode)
{
    setAttribute(Qt::WA_TranslucentBackground);
    CreateControls(gridName, totalCaption);
}

void ccAccountList::CreateControls(const QString& gridName, const QString& totalCaption)
{
    grid = new SpecialListbox(this);
    grid->setObjectName(gridName);
    grid->InitialValue = kCaptions;
    grid->SetHasHeading(false);
    grid->SetTextFont(QStringLiteral("Gill Sans"), 14);
    grid->CurrencyFormat = kCellFormat;
    grid->CurrencyAlign = 1;
    grid->StringAlign = 0;
    grid->TextColor = QColor(0, 128, 64);
    grid->CurrencyColor = QColor(0, 0, 255);
    grid->NegativeCurrencyColor = QColor(255, 0, 0);
    grid->BackgroundColor = Qt::white;
    grid->AlternateColor = QColor(246, 255, 198);
    grid->HighlightColor = QColor(255, 204, 102);
    grid->GradientFill = false;
    grid->EditableColumns.clear();
    grid->SetScrollBarVertical(true);
    grid->SetScrollBarHorizontal(false);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->SetColumnCount(7);

    lbH1 = ListLook::NewHeading(grid, 14, QColor(0, 0, 255), QColor(204, 204, 204),
                                QColor(204, 204, 204), QColor(153, 153, 153));
    lbH1->setObjectName(QStringLiteral("lbH1"));
    // Columns sized from their captions until the first refill sizes them from the rows.
    lbH1->Resize();
    FitColumns();

    btnPlus = new PMButton(this);
    btnPlus->setObjectName(QStringLiteral("btnPlus"));
    btnPlus->PlusMinus = 0;
    btnPlus->BackgroundColor = Qt::white;
    btnPlus->OutlineColor = QColor(204, 204, 204);
    btnPlus->FocusColor = QColor(204, 204, 204);
    btnPlus->Spacing = 4;
    btnPlus->TextColor = QColor(128, 128, 128);
    btnPlus->resize(kButtonSize, kButtonSize);
    connect(btnPlus, &PMButton::Action, this, [this] { btnPlus_Action(btnPlus); });

    Label1 = FooterLabel(this, totalCaption, Qt::black);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblBal = FooterLabel(this, QStringLiteral("0.00"), QColor(0, 128, 0));
    lblBal->setObjectName(QStringLiteral("lblBal"));

    setTabOrder(grid, btnPlus);
    resize(398, 254);
    PlaceControls();
}

void ccAccountList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void ccAccountList::PlaceControls()
{
    const int w = width();
    const int h = height();
    const int footer = h - kButtonSize;
    grid->setGeometry(0, 0, w, footer);
    btnPlus->move(0, footer);
    // The two labels keep to the right edge, as designed for a 398-pixel panel; a total wider
    // than its design room takes more, so that a large one is never cut (a negative total
    // would lose its parenthesis and read as positive).
    const int balance = std::max(132, lblBal->fontMetrics().horizontalAdvance(lblBal->text()) + 4);
    lblBal->setGeometry(w - 1 - balance, footer, balance, kLabelHeight);
    Label1->setGeometry(w - 1 - balance - 111, footer, 100, kLabelHeight);
}

std::optional<Currency> ccAccountList::CurrentValue(const KeptBalances& balances, const QString& accountID,
                                                   Currency& total) const
{
    const std::optional<Currency> value = balances.CurrentBalance(accountID);
    if (value)
        total += *value;
    return value;
}

void ccAccountList::Update()
{
    // A refill yields once per row; a second request meanwhile runs after this one.
    if (refilling) {
        refillAgain = true;
        return;
    }
    refilling = true;
    do {
        refillAgain = false;
        Refill();
    } while (refillAgain);
    refilling = false;
}

void ccAccountList::Refill()
{
    ReadNote::Clear(grid);
    RecordSetPtr rs = DBModule::RSfromSQL(query);
    if (!rs) {
        // Nothing read: no row and a blank total, with words that say the book was not read.
        Show({}, Currency());
        ReadNote::Failed(grid);
        return;
    }
    // The balances come from what is kept of the book, brought up to it first: only what
    // changed since the last read is read.
    KeptBook& kept = imDB::db->Kept();
    kept.Update(KeptBook::ForBalances);
    const KeptBalances& balances = kept.Balances();
    QList<Row> rows;
    Currency total;
    {
        WorkProgress progress(this, QStringLiteral("Listing accounts"));
        while (!rs->AtEnd()) {
            Row row;
            row.name = rs->Field(QStringLiteral("acName")).StringValue();
            row.description = rs->Field(QStringLiteral("acDesc")).StringValue();
            row.id = rs->Field(QStringLiteral("acctID")).StringValue();
            row.type = rs->Field(QStringLiteral("aType")).StringValue();
            row.opening = rs->Field(QStringLiteral("opBal")).CurrencyValue();
            row.creditLimit = rs->Field(QStringLiteral("CreditLimit")).CurrencyValue();
            const std::optional<Currency> current = CurrentValue(balances, row.id, total);
            if (!current) {
                // A balance that could not be read would show as zero: the list is not shown half read.
                Show({}, Currency());
                ReadNote::Failed(grid);
                return;
            }
            row.current = *current;
            rows << row;
            rs->MoveNext();
            progress.Tick();
        }
    }
    // What the grid shows already stays as it is: its choice and its scrolling with it.
    if (shown && *shown == rows && shownTotal == total)
        return;
    Show(rows, total);
}

void ccAccountList::Show(const QList<Row>& rows, Currency total)
{
    grid->DeleteAllRows();
    for (const Row& row : rows) {
        grid->AddRow();
        const int at = grid->LastIndex();
        grid->CellValue(at, 0, row.name);
        grid->CellValue(at, 1, row.description);
        grid->CellValue(at, 2, row.id);
        grid->CellValue(at, 3, row.type);
        grid->CellValue(at, 4, row.opening);
        grid->CellValue(at, 5, row.current);
        grid->CellValue(at, 6, row.creditLimit);
    }
    shown = rows;
    shownTotal = total;
    lblBal->setText(NumberFormat::Format(total, kTotalFormat));
    PlaceControls();
    // With no row the columns keep the widths they had.
    if (!rows.isEmpty()) {
        lbH1->Resize();
        FitColumns();
    }
}

void ccAccountList::FitColumns()
{
    // The name takes spare room and, when short of it, shows whole before the description
    // (whose cut text its tool tip shows); the id, the type and the amounts show whole.
    ColumnFitting::Fit(grid, lbH1, 0, {2, 3}, {0});
}

void ccAccountList::btnPlus_Action(PMButton*)
{
    wAddAccount::Instance()->ShowWindow(Main::Instance(), mode, QString());
    Update();
}
