/*
 * Edits the start of the financial year and the two profit-and-loss accounts stored in
 * YearStart.json. Update reads the file into a fresh YearInfo, settles the date to show, then
 * fills the pop-ups, which stay disabled unless the file loaded with a valid start date. Each
 * choice changes that object and goes through Save, which writes it and then has Common renew the
 * program's year start. Month and day share one path, ApplyMonthDay, so they always form a real
 * date.
 */
#include "ui/maintenance/ccYearStart.h"

#include "core/Common.h"
#include "core/kvExtendsDate.h"
#include "controls/ShownPopUp.h"
#include "db/DBModule.h"
#include "posting/CommonLoaders.h"
#include "posting/YearInfo.h"

#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kAccountLetters = 12;   // of an account's name, shown at the least

// The place given holds only until the layouts set up at the end of the constructor take over.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}

QComboBox* NewPopup(QWidget* parent, const char* name, const QRect& place)
{
    auto* popup = new QComboBox(parent);
    popup->setObjectName(QString::fromLatin1(name));
    popup->setGeometry(place);
    return popup;
}

}   // namespace

ccYearStart::ccYearStart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ccYearStart"));
    Label1 = NewLabel(this, "Label1", QStringLiteral("Year Start"), QRect(20, 20, 418, 20));
    QFont title = Label1->font();
    title.setPointSize(16);
    Label1->setFont(title);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(20, 52, 418, 228);
    // The rows sit in the group box; their places are given in the page's coordinates.
    const QPoint box(20, 52);
    // Subtracting the box's corner turns page coordinates into the group box's own: (40, 72)
    // becomes (20, 20).
    Label2 = NewLabel(GroupBox1, "Label2", QStringLiteral("Accrued P&L Account"),
                      QRect(QPoint(40, 72) - box, QSize(150, 20)));
    puAPL = NewPopup(GroupBox1, "puAPL", QRect(QPoint(221, 71) - box, QSize(197, 22)));
    Label6 = NewLabel(GroupBox1, "Label6", QStringLiteral("P&L For Year"), QRect(QPoint(40, 104) - box, QSize(150, 20)));
    puPLY = NewPopup(GroupBox1, "puPLY", QRect(QPoint(221, 103) - box, QSize(197, 22)));
    Label3 = NewLabel(GroupBox1, "Label3", QStringLiteral("Start Month"), QRect(QPoint(40, 147) - box, QSize(150, 20)));
    puSM = NewPopup(GroupBox1, "puSM", QRect(QPoint(221, 146) - box, QSize(71, 22)));
    Label4 = NewLabel(GroupBox1, "Label4", QStringLiteral("Start Day"), QRect(QPoint(40, 180) - box, QSize(150, 20)));
    puSD = NewPopup(GroupBox1, "puSD", QRect(QPoint(221, 179) - box, QSize(71, 22)));
    Label5 = NewLabel(GroupBox1, "Label5", QStringLiteral("Current Start Date"),
                      QRect(QPoint(40, 212) - box, QSize(150, 20)));
    lblCurr = NewLabel(GroupBox1, "lblCurr", QString(), QRect(QPoint(221, 212) - box, QSize(150, 20)));

    // The user's own choice only: filling and selecting by code runs no handler.
    connect(puAPL, &QComboBox::activated, this, [this] { puAPL_Change(); });
    connect(puPLY, &QComboBox::activated, this, [this] { puPLY_Change(); });
    connect(puSM, &QComboBox::activated, this, [this] { puSM_Change(); });
    connect(puSD, &QComboBox::activated, this, [this] { puSD_Change(); });

    // Laid out, so that a narrow pane shortens the account pop-ups rather than cutting them
    // off, and never goes below what shows a start of each account's name.
    for (QComboBox* account : {puAPL, puPLY}) {
        // The preferred width now follows the minimum contents length, not the longest account
        // name, so one long name cannot widen the pane.
        account->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        account->setMinimumContentsLength(kAccountLetters);
        account->setMinimumWidth(account->minimumSizeHint().width());
    }
    for (QComboBox* number : {puSM, puSD})
        number->setMinimumWidth(71);
    auto* rows = new QGridLayout(GroupBox1);
    rows->setContentsMargins(20, 12, 20, 12);
    rows->setHorizontalSpacing(20);
    rows->setVerticalSpacing(10);
    // The order here is the order of the rows, from 0 at the top to 4.
    const std::pair<QLabel*, QWidget*> pairs[] = {
        {Label2, puAPL}, {Label6, puPLY}, {Label3, puSM}, {Label4, puSD}, {Label5, lblCurr}};
    int row = 0;
    for (const auto& [label, field] : pairs) {
        rows->addWidget(label, row, 0);
        const bool wide = field == puAPL || field == puPLY || field == lblCurr;
        // An empty alignment lets a field fill its cell; the month and day stay narrow at the
        // left.
        rows->addWidget(field, row, 1, wide ? Qt::Alignment() : Qt::AlignLeft);
        ++row;
    }
    rows->setColumnStretch(1, 1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(12);
    page->addWidget(Label1);
    page->addWidget(GroupBox1);
    // Takes the spare height, so the title and the box stay at the top.
    page->addStretch(1);
    resize(458, 300);
}

// Defined here because deleting yi needs the complete YearInfo, which the header only declares.
ccYearStart::~ccYearStart() = default;

// Also guards the month and day arithmetic: callers read yi->Start only after this has returned
// true.
bool ccYearStart::Editable() const
{
    return yi && yi->Loaded() && yi->Start.isValid();
}

void ccYearStart::Update()
{
    yi = std::make_unique<YearInfo>();
    yi->InFile(QDir(Common::folderJSON).filePath(QStringLiteral("YearStart.json")));
    // Runs before the pop-ups are filled because it can move the start back a year, and 29
    // February then becomes 28 February; ShowMonthDay must see the final date.
    UpdateDate();
    puAPL->clear();
    puPLY->clear();
    puSM->clear();
    puSD->clear();
    for (int month = 1; month <= 12; ++month)
        puSM->addItem(QString::number(month));
    // Always 31 days, whatever the month; ApplyMonthDay brings a day past the month's end back to
    // its last.
    for (int day = 1; day <= 31; ++day)
        puSD->addItem(QString::number(day));
    const bool editable = Editable();
    if (editable) {
        ShowMonthDay();
        ShownPopUp::Add(puAPL, DBModule::AllALAccounts());
        ShownPopUp::Choose(puAPL, yi->AccPL);
        ShownPopUp::Add(puPLY, DBModule::AllERAccounts());
        ShownPopUp::Choose(puPLY, yi->YearPL);
    } else {
        // Qt selects the first item added to an empty pop-up, so without this an unreadable file
        // would seem to start on 1 January.
        puSM->setCurrentIndex(-1);
        puSD->setCurrentIndex(-1);
    }
    // A file that could not be read is never written over from here.
    for (QComboBox* popup : {puAPL, puPLY, puSM, puSD})
        popup->setEnabled(editable);
}

void ccYearStart::ShowMonthDay()
{
    // Items count from 0: 6 April selects index 3 for the month and index 5 for the day.
    puSM->setCurrentIndex(yi->Start.month() - 1);
    puSD->setCurrentIndex(yi->Start.day() - 1);
}

// Without an editable file the label falls back to the year start the program is using, or to
// blank if that is invalid.
void ccYearStart::UpdateDate()
{
    if (!Editable()) {
        lblCurr->setText(Common::YearStart.isValid() ? Common::YearStart.toString(Qt::ISODate) : QString());
        return;
    }
    const QDate today = kvExtendsDate::Today();
    // A start still to come means the current year began a year earlier: on 10 February 2025, 1
    // April 2025 becomes 1 April 2024. Only yi changes here; nothing is written.
    if (yi->Start > today)
        yi->Start = yi->Start.addYears(-1);
    lblCurr->setText(yi->Start.toString(Qt::ISODate));
}

// The program's year start is renewed only after a successful write. On failure Update has already
// replaced yi, so a caller that goes on using it must check the result.
bool ccYearStart::Save()
{
    if (!yi->SaveData()) {
        Update();   // the page shows what is stored
        return false;
    }
    Common::SetYearStart();
    return true;
}

void ccYearStart::ApplyMonthDay(int month, int day)
{
    if (!Editable() || month < 1 || month > 12 || day < 1)
        return;
    const int year = yi->Start.year();
    // The year is kept and the day clamped: 31 January with month 4 chosen gives 30 April, and day
    // 29 in February 2023 gives 28.
    yi->Start = QDate(year, month, qMin(day, QDate(year, month, 1).daysInMonth()));
    if (!Save())
        return;
    // The date the program now uses, never one a year earlier.
    if (Common::YearStart.isValid())
        yi->Start = Common::YearStart;
    // Shows the day again after clamping, so the pop-up agrees with the date kept.
    ShowMonthDay();
    UpdateDate();
}

void ccYearStart::puAPL_Change()
{
    if (!Editable() || puAPL->currentIndex() < 0)
        return;
    // The item's data is stored, not the text shown.
    yi->AccPL = puAPL->currentData().toString();
    Save();
}

void ccYearStart::puPLY_Change()
{
    if (!Editable() || puPLY->currentIndex() < 0)
        return;
    yi->YearPL = puPLY->currentData().toString();
    Save();
}

void ccYearStart::puSM_Change()
{
    // Checked here as well as in ApplyMonthDay, because yi->Start is read for the argument before
    // that call begins.
    if (Editable())
        ApplyMonthDay(puSM->currentText().toInt(), yi->Start.day());
}

void ccYearStart::puSD_Change()
{
    if (Editable())
        ApplyMonthDay(yi->Start.month(), puSD->currentText().toInt());
}
