/*
 * Checks a Cancel and OK pair: its fixed size and layout, the signal each button raises, its
 * indifference to the keyboard, and its icons. Every test builds its own OKCancelSheet, whose
 * constructor shows the dialog, so the pair has already taken its final size when the test body
 * begins.
 */
#include "controls/OKCancel.h"
#include "ControlTestPictures.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// A sheet as the entry sheets build it: the pair near the bottom-right corner.
struct OKCancelSheet
{
    QDialog sheet;
    // Owned by the sheet as its child and deleted with it.
    OKCancel* pair;
    OKCancelSheet()
    {
        sheet.resize(400, 200);
        pair = new OKCancel(&sheet);
        pair->setGeometry(160, 150, 300, 50);   // any size the sheet gives it
        sheet.show();
    }
};

TEST(OKCancel, CancelStandsLeftAndOKRightAfterOpening)
{
    OKCancelSheet s;
    // The size given by the sheet is overridden: 5 + 100 + 14 + 100 + 5 = 224 wide and 5 + 22 + 5
    // = 32 high.
    EXPECT_EQ(s.pair->size(), QSize(224, 32));
    EXPECT_EQ(s.pair->btnCancel()->geometry(), QRect(5, 5, 100, 22));
    EXPECT_EQ(s.pair->btnOK()->geometry(), QRect(119, 5, 100, 22));
    // QRect::right() is the last pixel inside, here 104, so the gap is 119 - 104 - 1 = 14.
    EXPECT_EQ(s.pair->btnOK()->x() - s.pair->btnCancel()->geometry().right() - 1, 14);
    EXPECT_EQ(s.pair->btnOK()->text(), QStringLiteral("OK"));
    EXPECT_EQ(s.pair->btnCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(s.pair->btnOK()->objectName(), QStringLiteral("btnOK"));
    ControlTestPictures::Render(s.pair, "OKCancel");
}

TEST(OKCancel, EachButtonRaisesOnlyItsOwnEvent)
{
    OKCancelSheet s;
    QSignalSpy ok(s.pair, &OKCancel::OKClick);
    QSignalSpy cancel(s.pair, &OKCancel::CancelClick);
    QTest::mouseClick(s.pair->btnOK(), Qt::LeftButton);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(cancel.count(), 0);
    QTest::mouseClick(s.pair->btnCancel(), Qt::LeftButton);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(cancel.count(), 1);
}

TEST(OKCancel, NeitherButtonIsBoundToReturnOrEscape)
{
    OKCancelSheet s;
    QSignalSpy ok(s.pair, &OKCancel::OKClick);
    QSignalSpy cancel(s.pair, &OKCancel::CancelClick);
    for (QPushButton* button : {s.pair->btnOK(), s.pair->btnCancel()}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // A QDialog passes Return and Enter to a default button, so both keys are tried. Escape comes
    // last because it closes the dialog, and even then CancelClick must stay silent.
    QTest::keyClick(&s.sheet, Qt::Key_Return);
    QTest::keyClick(&s.sheet, Qt::Key_Enter);
    QTest::keyClick(s.pair, Qt::Key_Return);
    QTest::keyClick(&s.sheet, Qt::Key_Escape);
    EXPECT_EQ(ok.count(), 0);
    EXPECT_EQ(cancel.count(), 0);
}

TEST(OKCancel, IconsComeInTwoResolutions)
{
    OKCancelSheet s;
    for (QPushButton* button : {s.pair->btnOK(), s.pair->btnCancel()}) {
        const QList<QSize> sizes = button->icon().availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16)));
        EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    }
}
