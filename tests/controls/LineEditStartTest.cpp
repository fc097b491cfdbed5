// Text boxes show the start of their text: filled by the program, and when the keyboard
// brings the focus to them and selects what they hold.
#include "controls/LineEditStart.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The position of the character drawn first, at the box's left edge.
int FirstShown(QLineEdit& edit)
{
    const QRect inside = edit.contentsRect();
    return edit.cursorPositionAt(QPoint(inside.left() + 4, inside.center().y()));
}

TEST(LineEditStart, ALongNameShowsItsStartFilledAndWhenTheFocusComesByTheKeyboard)
{
    const QString name = QStringLiteral("Four Way Split of Trade Sales by Division");
    struct Case { const char* name; bool kept; };
    for (const Case& c : {Case{"as the box does by itself", false}, Case{"kept", true}}) {
        SCOPED_TRACE(c.name);
        QDialog sheet;
        auto* first = new QLineEdit(&sheet);
        auto* second = new QLineEdit(&sheet);
        auto* layout = new QVBoxLayout(&sheet);
        layout->addWidget(first);
        layout->addWidget(second);
        first->setFixedWidth(first->fontMetrics().horizontalAdvance(name) / 2);
        second->setFixedWidth(first->width());
        first->setText(name);
        second->setText(name);
        if (c.kept)
            LineEditStart::Keep(&sheet);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        second->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(second->hasFocus());
        EXPECT_EQ(FirstShown(*first) == 0, c.kept);
        EXPECT_EQ(FirstShown(*second) == 0, c.kept);
        // The text is selected all the same, ready to be typed over.
        EXPECT_EQ(second->selectedText(), name);
    }
}

} // namespace
