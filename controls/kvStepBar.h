#pragma once

#include <QPointer>
#include <QPolygon>
#include <QString>
#include <QVector>
#include <QWidget>

#include <QStackedWidget>

// One step of the bar; captions are held to 100 bytes of UTF-8.
struct struct_Steps
{
    QString Top;
    QString Bottom;
    qint64 Current = 0;
};

// A bar of numbered arrow-shaped steps over a page panel (QStackedWidget): a click
// on another step makes it current, shows its page and raises Action. Create it as
// a child of the page panel; at open it moves onto the panel's parent above the panel.
class kvStepBar : public QWidget
{
    Q_OBJECT
public:
    explicit kvStepBar(QWidget* parent = nullptr);

    void AddStep(const QString& top, const QString& bottom);
    void SetCurrentStep(qint64 value);
    qint64 CurrentStep() const;
    void Update();   // width follows the page panel's

    // Runs once, by itself when first shown; owners may call it earlier.
    void Event_Open();

    // Checked by type at each use, so that a panel being destroyed is never cast to what it no longer is.
    QStackedWidget* AssociatedPagePanel() const { return qobject_cast<QStackedWidget*>(mPagePanel.data()); }
    const QVector<struct_Steps>& Steps() const { return mSteps; }
    const QVector<qint64>& RHS() const { return mRHS; }

    // A step's outline on a surface of w x h: a box whose right end is an arrow point.
    static QPolygon StepOutline(int w, int h);

signals:
    void Open();
    void Action(qint64 step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawStep(QPainter& g, int w, int h, qint64 i);
    void FollowPanel();

    QVector<struct_Steps> mSteps;
    QVector<qint64> mRHS;
    QPointer<QObject> mPagePanel;
    bool mOpened = false;
};
