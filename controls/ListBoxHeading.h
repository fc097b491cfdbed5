#pragma once

#include <QColor>
#include <QHeaderView>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QPainter;
class QTableView;

// A drawn heading over a list: a gradient band with a frame and the column titles, each
// placed like its column. It is created inside the list and takes the list's top strip;
// the list's rows start below it. The titles come from the list's heading line
// ("InitialValue", titles separated by Tab).
class ListBoxHeading : public QWidget
{
    Q_OBJECT

public:
    // Throws std::logic_error("ListBoxHeading.Open: Not a listbox.") when the parent is no list.
    explicit ListBoxHeading(QWidget* list);

    QColor BackColorTop = QColor(QRgb(0xCCCCCC));
    QColor OutlineColor = QColor(QRgb(0x999999));
    QString TextFont = QStringLiteral("Gill Sans");
    int TextSize = 12;
    QColor TextColor = QColor(QRgb(0x000000));
    QColor BackColorBottom = QColor(QRgb(0xCCCCCC));
    int GradientFillOrientation = 0;   // 0 top to bottom, 1 left to right, other: none

    QTableView* AssociatedListbox() const { return m_list; }
    const QStringList& Heading() const { return m_heading; }

    // Sets the title font and measures the heading's height again (twice the text height).
    void SetTextFont(const QString& name, int size);
    // Places the heading again; nothing in the program needs it after opening.
    void Update() { SetMeUp(); }
    // After every refill: re-reads the titles, sets the column count, sizes the columns (a
    // typed grid by the rule of `ColumnFitting`, keeping the choices it was fitted with).
    void Resize();
    void RefreshHeader();
    // The whole title of the column at `pos` when the heading draws it cut; empty otherwise.
    QString TitleTip(const QPoint& pos) const;

    // How a title stands over a column of the given alignment: its text (a right-aligned one
    // with a blank after it), where it goes (0 left, 1 centred, 2 right) and its margin on
    // each side. Painting, the tool tip and the column fitting all read it.
    struct TitlePlace
    {
        QString text;
        int alignment = 0;
        int margin = 0;
    };
    static TitlePlace PlaceOf(const QString& title, int columnAlignment);

    // Drawing steps, public for their own tests.
    static void WriteString(QPainter& g, const QRect& area, const QString& text, int alignment, int margin);
    static void GradientFill(QPainter& g, const QSize& size, int orientation, const QColor& first, const QColor& second);
    static QVector<qint64> CalcStep(qint64 start, qint64 end, qint64 steps);
    // Percentage widths for a list that is not a typed grid.
    static void ResizeAlways(QTableView* list);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMeUp();
    void Place();
    QStringList Titles() const;
    void ConnectHeader();
    void MatchOpacity();

    QTableView* m_list = nullptr;
    QPointer<QHeaderView> m_watchedHeader;
    QStringList m_heading;
    int m_height = 0;
};
