/*
 * Draws a row of numbered arrow steps above a stacked page panel and turns clicks into page
 * changes. Opening, set off by the first showing unless called before, empties the step list,
 * moves the bar from the panel onto the panel's parent and emits Open, so steps have to be added
 * at or after Open. Painting divides the width among the steps and records their right edges in
 * mRHS; a mouse release looks its x up there, makes that step current, turns the page and emits
 * Action.
 */
#include "controls/kvStepBar.h"

#include "controls/ControlDrawing.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>

namespace {
constexpr int kBarHeight = 50;
constexpr int kCaptionBytes = 100;
const QString kFont = QStringLiteral("Gill Sans");

// Cut to the field's width without splitting a character.
QString FixedWidth(const QString& text)
{
    // Units are chopped from the end until the UTF-8 form fits: 60 two-byte letters take 120
    // bytes, so 50 remain.
    QString result = text;
    while (result.toUtf8().size() > kCaptionBytes) result.chop(1);
    // The loop may have taken just the low half of a surrogate pair; the high half alone is no
    // character, so it goes too.
    if (!result.isEmpty() && result.back().isHighSurrogate()) result.chop(1);
    return result;
}
}

kvStepBar::kvStepBar(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void kvStepBar::AddStep(const QString& top, const QString& bottom)
{
    mSteps.append({FixedWidth(top), FixedWidth(bottom), 0});
}

void kvStepBar::SetCurrentStep(qint64 value)
{
    // Clearing every step first keeps at most one current, and makes an out-of-range value such as
    // -1 a way to have none; the page then stays as it is.
    for (auto& step : mSteps) step.Current = 0;
    update();
    if (value < 0 || value > mSteps.size() - 1) return;
    mSteps[int(value)].Current = 1;
    update();
    if (QStackedWidget* pp = AssociatedPagePanel()) pp->setCurrentIndex(int(value));
}

qint64 kvStepBar::CurrentStep() const
{
    for (int i = 0; i < mSteps.size(); ++i)
        if (mSteps.at(i).Current == 1) return i;
    return -1;
}

void kvStepBar::Update()
{
    const QStackedWidget* pp = AssociatedPagePanel();
    if (!pp) return;
    resize(pp->width(), height());
    update();
}

void kvStepBar::Event_Open()
{
    if (mOpened) return;
    // Marked before the rest, because the show() below can bring showEvent, and with it this
    // method, in again.
    mOpened = true;
    mSteps.clear();
    mRHS.clear();
    resize(width(), kBarHeight);
    mPagePanel = nullptr;

    if (auto* pp = qobject_cast<QStackedWidget*>(parentWidget())) {
        mPagePanel = pp;
        const QRect panel = pp->geometry();
        if (QWidget* container = pp->parentWidget()) {
            setParent(container);
            show();
        }
        // The bar takes its 50 pixels from the panel: one at y 0 and 300 high ends up at y 50 and
        // 250 high.
        setGeometry(panel.x(), panel.y(), panel.width(), kBarHeight);
        pp->setGeometry(panel.x(), panel.y() + kBarHeight, panel.width(), panel.height() - kBarHeight);
        raise();
        pp->installEventFilter(this);   // keeps to the panel's left, top and right
    }
    if (!mPagePanel) hide();
    emit Open();
}

void kvStepBar::FollowPanel()
{
    const QStackedWidget* pp = AssociatedPagePanel();
    if (!pp) return;
    const QRect panel = pp->geometry();
    setGeometry(panel.x(), panel.y() - height(), panel.width(), height());
}

bool kvStepBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mPagePanel && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        FollowPanel();
    return QWidget::eventFilter(watched, event);
}

void kvStepBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Event_Open();
}

QPolygon kvStepBar::StepOutline(int w, int h)
{
    const int half = h / 2;
    QPolygon outline;
    // For 200 x 50 the corners are (0,0), (175,0), (199,25), (175,48) and (0,48).
    outline << QPoint(0, 0) << QPoint(w - half, 0) << QPoint(w - 1, half) << QPoint(w - half, h - 2)
            << QPoint(0, h - 2);
    return outline;
}

void kvStepBar::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    // The edges are rebuilt at each painting, so clicks are judged by what was last painted; with
    // no steps the list stays empty and no click hits.
    mRHS.clear();
    const int n = int(mSteps.size());
    if (n == 0) return;   // nothing to divide
    const int step = width() / n;
    int x = 0;
    for (int i = 0; i < n; ++i) {
        // The last step takes the remainder: 400 pixels for 3 steps give 133, 133 and 134, with
        // edges 133, 266 and 400.
        const int w = (i == n - 1) ? width() - step * (n - 1) : step;
        g.save();
        g.setClipRect(x, 0, w, height());
        g.translate(x, 0);
        x += w;
        mRHS.append(x);
        DrawStep(g, w, height(), i);
        g.restore();
    }
}

void kvStepBar::DrawStep(QPainter& g, int W, int H, qint64 i)
{
    const bool current = mSteps.at(int(i)).Current == 1;
    const QPolygon outline = StepOutline(W, H);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(Qt::NoPen);
    g.setBrush(current ? QColor(232, 255, 173) : QColor(207, 255, 216));
    g.drawPolygon(outline);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(current ? QColor(0xFF, 0x00, 0x00) : QColor(0x99, 0x99, 0x99), 2));
    g.drawPolygon(outline);
    g.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));

    // Numbered badge.
    QPixmap badge(20, 20);
    badge.fill(Qt::transparent);
    {
        // The inner block ends this painter before the badge is drawn on the bar.
        QPainter b(&badge);
        b.setRenderHint(QPainter::Antialiasing);
        b.setBrush(QColor(0x99, 0x99, 0x99));
        b.setPen(Qt::NoPen);
        b.drawEllipse(QRectF(0, 0, 20, 20));
        b.setBrush(Qt::NoBrush);
        b.setPen(QColor(0x66, 0x66, 0x66));
        b.drawEllipse(QRectF(0.5, 0.5, 19, 19));
        b.setFont(ControlDrawing::Font(kFont, 12, true));
        b.setPen(QColor(0xFF, 0xFF, 0xFF));
        ControlDrawing::WriteString(b, 20, 20, QString::number(i + 1), 1, 0);
    }
    g.drawPixmap(5, int((H - 20) / 2), badge);

    const QFont large = ControlDrawing::Font(kFont, 18);
    const QFont small = ControlDrawing::Font(kFont, 12);
    // Captions end where the arrow point begins: W 200 and H 50 leave 145 pixels from x 30, up to
    // 175.
    const int captionWidth = int(W - 30 - H / 2.0);
    const int largeHeight = QFontMetrics(large).height();
    const int smallHeight = QFontMetrics(small).height();

    g.save();
    g.setClipRect(30, 4, captionWidth, largeHeight + 4, Qt::IntersectClip);
    g.translate(30, 4);
    g.setFont(large);
    g.setPen(QColor(0x00, 0x00, 0xFF));
    ControlDrawing::WriteString(g, captionWidth, largeHeight + 4, mSteps.at(int(i)).Top, 0, 0);
    g.restore();

    const int bottomTop = (H - 8) - smallHeight;
    g.save();
    g.setClipRect(30, bottomTop, captionWidth, smallHeight + 4, Qt::IntersectClip);
    g.translate(30, bottomTop);
    g.setFont(small);
    g.setPen(QColor(0x80, 0x00, 0x40));
    ControlDrawing::WriteString(g, captionWidth, smallHeight + 4, mSteps.at(int(i)).Bottom, 0, 0);
    g.restore();
}

void kvStepBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();   // so that the release comes here
}

void kvStepBar::mouseReleaseEvent(QMouseEvent* event)
{
    const qint64 x = event->position().toPoint().x();
    qint64 clicked = -1;
    for (int i = 0; i < mRHS.size(); ++i) {
        // The first edge not left of the click wins: with edges 133, 266 and 400, x 200 gives step
        // 1.
        if (x <= mRHS.at(i)) {
            clicked = i;
            break;
        }
    }
    if (clicked < 0 || clicked == CurrentStep()) return;
    // Step and page change before Action goes out, so its receivers find CurrentStep() already
    // new.
    SetCurrentStep(clicked);
    emit Action(clicked);
}
