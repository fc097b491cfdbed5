// "Process Known" on a book another program writes at the same time: whatever the other user did
// meanwhile, what the press leaves on both lists is what a page opened afresh on the book shows.
#include "support/ImportBook.h"

#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridModel.h"
#include "db/imDB.h"
#include "ui/import/ccImportOFX.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>

#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

class SharedBook : public ImportBook
{
protected:
    // The book as the page shows it: both counts and, for both lists, every row's key and every
    // cell as shown, the Known list's choices too; failures name the first rows that differ.
    void ExpectAsAFreshPage(ccImportOFX& page)
    {
        ccImportOFX fresh;
        fresh.Update();
        EXPECT_EQ(page.lblNum1->text(), fresh.lblNum1->text()) << "the Unknown count";
        EXPECT_EQ(page.lblNum2->text(), fresh.lblNum2->text()) << "the Known count";
        const char* names[] = {"Unknown", "Known"};
        const SpecialListbox* ours[] = {page.lbI, page.lbI1};
        const SpecialListbox* theirs[] = {fresh.lbI, fresh.lbI1};
        for (int l = 0; l < 2; ++l) {
            const SpecialListbox& list = *ours[l];
            const SpecialListbox& book = *theirs[l];
            ASSERT_EQ(list.ListCount(), book.ListCount()) << "rows of the " << names[l] << " list";
            int wrong = 0;
            for (int row = 0; row < list.ListCount() && wrong < 5; ++row) {
                QStringList shown;
                QStringList expected;
                for (int column = 0; column < list.ColumnCount(); ++column) {
                    shown << list.CellValueAsString(row, column);
                    expected << book.CellValueAsString(row, column);
                }
                shown << list.RowTag(row).toString() << list.DropList(row, 8);
                expected << book.RowTag(row).toString() << book.DropList(row, 8);
                if (shown != expected) {
                    ++wrong;
                    ADD_FAILURE() << names[l] << " list, row " << row << ":\n  shows   "
                                  << shown.join(" | ").toStdString() << "\n  a fresh page "
                                  << expected.join(" | ").toStdString();
                }
            }
        }
    }

    // A user's pick, as the page takes it from the pop-up.
    static void Pick(ccImportOFX& page, int row, const QString& account)
    {
        const QString was = page.lbI1->CellValueAsString(row, 8);
        page.lbI1->CellPopupValue(row, 8, account);
        page.lbI1_CellPopUpChanged(row, 8, account, was);
    }

    // The key of the line at this place among the parked lines of the account, in the lists' order,
    // as the book holds them now.
    qint64 KeyAt(const QString& account, int place)
    {
        RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SELECT mKey FROM ImpTrans WHERE AcctID = ? ORDER BY Payee, "
                                                             "AcctID, DtPosted, mKey LIMIT 1 OFFSET ?"),
                                              {account, qint64(place)});
        return rs && !rs->AtEnd() ? rs->IdxField(1).IntegerValue() : -1;
    }

    // Another user's writes, each committed on its own connection.
    void Run(imDBInterface& other, const QString& sql, const QVariantList& values)
    {
        other.SQLExecute(sql, values);
        ASSERT_FALSE(other.Error()) << sql.toStdString() << ": " << other.ErrorMessage().toStdString();
    }
    void RemoveLine(imDBInterface& other, qint64 key)
    {
        Run(other, QStringLiteral("DELETE FROM ImpTrans WHERE mKey = ?"), {key});
    }
    void StorePostTo(imDBInterface& other, qint64 key, const QString& account)
    {
        Run(other, QStringLiteral("UPDATE ImpTrans SET PostTo = ? WHERE mKey = ?"), {account, key});
    }
    // A line of its own payee, which the lists put among the others by its name.
    void ImportLine(imDBInterface& other, const QString& account, const QString& payee, const QString& fitid)
    {
        Run(other,
            QStringLiteral("INSERT INTO ImpTrans (AcctID, BankOrCredit, DtPosted, FITID, Payee, RefNum, TrnAmt, TrnType, "
                           "PostTo) VALUES (?, 'B', '2024-03-05', ?, ?, 'REF', -12.5, 'DEBIT', '')"),
            {account, fitid, payee});
    }
    // Posted as the other program posts it: the movements written and the line gone, in one transaction.
    void PostLine(imDBInterface& other, qint64 key)
    {
        other.SQLExecute(QStringLiteral("BEGIN TRANSACTION"));
        for (const char* movement :
             {"INSERT INTO AcMov (AcctID, DtPosted, FITID, Originator, Payee, TrnAmt) SELECT AcctID, DtPosted, FITID, "
              "'BNK', Payee, TrnAmt FROM ImpTrans WHERE mKey = ?",
              "INSERT INTO AcMov (AcctID, DtPosted, FITID, Originator, Payee, TrnAmt) SELECT 'RENT', DtPosted, FITID, "
              "'BNK', Payee, -TrnAmt FROM ImpTrans WHERE mKey = ?",
              "DELETE FROM ImpTrans WHERE mKey = ?"})
            Run(other, QString::fromLatin1(movement), {key});
        other.SQLExecute(QStringLiteral("COMMIT"));
        ASSERT_FALSE(other.Error()) << other.ErrorMessage().toStdString();
    }

    // Counts the times the Known list is read anew (rather than changed in place).
    struct Readings
    {
        int count = 0;
        explicit Readings(ccImportOFX& page)
        {
            QObject::connect(page.lbI1->model(), &QAbstractItemModel::modelReset, page.lbI1, [this] { ++count; });
        }
    };
};

TEST_P(SharedBook, AnotherUsersRemovalAndPicksLeaveNoRowOfTheirOwn)
{
    ParkLines(6000);
    // A few lines of an account not in the chart: the "Unknown" list is compared too.
    imDB::db->SQLExecute("UPDATE ImpTrans SET AcctID = 'ELSEWHERE' WHERE FITID IN ('F5', 'F77', 'F150')");
    ccImportOFX page;
    Show(page);
    page.TabPanel1->setCurrentIndex(1);
    const int known = page.lbI1->ListCount();
    ASSERT_EQ(known, 5997);
    ASSERT_EQ(page.lbI->ListCount(), 3);
    const Readings readings(page);
    const std::unique_ptr<imDBInterface> other = book.AnotherProgram();
    ASSERT_TRUE(other);

    // Rows the user has looked at show the book as it was then; a row of a page the list has not
    // read since it was filled (none of its rows in view or measured) shows the book as it is
    // when it is read.
    for (int row : {10, 20, 30})
        page.lbI1->CellValueAsString(row, 8);
    std::set<int> read;
    for (const int row : page.lbI1->SampledRows())
        read.insert(row / TypedListGridModel::kPageRows);
    int unseenRow = 3000;
    while (read.count(unseenRow / TypedListGridModel::kPageRows))
        ++unseenRow;
    const qint64 unseenKey = KeyAt(QStringLiteral("BANK"), unseenRow);
    const qint64 removed = page.lbI1->RowTag(10).toLongLong();
    const QString seen = page.lbI1->CellValueAsString(20, 2);
    // Another user removes a listed line and stores a posting account on two others.
    RemoveLine(*other, removed);
    StorePostTo(*other, page.lbI1->RowTag(20).toLongLong(), QStringLiteral("RENT"));
    StorePostTo(*other, unseenKey, QStringLiteral("CHARGES"));
    // The user picks three lines and presses Process Known.
    QStringList picked;
    for (const auto& [row, account] : {std::pair{50, "SALES"}, std::pair{60, "RENT"}, std::pair{70, "CHARGES"}}) {
        Pick(page, row, QString::fromLatin1(account));
        EXPECT_EQ(page.lbI1->CellValueAsString(row, 8), account);
        picked << page.lbI1->CellValueAsString(row, 2);
    }
    // As the press reads the rows of the other user's lines.
    EXPECT_EQ(page.lbI1->CellValueAsString(20, 8), "");
    EXPECT_EQ(page.lbI1->RowTag(unseenRow).toLongLong(), unseenKey);
    EXPECT_EQ(page.lbI1->CellValueAsString(unseenRow, 8), "CHARGES");
    const QString unseen = page.lbI1->CellValueAsString(unseenRow, 2);
    page.btnProcessKnown_Action();
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
    ExpectAsAFreshPage(page);
    EXPECT_EQ(page.lbI1->ListCount(), known - 1 - 3 - 1);
    EXPECT_GT(readings.count, 0) << "another user wrote, and the lists were not read again";
    const int reread = readings.count;
    // What the rows showed at the press is what was posted: the three picks and the line whose
    // row showed the other user's pick; the row that showed none stays, with the pick now.
    for (const QString& fitid : picked)
        EXPECT_NE(Movements(fitid), "") << fitid.toStdString();
    EXPECT_NE(Movements(unseen), "") << unseen.toStdString();
    EXPECT_EQ(Movements(seen), "");
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ImpTrans WHERE FITID = '%1' AND PostTo = 'RENT'").arg(seen)), 1);

    // With nobody else writing, the lines posted leave the lists in place, and they are the book's:
    // the two picked now, and the line shown now with the other user's pick.
    const int listed = page.lbI1->ListCount();
    for (const auto& [row, account] : {std::pair{40, "SALES"}, std::pair{45, "RENT"}})
        Pick(page, row, QString::fromLatin1(account));
    page.lbI1->CellValue(41, 9, true);
    page.btnProcessKnown_Action();
    EXPECT_EQ(readings.count, reread) << "the lists were read again with nothing else changed";
    ExpectAsAFreshPage(page);
    EXPECT_EQ(page.lbI1->ListCount(), listed - 3);
    EXPECT_NE(Movements(seen), "");
}

TEST_P(SharedBook, APickAfterEveryPressShowsAtOnceAndIsPostedByItsPress)
{
    ParkLines(10000);
    ccImportOFX page;
    Show(page);
    page.TabPanel1->setCurrentIndex(1);
    ASSERT_EQ(page.lbI1->ListCount(), 10000);
    const QStringList accounts{QStringLiteral("SALES"), QStringLiteral("RENT"), QStringLiteral("CHARGES")};
    int row = 6000;
    for (int round = 0; round < 10; ++round, row -= 3 + round % 5) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", row " << row);
        page.lbI1->scrollTo(page.lbI1->model()->index(row, 0));
        QApplication::processEvents();
        const QString account = accounts[round % 3];
        const QString fitid = page.lbI1->CellValueAsString(row, 2);
        Pick(page, row, account);
        QApplication::processEvents();
        EXPECT_EQ(page.lbI1->CellValueAsString(row, 8), account) << "shown at once";
        page.btnProcessKnown_Action();
        QApplication::processEvents();
        const QString posted = Movements(fitid);
        EXPECT_TRUE(posted.startsWith(QStringLiteral("BANK ")) && posted.contains(QStringLiteral(", %1 ").arg(account)))
            << "posted by its press: " << posted.toStdString();
        EXPECT_EQ(page.lbI1->ListCount(), 10000 - round - 1);
    }
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
    ExpectAsAFreshPage(page);
}

// Picks, ticks, scrolls and presses of the user, and another user's removals, picks, imports and
// postings, in a random order: after every press both lists are those of a fresh page.
TEST_P(SharedBook, WhateverAnotherUserDoesThePressLeavesWhatAFreshPageShows)
{
    constexpr int kLines = 20000;
    ParkLines(kLines);
    imDB::db->SQLExecute("UPDATE ImpTrans SET AcctID = 'ELSEWHERE' WHERE mKey % 97 = 0");
    ccImportOFX page;
    Show(page);
    page.TabPanel1->setCurrentIndex(1);
    const Readings readings(page);
    const std::unique_ptr<imDBInterface> other = book.AnotherProgram();
    ASSERT_TRUE(other);
    std::mt19937 random(GetParam() * 7919u);
    const auto below = [&random](int n) { return n <= 0 ? 0 : int(random() % unsigned(n)); };
    const QStringList accounts{QStringLiteral("SALES"), QStringLiteral("RENT"), QStringLiteral("CHARGES"),
                               QStringLiteral("BANK")};
    int imported = 0;
    int inPlace = 0;
    for (int press = 0; press < 12; ++press) {
        std::ostringstream done;
        bool othersWrote = false;
        // Half the presses come with nobody else writing: their lists change in place.
        const bool othersWrite = below(2) == 0;
        for (int a = 0, actions = 3 + below(6); a < actions; ++a) {
            const int rows = page.lbI1->ListCount();
            const int inBook = int(Count(QStringLiteral("SELECT COUNT(*) FROM ImpTrans WHERE AcctID = 'BANK'")));
            switch (below(othersWrite ? 8 : 4)) {
            case 0:
            case 1: {
                // The same account as the line's own is refused, and nothing is stored.
                const int row = below(rows);
                const QString account = accounts[below(4)];
                Pick(page, row, account);
                done << "picked " << row << " " << account.toStdString() << "; ";
                break;
            }
            case 2: {
                const int row = below(rows);
                page.lbI1->CellValue(row, 9, true);
                done << "ticked " << row << "; ";
                break;
            }
            case 3: {
                const int row = below(rows);
                page.lbI1->scrollTo(page.lbI1->model()->index(row, 0));
                QApplication::processEvents();
                done << "scrolled to " << row << "; ";
                break;
            }
            case 4: {
                const qint64 key = KeyAt(QStringLiteral("BANK"), below(inBook));
                RemoveLine(*other, key);
                othersWrote = true;
                done << "another removed " << key << "; ";
                break;
            }
            case 5: {
                const qint64 key = KeyAt(QStringLiteral("BANK"), below(inBook));
                StorePostTo(*other, key, accounts[below(3)]);
                othersWrote = true;
                done << "another picked " << key << "; ";
                break;
            }
            case 6: {
                for (int i = 0, n = 1 + below(4); i < n; ++i) {
                    ++imported;
                    ImportLine(*other, i % 3 ? QStringLiteral("BANK") : QStringLiteral("ELSEWHERE"),
                               QStringLiteral("PAYEE %1 NEW").arg(below(kLines), 7, 10, QLatin1Char('0')),
                               QStringLiteral("N%1").arg(imported));
                }
                othersWrote = true;
                done << "another imported; ";
                break;
            }
            default: {
                const qint64 key = KeyAt(QStringLiteral("BANK"), below(inBook));
                PostLine(*other, key);
                othersWrote = true;
                done << "another posted " << key << "; ";
                break;
            }
            }
        }
        SCOPED_TRACE(done.str());
        const int before = readings.count;
        dialogs->messages.removeAll(ccImportOFX::kSameAccount);
        page.btnProcessKnown_Action();
        EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join("\n").toStdString();
        if (othersWrote) {
            EXPECT_GT(readings.count, before) << "another user wrote, and the lists were not read again";
        }
        if (readings.count == before)
            ++inPlace;
        ASSERT_NO_FATAL_FAILURE(ExpectAsAFreshPage(page));
        if (HasFailure())
            return;
    }
    std::printf("%d of 12 presses changed the lists in place\n", inPlace);
    EXPECT_GT(inPlace, 0) << "no press changed the lists in place";
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedBook, ::testing::Values(1, 2), EngineName);

} // namespace
