/*
 * Keeps a year pop-up, two buttons and a report list in step. Update reads the years, fills the
 * pop-up and ends in puYear_Change, which sets the buttons and calls FillSelected; that empties
 * the list and passes the year's dates to the derived page's FillList. Print and Excel take their
 * dates from the same selection. The pop-up's entries hold indexes into m_theYears, so the two
 * must be replaced together.
 */
#include "ui/reports/ReportYearPage.h"

#include "controls/ReadNote.h"
#include "controls/list/TypedListGrid.h"
#include "db/imDB.h"
#include "ui/reports/ReportListLook.h"
#include "ui/reports/ReportPictures.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ReportYearPage::ReportYearPage(const QString& headings, QWidget* parent)
    : QWidget(parent),
      m_theYears(QDate(), QDate())   // nothing is offered before the first Update
{
    resize(606, 300);

    m_Label1 = new QLabel(QStringLiteral("Select Year"), this);
    m_puYear = new QComboBox(this);
    m_puYear->setMinimumContentsLength(11);   // "2016 - 2017"
    m_btnPrint = new QPushButton(ReportPictures::Icon(QStringLiteral("print")), QStringLiteral("Print"), this);
    m_btnExcel = new QPushButton(ReportPictures::Icon(QStringLiteral("Excel")), QStringLiteral("Export to Excel"), this);

    m_list = new SpecialListbox(this);
    m_list->InitialValue = headings;
    // The account's name takes the room to spare; its id and type show whole.
    m_heading = ReportListLook::Apply(m_list, 0, {1, 2});

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->setContentsMargins(0, 0, 0, 8);
    top->addWidget(m_Label1);
    top->addWidget(m_puYear);
    top->addStretch(1);
    top->addWidget(m_btnPrint);
    top->addWidget(m_btnExcel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);

    m_btnPrint->setEnabled(false);
    m_btnExcel->setEnabled(false);

    // Nothing is filled during construction: FillList is pure virtual here, and the derived page
    // does not exist yet. The first fill waits for Update.
    connect(m_puYear, &QComboBox::currentIndexChanged, this, [this] { puYear_Change(); });
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { btnPrint_Action(); });
    connect(m_btnExcel, &QPushButton::clicked, this, [this] { btnExcel_Action(); });
}

void ReportYearPage::Update()
{
    m_theYears = ListOfYears();
    if (imDB::db && imDB::db->Error()) {
        // The years could not be read: none is offered, and the page says why it shows nothing.
        m_theYears = ListOfYears(QDate(), QDate());
        // Clearing would otherwise run puYear_Change; its work is done by hand below, and the note
        // is set last so that nothing clears it.
        const QSignalBlocker quiet(m_puYear);
        m_puYear->clear();
        m_list->DeleteAllRows();
        m_btnPrint->setEnabled(false);
        m_btnExcel->setEnabled(false);
        ReadNote::Failed(m_list);
        return;
    }
    {
        // Filled quietly: the list is filled once, below, for the newest year.
        const QSignalBlocker quiet(m_puYear);
        m_puYear->clear();
        // Counts down to put the newest year first: with three years the entries hold 2, 1, 0. The
        // signed index lets an empty list start at -1 and skip the loop.
        for (qint64 i = m_theYears.ListCount() - 1; i >= 0; --i)
            m_puYear->addItem(m_theYears.YearText(i), QVariant::fromValue(i));
        m_puYear->setCurrentIndex(m_puYear->count() > 0 ? 0 : -1);
    }
    // Called directly because the signals were blocked; this also refills the list when the
    // selected row is the same as before.
    puYear_Change();
}

void ReportYearPage::puYear_Change()
{
    const bool chosen = SelectedYear() >= 0;
    m_btnPrint->setEnabled(chosen);
    m_btnExcel->setEnabled(chosen);
    FillSelected();
}

qint64 ReportYearPage::SelectedYear() const
{
    // Without this test an empty selection would read as 0, a valid index, because an invalid
    // QVariant converts to 0.
    if (m_puYear->currentIndex() < 0)
        return -1;
    return m_puYear->currentData().toLongLong();
}

void ReportYearPage::FillSelected()
{
    // Emptied before the year is checked, so that with no selection neither old rows nor an old
    // note stay.
    m_list->DeleteAllRows();
    ReadNote::Clear(m_list);
    const qint64 year = SelectedYear();
    if (year < 0)
        return;
    FillList(m_theYears.FromDate(year), m_theYears.ToDate(year));
}

void ReportYearPage::btnPrint_Action()
{
    // Checked here too, as the method is public and can be called while the button is disabled.
    const qint64 year = SelectedYear();
    if (year >= 0)
        Print(m_theYears.FromDate(year), m_theYears.ToDate(year));
}

void ReportYearPage::btnExcel_Action()
{
    const qint64 year = SelectedYear();
    if (year >= 0)
        Export(m_theYears.FromDate(year), m_theYears.ToDate(year));
}
