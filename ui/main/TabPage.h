#pragma once

#include <QStringList>
#include <QWidget>

class QStackedWidget;
class PagePanelHeader;

// The shape shared by the work-area tab pages: a page panel within a margin of the tab
// page, a tab strip over its top edge, and one panel on each page inside its own margin.
class TabPage : public QWidget
{
    Q_OBJECT

public:
    explicit TabPage(QWidget* parent = nullptr);

    // Called by the concrete pages while they build their controls, in this order.
    QStackedWidget* MakePagePanel(const QString& name, int margin);
    void AddPage(QWidget* panel, int margin);
    // A new panel of the given class, named, on a page of its own; built inside the tab
    // page, so that it knows while it opens that it is part of a window.
    template <class Panel>
    Panel* NewPage(const QString& name, int margin)
    {
        auto* panel = new Panel(this);
        panel->setObjectName(name);
        AddPage(panel, margin);
        return panel;
    }
    PagePanelHeader* MakeHeader(const QString& name, const QStringList& captions);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePagePanel();

    QStackedWidget* pagePanel = nullptr;
    PagePanelHeader* header = nullptr;
    int panelMargin = 0;
};
