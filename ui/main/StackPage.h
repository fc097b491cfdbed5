#pragma once

class QStackedWidget;
class QWidget;

// Pages of a page panel: each holds one panel inside an even margin, scrolled when the
// page is smaller than the panel needs.
class StackPage
{
public:
    static void Add(QStackedWidget* stack, QWidget* panel, int margin);
    // The width the page holding `panel` shows it in: what the panel may take without the page
    // scrolling sideways, whatever width its present layout asks. A panel on no page: its own.
    static int ShownWidth(const QWidget* panel);
};
