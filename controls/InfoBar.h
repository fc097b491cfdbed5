#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

// The status bar along the bottom of the main window: equal panels, each showing
// one line of text aligned left, centred or right.
class InfoBar : public QWidget
{
    Q_OBJECT
public:
    explicit InfoBar(QWidget* parent = nullptr);

    qint64 NumberPanels() const { return mNumberPanels; }
    void SetNumberPanels(qint64 value);   // below 0 is refused
    QString Text() const { return mText; }
    void SetText(const QString& value);
    QString Orientation() const { return mOrientation; }
    void SetOrientation(const QString& value);

    QColor BackgroundColor{0xFF, 0xFF, 0xFF};
    QColor OutlineColor{0xE6, 0xE6, 0xE6};
    QColor TextColor{0x66, 0x66, 0x66};

    // align: 0 "L", 1 "R", 2 "C", other values keep the panel's alignment.
    void SetPanelText(qint64 panel, const QString& text, qint64 align);
    QString GetPanelText(qint64 panel) const;

    // Places the bar along its parent's bottom edge; runs once, by itself when first shown.
    void Event_Open();

    // What the last paint worked out (read-only).
    QString PrintFont() const { return mPrintFont; }
    qint64 TextSize() const { return mTextSize; }
    qint64 PanelStep() const { return mPanelStep; }
    qint64 MaxTextWidth() const { return mMaxTextWidth; }
    QStringList PanelAlignments() const { return POrient; }

signals:
    void Open();
    void Paint(QPainter* g);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawStrings(QPainter& g);
    void DrawPanels(QPainter& g);
    void SetupPanelOrientation();
    void SetupPanelText();
    void Rebuild();
    void FollowParent();

    qint64 mNumberPanels = 1;
    QString mText;
    QString mOrientation = QStringLiteral("L");
    QStringList PanelText;
    QStringList POrient;
    QString mPrintFont;
    qint64 mTextSize = 0;
    qint64 yPos = 0;
    qint64 mPanelStep = 0;
    qint64 mMaxTextWidth = 0;
    bool mOpened = false;
};
