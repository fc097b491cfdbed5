/*
 * Paints a column of captions and keeps a stacked widget beside it. Event_Open finds that stack
 * among the direct children, then has slots of PopulateItems refill the emptied list before the
 * first item is selected.
 */
#pragma once
// TEMPORARY stand-in for the side bar until it is on main; removed at the merge.

#include <QPainter>
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

class SideBarControl : public QWidget
{
    Q_OBJECT
public:
    explicit SideBarControl(QWidget* parent = nullptr) : QWidget(parent) {}
    QStringList Items;
    qint64 mItemIndex = -1;
    QStackedWidget* pp = nullptr;
    void AddItem(const QString& c) { Items << c; }
    qint64 ItemIndex() const { return mItemIndex; }
    // The stack turns its page in the paint that update() schedules, so directly connected slots
    // of Change run first.
    void SetItemIndex(qint64 i) { mItemIndex = i; update(); emit Change(); }
    void Event_Open() { pp = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly); Items.clear(); mItemIndex = -1; emit PopulateItems(); emit Open(); if (!Items.isEmpty()) { mItemIndex = 0; pp->setCurrentIndex(0); } }
signals:
    void Open();
    void PopulateItems();
    void Change();
protected:
    void paintEvent(QPaintEvent*) override { QPainter p(this); for (int i = 0; i < Items.size(); ++i) p.drawText(6, 20 + 26 * i, Items[i]); if (pp) { pp->setGeometry(101, 1, width() - 102, height() - 2); pp->setCurrentIndex(mItemIndex); } }
};
