#include "ui/main/AccountLedger.h"

#include "controls/ListBoxHeading.h"
#include "controls/kvaSplitter.h"
#include "db/imDB.h"
#include "ui/main/ccActData.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

AccountLedger::AccountLedger(const QStringList& accountTypes, const QString& splitterName, QWidget* parent)
    : QWidget(parent), m_accountTypes(accountTypes)
{
    resize(768, 504);

    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet("QListWidget::item { height: 24px; }");

    m_ListBoxHeading1 = new ListBoxHeading(m_list);
    m_ListBoxHeading1->TextFont = "Gill Sans";
    m_ListBoxHeading1->TextSize = 14;
    m_ListBoxHeading1->TextColor = QColor(255, 255, 102);
    m_ListBoxHeading1->BackColorTop = QColor(0, 128, 255);
    m_ListBoxHeading1->BackColorBottom = QColor(102, 255, 255);
    m_ListBoxHeading1->GradientFillOrientation = 0;
    m_ListBoxHeading1->OutlineColor = QColor(153, 153, 153);

    m_ActData = new ccActData(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (splitterName.isEmpty()) {
        auto* left = new QVBoxLayout;
        left->setSpacing(0);
        left->addWidget(m_ListBoxHeading1);
        left->addWidget(m_list, 1);
        m_list->setFixedWidth(300);
        layout->setSpacing(16);
        layout->addLayout(left);
        layout->addWidget(m_ActData, 1);
    } else {
        m_WindowSplitter1 = new kvaSplitter(this);
        m_WindowSplitter1->NameForPrefs = splitterName;
        layout->setSpacing(0);
        layout->addWidget(m_WindowSplitter1);
        connect(m_WindowSplitter1, &kvaSplitter::Open, this, [this] { WindowSplitter1_Open(); });
    }

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { AccountList_Change(); });
}

void AccountLedger::WindowSplitter1_Open()
{
    if (!m_WindowSplitter1)
        return;
    // The heading stands over the list, so it is stacked first on the same side.
    m_WindowSplitter1->AddControl(m_ListBoxHeading1, true);
    m_WindowSplitter1->AddControl(m_list, true);
    m_WindowSplitter1->AddControl(m_ActData, false);
    m_WindowSplitter1->SetPosition(301);   // the design place, unless a stored one follows
}

void AccountLedger::Update()
{
    const int serial = ++m_fillSerial;
    m_list->clear();
    if (!imDB::db)
        return;

    QStringList conditions;
    QVariantList values;
    for (const QString& type : m_accountTypes) {
        conditions << "Accounts.acType = ?";
        values << type;
    }
    const RecordSetPtr rs = imDB::db->SQLSelect(
        "Select Accounts.acName, Accounts.acctID FROM Accounts WHERE " + conditions.join(" OR ") +
            " ORDER BY LOWER(Accounts.acName), Accounts.acName",
        values);
    if (!rs)
        return;

    while (!rs->AtEnd()) {
        auto* item = new QListWidgetItem(rs->Field("acName").StringValue());
        item->setData(Qt::UserRole, rs->Field("acctID").StringValue());
        m_list->addItem(item);
        rs->MoveNext();
        QCoreApplication::processEvents();
        if (serial != m_fillSerial)
            return;   // a newer refill ran while this one yielded
    }
}

void AccountLedger::AccountList_Change()
{
    const int index = m_list->currentRow();
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty() || index < 0)
        return;
    m_ActData->Update(chosen.first()->data(Qt::UserRole).toString());
}
