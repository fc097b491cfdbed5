#include "ui/maintenance/wDaybook.h"

#include "core/Common.h"
#include "core/KVUtils.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/OKCancel.h"
#include "controls/PMButton.h"
#include "controls/ShownPopUp.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBModule.h"
#include "posting/CommonLoaders.h"
#include "posting/DayBookFolder.h"
#include "posting/DayBookInOut.h"
#include "posting/TypedPercentage.h"
#include "ui/main/ListLook.h"
#include "ui/main/Main.h"
#include "ui/main/SheetModal.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

const QString wDaybook::kNoFileName = QStringLiteral("No file name entered");
const QString wDaybook::kNotBalanced = QStringLiteral("Values do not balance.");

QPointer<wDaybook> wDaybook::instance;

namespace {
constexpr int kButtonSize = 20;
const QString kShare = QStringLiteral("share");
}

wDaybook* wDaybook::Instance()
{
    if (!instance)
        instance = new wDaybook;
    return instance.data();
}

wDaybook* wDaybook::Existing()
{
    return instance.data();
}

wDaybook::wDaybook()
{
    setObjectName(QStringLiteral("wDaybook"));
    setWindowTitle(QStringLiteral("Daybook Maintenance"));
    Label1 = new QLabel(QStringLiteral("Filename"), this);
    Label1->setMinimumWidth(66);
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    // A daybook's name of 41 letters shows whole, whatever the sheet's size.
    txtFileName->setMinimumWidth(txtFileName->fontMetrics().horizontalAdvance(QString(41, u'n')) + 8);
    GroupBox1 = new QGroupBox(QStringLiteral("Daybook"), this);
    GroupBox1->setFixedSize(116, 100);
    rbExpense = new QRadioButton(QStringLiteral("Expense"), GroupBox1);
    rbExpense->setObjectName(QStringLiteral("rbExpense"));
    rbExpense->setGeometry(20, 36, 90, 20);
    rbExpense->setChecked(true);
    rbSales = new QRadioButton(QStringLiteral("Sales"), GroupBox1);
    rbSales->setObjectName(QStringLiteral("rbSales"));
    rbSales->setGeometry(20, 68, 90, 20);
    Label2 = new QLabel(QStringLiteral("VAT Basis"), this);
    Label2->setMinimumWidth(66);
    puVAT = new QComboBox(this);
    puVAT->setObjectName(QStringLiteral("puVAT"));

    lbA = new SpecialListbox(this);
    lbA->setObjectName(QStringLiteral("lbA"));
    lbA->InitialValue = QStringLiteral("Account ID\tPercentage");
    lbA->EditableColumns = QStringLiteral("0,1");
    lbA->NumberFormat = QStringLiteral("#,###,###,##0.00\\ ;(#,###,###,##0.00);\\ ");
    lbA->SetHasHeading(false);
    lbA->SetColumnCount(2);
    lbA->SetTextFont(QStringLiteral("Gill Sans"), 14);
    lbA->AlternateColor = QColor(QRgb(0xE6E6E6));
    lbA->HighlightColor = QColor(QRgb(0xFFCC66));
    lbA->setSelectionMode(QAbstractItemView::SingleSelection);
    lbAHeading = ListLook::NewHeading(lbA, 16, QColor(QRgb(0x0000FF)), QColor(QRgb(0xCCFF66)),
                                      QColor(QRgb(0xF4FFDC)), QColor(QRgb(0x999999)));
    // The account id takes the room to spare and is never cut.
    ColumnFitting::Fit(lbA, lbAHeading, 0, {0});

    // The plus and minus share their middle border, just under the list's left corner.
    auto* plusMinus = new QWidget(this);
    plusMinus->setFixedSize(2 * kButtonSize - 1, kButtonSize);
    btnPlus = PMButton::Make(plusMinus, QStringLiteral("btnPlus"), 0, kButtonSize);
    btnMinus = PMButton::Make(plusMinus, QStringLiteral("btnMinus"), 1, kButtonSize);
    btnMinus->move(kButtonSize - 1, 0);
    btnOKCancel = new OKCancel(this);
    btnOKCancel->setObjectName(QStringLiteral("btnOKCancel"));

    // The list takes the room the sheet gives; the name keeps to the top left, the VAT basis
    // to the top right, the buttons to the bottom corners. The least size shows every part.
    auto* name = new QHBoxLayout;
    name->setSpacing(12);
    name->addWidget(Label1);
    name->addWidget(txtFileName, 195);
    name->addStretch(128);
    auto* vat = new QHBoxLayout;
    vat->setSpacing(12);
    vat->addWidget(Label2);
    vat->addWidget(puVAT, 174);
    auto* kind = new QHBoxLayout;
    kind->setSpacing(0);
    kind->addWidget(GroupBox1, 0, Qt::AlignTop);
    kind->addStretch(21);
    kind->addSpacing(12);
    auto* vatColumn = new QVBoxLayout;
    vatColumn->setSpacing(0);
    vatColumn->addSpacing(14);
    vatColumn->addLayout(vat);
    vatColumn->addStretch(1);
    kind->addLayout(vatColumn, 252);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(plusMinus, 0, Qt::AlignTop);
    bottom->addStretch(1);
    bottom->addSpacing(12);
    auto* okCancel = new QVBoxLayout;
    okCancel->setSpacing(0);
    okCancel->addSpacing(12);
    okCancel->addWidget(btnOKCancel);
    bottom->addLayout(okCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 19, 20, 10);
    layout->setSpacing(0);
    layout->addLayout(name);
    layout->addSpacing(22);
    layout->addLayout(kind);
    layout->addSpacing(12);
    layout->addWidget(lbA, 1);
    layout->addLayout(bottom);

    // The user's own choice only: filling and selecting by code runs no handler.
    connect(puVAT, &QComboBox::activated, this, [this] { puVAT_Change(); });
    connect(lbA, &SpecialListbox::CellNumberTyped, this, &wDaybook::lbA_CellNumberTyped);
    connect(lbA, &SpecialListbox::CellPopUpChanged, this, &wDaybook::lbA_CellPopUpChanged);
    connect(btnPlus, &PMButton::Action, this, [this] { btnPlus_Action(); });
    connect(btnMinus, &PMButton::Action, this, [this] { btnMinus_Action(); });
    connect(btnOKCancel, &OKCancel::OKClick, this, [this] { btnOKCancel_OKClick(); });
    connect(btnOKCancel, &OKCancel::CancelClick, this, [this] { btnOKCancel_CancelClick(); });
    resize(441, 400);
}

wDaybook::~wDaybook()
{
    if (instance == this)
        instance = nullptr;
}

void wDaybook::ShowWindow(std::unique_ptr<DayBookInOut> definition, const QString& kind)
{
    Prepare(std::move(definition), kind);
    SheetModal::Run(this, Main::Existing());
    // Every showing starts from the design: the sheet goes when it closes.
    if (instance == this)
        instance = nullptr;
    deleteLater();
}

void wDaybook::Prepare(std::unique_ptr<DayBookInOut> definition, const QString& kind)
{
    intDB = std::move(definition);
    if (kind.compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0)
        rbSales->setChecked(true);
    else
        rbExpense->setChecked(true);
    Setup();
}

void wDaybook::Setup()
{
    if (!intDB)
        intDB = std::make_unique<DayBookInOut>();
    txtFileName->setText(intDB->FileName);
    puVAT->clear();
    for (const struct_vat& rate : Common::VATRates)
        ShownPopUp::Add(puVAT, rate.display, rate.Desc);
    ShownPopUp::Choose(puVAT, intDB->VATBasis);
    // Shares are edited and added in percent while the sheet is open.
    for (struct_postto& posting : intDB->Posting)
        posting.percentage *= 100.0;
    UpdateLB();
}

void wDaybook::UpdateLB()
{
    lbA->DeleteAllRows();
    for (const struct_postto& posting : intDB->Posting) {
        lbA->AddRow();
        const int row = lbA->LastIndex();
        lbA->CellValue(row, 0, DBModule::AllAccounts());
        lbA->CellPopupValue(row, 0, posting.acctid);
        lbA->CellValue(row, 1, posting.percentage);
    }
    if (!intDB->Posting.isEmpty())
        lbAHeading->Resize();
}

void wDaybook::puVAT_Change()
{
    if (puVAT->currentIndex() >= 0)
        intDB->SetVATBasis(puVAT->currentData().toString());
}

void wDaybook::lbA_CellNumberTyped(int row, int column, const QString& text)
{
    if (row < 0 || row >= intDB->Posting.size())
        return;
    // Judged on the text typed, as a share of the file is: a refused share keeps the one held.
    if (const std::optional<double> percent = TypedPercentage::Read(text, kShare))
        intDB->SetShare(row, *percent);
    else
        lbA->CellValue(row, column, intDB->Posting[row].percentage);
}

void wDaybook::lbA_CellPopUpChanged(int row, int, const QString& newText, const QString&)
{
    intDB->SetAccount(row, newText);
}

void wDaybook::btnPlus_Action()
{
    intDB->AddPosting(QStringLiteral("Untitled"), 0);
    UpdateLB();
}

void wDaybook::btnMinus_Action()
{
    intDB->RemovePosting(lbA->ListIndex());
    UpdateLB();
}

void wDaybook::btnOKCancel_CancelClick()
{
    reject();
}

void wDaybook::btnOKCancel_OKClick()
{
    // Blanks and invisible characters at either end are no part of the name: the file,
    // its own name field and the lists all take the name without them.
    const QString name = DayBookFolder::TrimName(txtFileName->text());
    if (name.isEmpty()) {
        KVUtils::MsgBox(kNoFileName);
        txtFileName->setFocus();
        return;
    }
    // A value read damaged (of the wrong type, a share with more than six decimals or beyond
    // 10,000 %) stays out of the file until the user replaces it: never rounded, never rewritten.
    if (const QString damage = intDB->Damage(); !damage.isEmpty()) {
        KVUtils::MsgBox(DayBookInOut::NotSavedMessage(damage));
        return;
    }
    if (!intDB->Balanced()) {
        KVUtils::MsgBox(kNotBalanced);
        return;
    }
    const QString folder = rbSales->isChecked() ? Common::folderSalesDayBook : Common::folderExpensesDayBook;
    // The name becomes a file of the chosen folder and never leaves it.
    const QString path = DayBookFolder::SavePath(folder, name);
    if (path.isEmpty()) {
        KVUtils::MsgBox(DayBookFolder::InvalidNameMessage(name));
        return;
    }
    txtFileName->setText(name);
    intDB->FileName = name;
    intDB->FileType = QStringLiteral("Daybook Control File");
    intDB->outFile = path;
    // The writer takes fractions; the percentages typed come back if the write fails,
    // so they are never divided twice.
    QVector<double> typedShares;
    for (struct_postto& posting : intDB->Posting) {
        typedShares.append(posting.percentage);
        posting.percentage /= 100.0;
    }
    if (!intDB->SaveFile()) {
        for (qsizetype i = 0; i < typedShares.size(); ++i)
            intDB->Posting[i].percentage = typedShares.at(i);
        return;
    }
    if (rbExpense->isChecked())
        Common::loadEDBJSON();
    else
        Common::loadSDBJSON();
    accept();
}
