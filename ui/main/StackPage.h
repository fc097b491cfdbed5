#pragma once

class QStackedWidget;
class QWidget;

// Pages of a page panel: each holds one panel inside an even margin, scrolled when the
// page is smaller than the panel needs.
class StackPage
{
public:
    static void Add(QStackedWidget* stack, QWidget* panel, int margin);
};
