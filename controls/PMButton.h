#pragma once

#include <QColor>
#include <QWidget>

// The small square drawn button under the lists: a plus, minus or modify glyph,
// lit while the pointer is over it, nudged while pressed; Action on release.
class PMButton : public QWidget
{
    Q_OBJECT
public:
    explicit PMButton(QWidget* parent = nullptr);

    // A square button of `size` with the glyph `plusMinus`, named for the tests and the look-ups.
    static PMButton* Make(QWidget* parent, const QString& name, qint64 plusMinus, int size);

    qint64 PlusMinus = 0;   // 0 plus, 1 minus, 2 modify picture, other: no glyph
    QColor BackgroundColor{0xFF, 0xFF, 0xFF};
    QColor FocusColor{0xCC, 0xCC, 0xCC};
    QColor OutlineColor{0, 0, 0};
    QColor TextColor{0, 0, 0};
    qint64 Spacing = 4;

    bool CursorOver() const { return mCursorOver; }
    bool ButtonDown() const { return mButtonDown; }

signals:
    void Action();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Event_MouseEnter();
    void Event_MouseExit();
    void PaintPlus(QPainter& g, int w, int h);
    void PaintMinus(QPainter& g, int w, int h);
    void PaintMod(QPainter& g, int w, int h);
    void PaintBars(QPainter& g, int w, int h, bool vertical);

    bool mCursorOver = false;
    bool mButtonDown = false;
};
