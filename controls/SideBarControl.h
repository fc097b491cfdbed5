#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

#include <QStackedWidget>

// One item's hit box in the side bar's coordinates.
struct struct_boxes
{
    qint64 Left = 0;
    qint64 Top = 0;
    qint64 Width = 0;
    qint64 Height = 0;
};

// A column of item captions at the left and, beside it, a framed area holding the
// page panel (a QStackedWidget created as the side bar's child); the selected item
// is an open tab into the frame and its page is shown.
class SideBarControl : public QWidget
{
    Q_OBJECT
public:
    explicit SideBarControl(QWidget* parent = nullptr);

    QString TextFont = QStringLiteral("System");
    qint64 TextSize = 0;
    QColor OutlineColor{0, 0, 0};
    QColor TextColor{0, 0, 0};
    QColor TextHighlightColor{0, 0, 0xFF};
    QColor BackgroundColor{0xFF, 0xFF, 0xFF};

    void AddItem(const QString& caption);
    qint64 ItemIndex() const { return mItemIndex; }
    void SetItemIndex(qint64 value);   // repaints and raises Change, every time
    void SetItem(qint64 index);

    // Runs once, by itself when first shown; owners may call it earlier.
    void Event_Open();

    QStackedWidget* AssociatedPagePanel() const { return mPagePanel; }
    QStringList Items() const { return mItems; }
    const QVector<struct_boxes>& Boxes() const { return boxes; }

    // The boxes for captions of the given (bold) text widths and line height, each
    // widened to the column width, which is also returned.
    static QVector<struct_boxes> BoxesFor(const QVector<double>& textWidths, qint64 lineHeight, qint64* columnWidth);

    static const QString kNoPagePanelMessage;

    // How the side bar asks the application to quit when it has no page panel. The
    // default queues QCoreApplication::exit, so it also works before the event loop
    // runs; tests record the request instead. An empty handler restores the default.
    using QuitHandler = std::function<void(int exitCode)>;
    static void SetQuitHandler(QuitHandler handler);

signals:
    void Open();
    void PopulateItems();
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void WString(QPainter& g, int w, int h, const QString& caption);

    QPointer<QStackedWidget> mPagePanel;
    QStringList mItems;
    qint64 mItemIndex = 0;
    QVector<struct_boxes> boxes;
    bool mOpened = false;
};
