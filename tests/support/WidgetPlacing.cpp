/*
 * Measures the layout of a shown window and drives it with simulated mouse input. The collecting
 * methods append a line of text for each finding to the caller's list and leave earlier entries
 * alone, so one list can gather several checks. They pass over hidden widgets, so a page has to be
 * shown and laid out before it is measured. The methods that switch, click and drag serve to reach
 * such a state, and let waiting events run after their input.
 */
#include "support/WidgetPlacing.h"

#include "controls/ListBoxHeading.h"
#include "controls/PagePanelHeader.h"
#include "controls/SideBarControl.h"
#include "ui/main/ccMain.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTest>

#include <algorithm>

// Gives the class, then the object name and the text where there are any, as in QLabel title
// "Total". The text is cut at 40 characters to keep a finding readable.
QString WidgetPlacing::NameOf(const QWidget* widget)
{
    const QString name = widget->objectName();
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    return QString::fromLatin1(widget->metaObject()->className())
           + (name.isEmpty() ? QString() : QStringLiteral(" ") + name)
           + (text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text.left(40)));
}

// Widgets that arrange their own inner parts. CollectPlacing does not look inside them, and
// CollectCuts skips the fields and labels they contain.
bool WidgetPlacing::IsComposite(const QWidget* widget)
{
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
           || qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QHeaderView*>(widget) || qobject_cast<const QTabBar*>(widget)
           || qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QMenuBar*>(widget);
}

// A heading may lie over the list or panel it belongs to. Only a is tried as the heading, so
// callers ask both ways round.
bool WidgetPlacing::HeadsTheOther(const QWidget* a, const QWidget* b)
{
    if (const auto* heading = qobject_cast<const ListBoxHeading*>(a))
        return heading->AssociatedListbox() == b;
    if (const auto* tabs = qobject_cast<const PagePanelHeader*>(a))
        return tabs->LinkedPagePanel() == b;
    return false;
}

// Begins at the parent, so a line edit standing alone is not inside a composite although it is one
// itself. The search ends at the window.
bool WidgetPlacing::InsideComposite(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (IsComposite(up))
            return true;
    return false;
}

// Compares the children of one parent with each other and then goes down into each child. With
// edges false, only overlaps are reported.
void WidgetPlacing::CollectPlacing(const QWidget* parent, QStringList& found, bool edges)
{
    if (IsComposite(parent))
        return;
    QList<const QWidget*> children;
    for (const QObject* object : parent->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        // A dialog can be a child and still have a place of its own on the screen, a hidden widget
        // takes up no room, and a size grip is meant to lie over a corner.
        if (child && !child->isWindow() && child->isVisible() && !qobject_cast<const QSizeGrip*>(child))
            children << child;
    }
    // A scroll area's content moves under its viewport; its bars and a tab widget's strip are Qt's own.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
    // True when parent is a viewport. Its content may be larger than it and start outside it, so
    // the edge test does not apply, while overlaps are still checked.
    const bool scrolled = parent->parentWidget() && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())
                          && static_cast<const QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent;
    // The direct children of scroll areas and tab widgets are not compared, but the descent below
    // still goes through them.
    const bool compare = !area && !qobject_cast<const QTabWidget*>(parent);
    for (int i = 0; compare && i < children.size(); ++i) {
        // A child's geometry is in its parent's coordinates, so it can be held against
        // parent->rect() directly.
        const QRect a = children[i]->geometry();
        if (edges && !scrolled && !parent->rect().contains(a))
            found << NameOf(children[i]) + QStringLiteral(" leaves ") + NameOf(parent)
                         + QStringLiteral(" (%1,%2 %3x%4 in %5x%6)")
                               .arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height())
                               .arg(parent->width()).arg(parent->height());
        // One pixel shared at an edge is a border drawn twice, not an overlap.
        for (int j = i + 1; j < children.size(); ++j) {
            if (HeadsTheOther(children[i], children[j]) || HeadsTheOther(children[j], children[i]))
                continue;
            // Each rectangle loses a pixel on every side. With one ending at x 99, a neighbour on
            // the same rows that begins at x 98 passes, and one that begins at x 97 is reported.
            if (a.adjusted(1, 1, -1, -1).intersects(children[j]->geometry().adjusted(1, 1, -1, -1)))
                found << NameOf(children[i]) + QStringLiteral(" overlaps ") + NameOf(children[j])
                             + QStringLiteral(" in ") + NameOf(parent);
        }
    }
    for (const QWidget* child : children) {
        // In a scroll area only the viewport is followed, which leaves out the scroll bars.
        if (area && child != area->viewport())
            continue;
        CollectPlacing(child, found, edges);
    }
}

void WidgetPlacing::CollectPastTheWindow(const QWidget* window, QStringList& found)
{
    for (const QScrollArea* page : window->findChildren<QScrollArea*>(QStringLiteral("PageScroller"))) {
        const QScrollBar* bar = page->horizontalScrollBar();
        // A maximum above 0 means that the content is wider than the viewport, even if nobody has
        // scrolled yet.
        if (page->isVisible() && (bar->maximum() > 0 || bar->value() != 0))
            found << QStringLiteral("%1 scrolls sideways (at %2 of %3 px)").arg(NameOf(page->widget())).arg(bar->value()).arg(bar->maximum());
    }
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // findChildren also returns what belongs to dialogs owned by the window; these have a
        // window of their own and are left out.
        if (widget->window() != window || !widget->isVisible())
            continue;
        // This is the point just past the right edge: a widget 300 wide at x 700 gives 1000, which
        // fits a window 1000 wide but not one of 999. Clipping is not considered, so content
        // hidden beyond the right of a scroll area counts too.
        const int right = widget->mapTo(window, QPoint(widget->width(), 0)).x();
        if (right > window->width())
            found << QStringLiteral("%1 reaches x %2 in a window %3 px wide").arg(NameOf(widget)).arg(right).arg(window->width());
    }
}

// Compares the width of the text in its own font with the room left for it, for combo boxes, line
// edits and labels in turn. Text exactly as wide as its room passes.
void WidgetPlacing::CollectCuts(const QWidget* top, QStringList& found)
{
    for (const QComboBox* box : top->findChildren<QComboBox*>()) {
        if (!box->isVisible() || box->currentText().isEmpty() || box->isEditable())
            continue;
        // The widget's own initStyleOption is protected, so the parts that matter for the
        // measurement are filled in by hand.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = false;
        option.frame = box->hasFrame();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        // The label is drawn one pixel in from each side of the field.
        const int room = field.width() - 2;
        const int need = box->fontMetrics().horizontalAdvance(box->currentText());
        if (need > room)
            found << NameOf(box) + QStringLiteral(" cuts \"%1\" (%2 > %3)").arg(box->currentText()).arg(need).arg(room);
    }
    for (const QLineEdit* field : top->findChildren<QLineEdit*>()) {
        if (!field->isVisible() || field->text().isEmpty() || InsideComposite(field))
            continue;
        QStyleOptionFrame option;
        option.initFrom(field);
        // Without a frame the line width has to be 0, or the style would take off room for a
        // border that is not drawn.
        option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
        QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        contents = contents.marginsRemoved(field->textMargins());
        const int room = contents.width() - 4;   // the field's own margin of two pixels a side
        const int need = field->fontMetrics().horizontalAdvance(field->text());
        if (need > room)
            found << NameOf(field) + QStringLiteral(" cuts \"%1\" (%2 > %3)").arg(field->text()).arg(need).arg(room);
    }
    for (const QLabel* label : top->findChildren<QLabel*>()) {
        // A wrapping label can go on to another line, and in rich text the tags would be measured
        // as if they were shown.
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() || InsideComposite(label)
            || Qt::mightBeRichText(label->text()))
            continue;
        // A negative indent leaves the choice to Qt and counts as 0 here. Margin and indent are
        // taken off both sides: contents 100 wide with margin 2 and indent 4 leave 88.
        const int room = label->contentsRect().width() - 2 * label->margin() - 2 * std::max(0, label->indent());
        const int need = label->fontMetrics().horizontalAdvance(label->text());
        if (need > room)
            found << NameOf(label) + QStringLiteral(" cuts its text (%1 > %2)").arg(need).arg(room);
    }
}

// Selects the area in the side bar and returns the header nearest the top of the page then shown,
// or null when there is no page or no header on it.
PagePanelHeader* WidgetPlacing::ShowArea(ccMain* work, int area)
{
    work->sBar->SetItemIndex(area);
    work->sBar->repaint();
    QApplication::processEvents();
    QWidget* tab = work->ppMain->currentWidget();
    if (!tab)
        return nullptr;
    // Counts the steps from a widget up to the page, so a direct child has depth 1.
    auto depth = [tab](const QWidget* w) {
        int d = 0;
        for (; w && w != tab; w = w->parentWidget())
            ++d;
        return d;
    };
    PagePanelHeader* header = nullptr;
    // Nested pages may have headers of their own, further down. The smallest depth wins, and of
    // two equally deep the first found stays.
    for (PagePanelHeader* candidate : tab->findChildren<PagePanelHeader*>())
        if (!header || depth(candidate) < depth(header))
            header = candidate;
    return header;
}

// Returns false without clicking when the header has too few tabs: with three, tab may be 0 to 2.
bool WidgetPlacing::ClickTab(PagePanelHeader* header, int tab)
{
    header->repaint();   // the tabs' places are measured as they are painted
    if (header->ColPos().size() <= tab)
        return false;
    const struct_col_pos& pos = header->ColPos().at(tab);
    // Clicks the middle of the tab: edges at 10 and 61 give x 35.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(int((pos.TabLeft + pos.TabRight) / 2), header->height() / 2));
    QApplication::processEvents();
    return true;
}

// Moves the divider between the first two panes by the given pixels, to the right or down when
// positive. The splitter may stop it earlier at a pane's minimum size.
void WidgetPlacing::DragDivider(QSplitter* splitter, int by)
{
    // Handle 0 lies before the first pane and is always hidden, so the first that can be dragged
    // is 1.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    const QPoint to = grip + (splitter->orientation() == Qt::Horizontal ? QPoint(by, 0) : QPoint(0, by));
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, to);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    QApplication::processEvents();
}
