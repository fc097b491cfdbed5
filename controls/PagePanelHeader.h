#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <QStackedWidget>

// One tab's horizontal extent in the header's coordinates.
struct struct_col_pos
{
    qint64 TabLeft = 0;
    qint64 TabRight = 0;
};

// A drawn strip of tabs over a page panel (QStackedWidget) that switches its pages.
// Create it as a child of the page panel; at open it lifts itself onto the panel's
// parent, over the panel's top edge, with one tab per page.
class PagePanelHeader : public QWidget
{
    Q_OBJECT
public:
    explicit PagePanelHeader(QWidget* parent = nullptr);

    QString InitialValue;                  // captions separated by the Tab character
    QString TextFont = QStringLiteral("System");
    qint64 TextSize = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    qint64 NumberTabs = 0;
    QStringList Header;
    qint64 AssignedPanel = 0;
    QColor TextColor{0, 0, 0};
    QColor BackgroundColor{0xFF, 0xFF, 0xC5};
    QColor HighlightColor{0xFF, 0xFF, 0x66};
    QColor HighlightTextColor{0x00, 0x00, 0xFF};
    QColor OutlineColor{0xE6, 0xE6, 0xE6};

    // Runs once, by itself when first shown; owners may call it earlier.
    void Event_Open();
    void doHeader();

    // Checked by type at each use, so that a panel being destroyed is never cast to what it no longer is.
    QStackedWidget* LinkedPagePanel() const { return qobject_cast<QStackedWidget*>(linkedPP.data()); }
    const QVector<struct_col_pos>& ColPos() const { return mColPos; }

signals:
    void Open();
    void Clicked(qint64 tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowPanel();

    QPointer<QObject> linkedPP;
    QVector<struct_col_pos> mColPos;
    bool mOpened = false;
};
