/*
 * Draws a strip of equal text panels and keeps it at the bottom of its parent. The setters store
 * their value and rebuild the two per-panel lists, PanelText and POrient, which share one index.
 * The first show fixes the font, places the bar and starts watching the parent's resizes. In a
 * paint, DrawPanels sets the panel step and text width that DrawStrings reads, so it has to run
 * first.
 */
#include "controls/InfoBar.h"

#include "controls/ControlDrawing.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int kBarHeight = 18;
constexpr int kRightGap = 14;
}

InfoBar::InfoBar(QWidget* parent) : QWidget(parent)
{
    qRegisterMetaType<QPainter*>("QPainter*");
    setFocusPolicy(Qt::NoFocus);
}

void InfoBar::Rebuild()
{
    SetupPanelText();
    SetupPanelOrientation();
    update();
}

void InfoBar::SetNumberPanels(qint64 value)
{
    if (value < 0) return;
    mNumberPanels = value;
    Rebuild();
}

void InfoBar::SetText(const QString& value)
{
    mText = value;
    Rebuild();
}

void InfoBar::SetOrientation(const QString& value)
{
    mOrientation = value;
    Rebuild();
}

void InfoBar::SetPanelText(qint64 panel, const QString& text, qint64 align)
{
    // Panels count from 1. The list's own size is checked too, because it is empty until a setter
    // or the first show builds it; a text set before that is dropped.
    if (panel < 1 || panel > mNumberPanels || panel > PanelText.size()) return;
    const int i = int(panel - 1);
    PanelText[i] = text;
    if (i < POrient.size()) {
        if (align == 0) POrient[i] = QStringLiteral("L");
        else if (align == 1) POrient[i] = QStringLiteral("R");
        else if (align == 2) POrient[i] = QStringLiteral("C");
    }
    update();
}

QString InfoBar::GetPanelText(qint64 panel) const
{
    if (panel < 1 || panel > mNumberPanels || panel > PanelText.size()) return QString();
    return PanelText.at(int(panel - 1));
}

void InfoBar::SetupPanelText()
{
    QString remembered;
    if (!PanelText.isEmpty()) remembered = PanelText.join(QLatin1Char(','));
    const int panels = int(mNumberPanels);
    while (PanelText.size() < panels) PanelText.append(QString());
    while (PanelText.size() > panels) PanelText.removeLast();

    const QStringList items = mText.split(QLatin1Char(','));
    // With 3 panels reading "a", "" and "" and mText "x,y", bound is 1 and the result is "a", "y",
    // "". With no panels it is -1 and both loops are skipped.
    const int bound = qMin(int(items.size()) - 1, panels - 1);
    for (int i = 0; i <= bound; ++i) PanelText[i] = items.at(i);

    // Texts already on the panels win over the items of Text.
    if (!remembered.isEmpty()) {
        const QStringList old = remembered.split(QLatin1Char(','));
        for (int i = 0; i <= bound && i < old.size(); ++i)
            if (!old.at(i).isEmpty()) PanelText[i] = old.at(i);
    }
}

void InfoBar::SetupPanelOrientation()
{
    const int panels = int(mNumberPanels);
    POrient.clear();
    const QStringList items = mOrientation.split(QLatin1Char(','));
    // Missing items mean left: "r,c" over 3 panels gives R, C, L. An item present but empty stays
    // empty, and DrawStrings skips that panel.
    for (int i = 0; i < panels; ++i)
        POrient.append(i < items.size() ? items.at(i).toUpper() : QStringLiteral("L"));
}

void InfoBar::Event_Open()
{
    if (mOpened) return;
    mOpened = true;
    mPrintFont = QStringLiteral("Gill Sans");
    mTextSize = kBarHeight - 5;
    FollowParent();
    if (parentWidget()) parentWidget()->installEventFilter(this);
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (PanelText.isEmpty()) {
        SetupPanelText();
        SetupPanelOrientation();
    }
    emit Open();
}

// Anchored left, right and bottom: the bar keeps to the bottom edge, 14 short of the right.
void InfoBar::FollowParent()
{
    QWidget* window = parentWidget();
    if (!window) {
        resize(width(), kBarHeight);
        return;
    }
    setGeometry(0, window->height() - kBarHeight, window->width() - kRightGap, kBarHeight);
}

bool InfoBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) FollowParent();
    return QWidget::eventFilter(watched, event);
}

void InfoBar::showEvent(QShowEvent* event)
{
    Event_Open();
    QWidget::showEvent(event);
}

void InfoBar::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.setFont(ControlDrawing::Font(mPrintFont, mTextSize));
    const QFontMetrics fm = g.fontMetrics();
    // The font height cancels out, leaving (height + ascent) / 2 - 2: 18 and 12 give 13.
    yPos = qint64((height() - fm.height()) / 2.0 + (fm.height() + fm.ascent()) / 2.0 - 2);

    g.fillRect(rect(), BackgroundColor);
    g.setPen(OutlineColor);
    ControlDrawing::OutlineRect(g, 0, 0, width(), height());

    // Receivers draw over the background but under the separators and texts. The painter ends with
    // this paint, so they must be connected directly, and put back a font they change, as
    // DrawStrings measures with it.
    emit Paint(&g);

    DrawPanels(g);
    DrawStrings(g);
}

void InfoBar::DrawPanels(QPainter& g)
{
    const qint64 n = qMax<qint64>(1, mNumberPanels);
    if (n == 1) {
        mMaxTextWidth = width() - 4;
        mPanelStep = 0;
        return;
    }
    // Whole-pixel division: a width of 786 with 4 panels gives a step of 196, a text width of 192
    // and 2 pixels left over at the right.
    mPanelStep = width() / n;
    mMaxTextWidth = mPanelStep - 4;
    g.setPen(OutlineColor);
    for (qint64 k = 1; k <= n - 1; ++k)
        g.drawLine(int(k * mPanelStep), 0, int(k * mPanelStep), height() - 1);
    // A bar of several panels always shows the alignments of Orientation.
    SetupPanelOrientation();
}

void InfoBar::DrawStrings(QPainter& g)
{
    g.setPen(TextColor);
    const QFontMetricsF fm(g.font());
    for (int i = 0; i < mNumberPanels && i < PanelText.size(); ++i) {
        const QString orient = i < POrient.size() ? POrient.at(i) : QString();
        // In the second of 4 panels on a bar 786 wide, x0 is 198: a text 50 wide starts at 340
        // when right-aligned and at 269 when centred.
        const qint64 x0 = i * mPanelStep + 2;
        // The width of what is drawn: a shortened text stays inside its panel.
        const QString shown = g.fontMetrics().elidedText(PanelText.at(i), Qt::ElideRight, int(qMax<qint64>(0, mMaxTextWidth)));
        const double w = fm.horizontalAdvance(shown);
        qint64 x;
        if (orient == QLatin1String("L")) x = x0;
        else if (orient == QLatin1String("R")) x = qint64(x0 + mMaxTextWidth - w);
        else if (orient == QLatin1String("C")) x = qint64(x0 + mMaxTextWidth / 2.0 - w / 2.0);
        else continue;
        ControlDrawing::DrawCondensed(g, int(x), int(yPos), PanelText.at(i), int(mMaxTextWidth));
    }
}
