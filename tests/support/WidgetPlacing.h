// Looks at a window as a user sees it: controls that overlap or leave their parent, texts that
// their pop-up, field or label cuts, and the work areas of the main window one by one.
#pragma once

#include <QString>
#include <QStringList>

class QSplitter;
class QWidget;
class PagePanelHeader;
class ccMain;

class WidgetPlacing
{
public:
    // The widget's class, object name and the start of its text, for messages.
    static QString NameOf(const QWidget* widget);
    // Qt's own controls whose parts lie over each other by design.
    static bool IsComposite(const QWidget* widget);
    static bool InsideComposite(const QWidget* widget);
    // A heading laid over what it heads: a list's title row, a page panel's tabs.
    static bool HeadsTheOther(const QWidget* a, const QWidget* b);
    // Controls that overlap a sibling and, with `edges`, reach past their parent's edge.
    static void CollectPlacing(const QWidget* parent, QStringList& found, bool edges);
    // What makes a page wider than its window: a page scrolled or scrollable sideways, and a
    // widget reaching past the window's right edge.
    static void CollectPastTheWindow(const QWidget* window, QStringList& found);
    // Pop-ups, fields and labels whose text is wider than the room they give it.
    static void CollectCuts(const QWidget* top, QStringList& found);
    // Shows a work area and gives its own tab strip: the one nearest the area, not one inside a page.
    static PagePanelHeader* ShowArea(ccMain* work, int area);
    // Clicks a page's tab in a page panel's tab strip, as the user does; false when it has none.
    static bool ClickTab(PagePanelHeader* header, int tab);
    // Drags a splitter's divider with the mouse through its handle, as the user does: `by`
    // pixels right, or down where the areas stand one above the other.
    static void DragDivider(QSplitter* splitter, int by);
};
