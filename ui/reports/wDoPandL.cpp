#include "ui/reports/wDoPandL.h"

#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/ShownText.h"
#include "controls/OKCancel.h"
#include "db/DBAcMov.h"
#include "db/DBModule.h"
#include "db/DBTransactions.h"
#include "posting/EntryWriter.h"
#include "posting/PostingMessages.h"
#include "ui/main/SheetModal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

QPointer<wDoPandL> openSheet;

// The trimmed, upper-case type letter of an account; none when the chart lacks it.
std::optional<QString> AccountType(const QString& accountID)
{
    const RecordSetPtr rs = DBModule::SQLSelect(
        QStringLiteral("SELECT Accounts.acType FROM Accounts WHERE Accounts.acctID = '[a]' "
                       "AND lower(Accounts.acctID COLLATE \"BINARY\") = lower('[a]' COLLATE \"BINARY\")"),
        {{QStringLiteral("[a]"), accountID}, {QStringLiteral("[a]"), accountID}});
    if (!rs || rs->AtEnd())
        return std::nullopt;
    return rs->Field(QStringLiteral("acType")).StringValue().trimmed().toUpper();
}

bool IsExpenseOrRevenue(const QString& type)
{
    return type == QLatin1String("E") || type == QLatin1String("R");
}

QString NotClosing()
{
    return QStringLiteral(", so the posting would not bring the year to zero. Nothing was posted.");
}

QLabel* AccountLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);   // an account's id from its control file, as the lists show it
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    return label;
}

} // namespace

wDoPandL::wDoPandL(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Profit & Loss"));
    resize(460, 190);

    m_Label1 = new QLabel(QStringLiteral("Accrued Profit and Loss Account"), this);
    m_lblAPL = AccountLabel(this);
    m_Label2 = new QLabel(QStringLiteral("Profit and Loss Revenue Account"), this);
    m_lblPL = AccountLabel(this);
    m_Label5 = new QLabel(QStringLiteral("Year to Finalise"), this);
    m_puYear = new QComboBox(this);
    m_puYear->setMinimumContentsLength(11);   // "2016 - 2017"
    m_btnOKCanc = new OKCancel(this);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);
    grid->addWidget(m_Label1, 0, 0);
    grid->addWidget(m_lblAPL, 0, 1);
    grid->addWidget(m_Label2, 1, 0);
    grid->addWidget(m_lblPL, 1, 1);
    grid->addWidget(m_Label5, 2, 0);
    grid->addWidget(m_puYear, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(m_btnOKCanc, 0, Qt::AlignRight | Qt::AlignBottom);

    m_btnOKCanc->btnOK()->setEnabled(false);
    connect(m_btnOKCanc, &OKCancel::OKClick, this, [this] { btnOKCanc_OKClick(); });
    connect(m_btnOKCanc, &OKCancel::CancelClick, this, [this] { btnOKCanc_CancelClick(); });
}

wDoPandL::~wDoPandL()
{
    if (openSheet == this)
        openSheet = nullptr;
}

wDoPandL* wDoPandL::Instance()
{
    if (!openSheet)
        openSheet = new wDoPandL;
    return openSheet.data();
}

void wDoPandL::ShowMe(QWidget* parent)
{
    Update();
    SheetModal::Run(this, parent);
    // Closed by OK or Cancel: the next use builds a fresh sheet.
    if (openSheet == this)
        openSheet = nullptr;
    deleteLater();
}

void wDoPandL::Update()
{
    m_lblPL->setText(ShownText::Visible(Common::ProfitLossAccount));
    m_lblAPL->setText(ShownText::Visible(Common::AccruedProfitLossAccount));
    m_puYear->clear();
    DBModule::UpdatePLYears();
    const QString sql = DBModule::GetSQL(QStringLiteral("PLYearList"));
    const RecordSetPtr rs = sql.trimmed().isEmpty() ? nullptr : DBModule::SQLSelect(sql, {});
    if (!rs && !sql.trimmed().isEmpty())
        DBModule::ShowReadError();   // no year is offered that could not be read
    for (; rs && !rs->AtEnd(); rs->MoveNext()) {
        // A result that rounds to no cent has nothing left to post.
        if (!rs->Field(QStringLiteral("ProfitLoss")).CurrencyValue().RoundedToCents().IsZero())
            m_puYear->addItem(rs->Field(QStringLiteral("txt")).StringValue());
    }
    m_puYear->setCurrentIndex(m_puYear->count() > 0 ? 0 : -1);
    // With no year to finalise there is nothing to post.
    m_btnOKCanc->btnOK()->setEnabled(m_puYear->count() > 0);
}

void wDoPandL::btnOKCanc_CancelClick()
{
    reject();
}

void wDoPandL::btnOKCanc_OKClick()
{
    if (UpdatePandL())
        accept();
}

bool wDoPandL::AccountsCanClose() const
{
    const QString accrued = Common::AccruedProfitLossAccount;
    const QString profitLoss = Common::ProfitLossAccount;
    if (accrued.compare(profitLoss, Qt::CaseInsensitive) == 0) {
        KVUtils::MsgBox(QStringLiteral("The Accrued Profit and Loss Account and the Profit and Loss Account are both ")
                        + ShownText::Visible(accrued) + NotClosing());
        return false;
    }
    const std::optional<QString> profitLossType = AccountType(profitLoss);
    if (!profitLossType) {
        KVUtils::MsgBox(PostingMessages::NoAccount(profitLoss));
        return false;
    }
    if (!IsExpenseOrRevenue(*profitLossType)) {
        KVUtils::MsgBox(QStringLiteral("The Profit and Loss Account ") + ShownText::Visible(profitLoss)
                        + QStringLiteral(" is not an expense or revenue account") + NotClosing());
        return false;
    }
    const std::optional<QString> accruedType = AccountType(accrued);
    if (!accruedType) {
        KVUtils::MsgBox(PostingMessages::NoAccount(accrued));
        return false;
    }
    if (IsExpenseOrRevenue(*accruedType)) {
        KVUtils::MsgBox(QStringLiteral("The Accrued Profit and Loss Account ") + ShownText::Visible(accrued)
                        + QStringLiteral(" is an expense or revenue account") + NotClosing());
        return false;
    }
    return true;
}

bool wDoPandL::UpdatePandL()
{
    if (m_puYear->currentIndex() < 0)
        return false;
    const QString year = m_puYear->currentText();

    // The amount is the one the books give now, not the one shown when the sheet opened.
    // A failed read is not taken for a year with nothing left: the sheet stays open, nothing posted.
    Currency profitLoss;
    const QString sql = DBModule::GetSQL(QStringLiteral("PLYearList"));
    if (sql.trimmed().isEmpty())
        return false;   // a missing query has said so
    const RecordSetPtr rs = DBModule::SQLSelect(sql, {});
    if (!rs) {
        DBModule::ShowReadError();
        return false;
    }
    for (; !rs->AtEnd(); rs->MoveNext()) {
        if (rs->Field(QStringLiteral("txt")).StringValue().compare(year, Qt::CaseInsensitive) == 0) {
            // Amounts are posted in whole cents; a sum of older or imported amounts may hold more decimals.
            profitLoss = rs->Field(QStringLiteral("ProfitLoss")).CurrencyValue().RoundedToCents();
            break;
        }
    }
    // Nothing left to finalise (or the year is gone): nothing to post.
    if (profitLoss.IsZero())
        return true;
    if (!AccountsCanClose())
        return false;

    // The year's last day as the table of years holds it: a calendar date.
    const RecordSetPtr last = DBModule::SQLSelect(
        QStringLiteral("SELECT plyears.tdate FROM plyears WHERE plyears.txt = '[t]' ORDER BY plyears.fdate"),
        {{QStringLiteral("[t]"), year}});
    if (!last) {
        DBModule::ShowReadError();
        return false;
    }
    const QDate posted = !last->AtEnd() ? last->Field(QStringLiteral("tdate")).DateValue() : QDate();
    if (!posted.isValid())
        return true;

    const QString payee = (profitLoss.IsNegative() ? QStringLiteral("Loss for year ") : QStringLiteral("Profit for year "))
                          + year;
    DBTransactions header;
    header.DtPosted = posted;
    header.AcctID = Common::AccruedProfitLossAccount;
    header.TrnAmount = -profitLoss;
    header.Posted = QStringLiteral("Y");
    header.Origin = QStringLiteral("PANDL");

    std::vector<DBAcMov> movements(2);
    const QString accounts[] = {Common::AccruedProfitLossAccount, Common::ProfitLossAccount};
    const Currency amounts[] = {-profitLoss, profitLoss};
    for (int i = 0; i < 2; ++i) {
        DBAcMov& m = movements[i];
        m.Originator = QStringLiteral("PANDL");
        m.AcctID = accounts[i];
        m.DtPosted = posted;
        m.TrnType = QStringLiteral("PANDL");
        m.Payee = payee;
        m.TrnAmt = amounts[i];
    }
    // Written whole or not at all; the writer has shown why when it refuses.
    return EntryWriter::SaveEntry(header, movements);
}
