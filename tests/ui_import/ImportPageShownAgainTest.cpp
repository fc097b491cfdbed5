// The import page brought into view again with its work area (Banking chosen with the page shown)
// reads its lines again where they may have moved since it read them: another user wrote the
// parked lines, or the chart that splits them changed. Where nothing moved it lists nothing
// again, so that a book of many parked lines is not listed anew at every look and a Filter tick
// made on the Known list stays; its tab clicked reads them whatever moved.
#include "support/ImportBook.h"

#include "controls/list/TypedListGrid.h"
#include "ui/import/ccImportOFX.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>

#include <functional>

namespace {

class ImportPageShownAgain : public ImportBook
{
protected:
    // Another user's parked line of that account, committed on a connection of its own.
    void ParkedElsewhere(const QString& account, const QString& fitid)
    {
        book.Elsewhere({{QStringLiteral("INSERT INTO ImpTrans (AcctID, BankOrCredit, DtPosted, FITID, Payee, RefNum, "
                                        "TrnAmt, TrnType, PostTo) VALUES (?, 'B', '2024-03-05', ?, 'A NEW PAYEE', 'REF', "
                                        "-12.5, 'DEBIT', '')"),
                         {account, fitid}}});
    }
};

TEST_P(ImportPageShownAgain, ItsLinesAreReadAgainWhereTheyMayHaveMovedSince)
{
    ParkLines(50);
    ccImportOFX page;
    Show(page);
    page.TabPanel1->setCurrentIndex(1);
    ASSERT_EQ(page.lbI1->ListCount(), 50);
    int readings = 0;
    QObject::connect(page.lbI1->model(), &QAbstractItemModel::modelReset, page.lbI1, [&readings] { ++readings; });

    const struct
    {
        const char* what;
        std::function<void()> change;
        bool clicked;   // the page's tab clicked, rather than its work area chosen again
        bool read;
        int unknown;
        int known;
    } steps[] = {
        {"nothing moved", [] {}, false, false, 0, 50},
        {"another user parks a line", [&] { ParkedElsewhere("BANK", "NEW1"); }, false, true, 0, 51},
        {"nothing moved since", [] {}, false, false, 0, 51},
        {"another user removes a line",
         [&] { book.Elsewhere({{QStringLiteral("DELETE FROM ImpTrans WHERE FITID = 'F7'"), {}}}); }, false, true, 0, 50},
        {"another user parks a line of an account the chart lacks", [&] { ParkedElsewhere("SAVINGS", "NEW2"); }, false,
         true, 1, 50},
        {"the chart gains that account here", [&] { AddAccount("SAVINGS", "B"); }, false, true, 0, 51},
        {"the tab clicked", [] {}, true, true, 0, 51},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        page.lbI1->CellValue(0, 9, true);   // a Filter tick, which lives in the list alone
        const int before = readings;
        step.change();
        page.BroughtIntoView(step.clicked);
        QApplication::processEvents();
        EXPECT_EQ(readings > before, step.read);
        EXPECT_EQ(page.lbI->ListCount(), step.unknown);
        EXPECT_EQ(page.lbI1->ListCount(), step.known);
        EXPECT_EQ(page.lblNum1->text(), QString::number(step.unknown));
        EXPECT_EQ(page.lblNum2->text(), QString::number(step.known));
        EXPECT_EQ(page.lbI1->CellValueAsBoolean(0, 9), !step.read);
        EXPECT_EQ(page.TabPanel1->currentIndex(), 1);
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportPageShownAgain, ::testing::Values(1, 2), EngineName);

} // namespace
