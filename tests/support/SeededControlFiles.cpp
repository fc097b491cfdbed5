/*
 * Builds a test home's JSON folder from the resources and points the shared paths in Common at it.
 * Seed sets the paths first, then makes the folders, copies the files and calls the loaders last,
 * when everything is in place. Forget clears the same five paths.
 */
#include "support/SeededControlFiles.h"

#include "core/Common.h"
#include "posting/CommonLoaders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// A failed ASSERT leaves Seed at once, with the paths already set and the loaders not run. The
// calling test goes on unless it checks HasFatalFailure.
void SeededControlFiles::Seed(const QString& resources, const QString& home, const QStringList& salesDaybooks,
                              const QStringList& expensesDaybooks)
{
    const QDir base(QDir(resources).filePath("Base"));
    const QDir json(QDir(home).filePath("JSON"));
    Common::folderBase = base.path();
    Common::folderJSON = json.path();
    Common::folderSalesDayBook = json.filePath("SalesDayBook");
    Common::folderExpensesDayBook = json.filePath("ExpensesDayBook");
    Common::folderPrintControl = json.filePath("PrintControl");
    // mkpath makes missing parents too, so this also creates the JSON folder the next copies go
    // into.
    for (const QString& made : {Common::folderSalesDayBook, Common::folderExpensesDayBook, Common::folderPrintControl})
        ASSERT_TRUE(QDir().mkpath(made));
    // QFile::copy does not overwrite, so seeding the same home twice fails here.
    for (const char* name : {"DBHandling.json", "AccountChanges.json", "YearStart.json", "DefaultAccounts.json",
                             "VATRates.json", "TransTypes.json"})
        ASSERT_TRUE(QFile::copy(base.filePath(QLatin1String(name)), json.filePath(QLatin1String(name)))) << name;
    // Given the one name Shop, this leaves skel.json and Shop.json with equal contents. A repeated
    // name fails, as its file is already there.
    for (const QString& name : QStringList{"skel"} + salesDaybooks)
        ASSERT_TRUE(QFile::copy(base.filePath("SalesDaybook/skel.json"), json.filePath("SalesDayBook/" + name + ".json")));
    for (const QString& name : QStringList{"skel"} + expensesDaybooks)
        ASSERT_TRUE(QFile::copy(base.filePath("ExpensesDaybook/skel.json"), json.filePath("ExpensesDayBook/" + name + ".json")));
    for (const QString& layout : QDir(base.filePath("PrintControl")).entryList(QDir::Files))
        QFile::copy(base.filePath("PrintControl/" + layout), json.filePath("PrintControl/" + layout));
    Common::loadVATRates();
    Common::loadSDBJSON();
    Common::loadEDBJSON();
    Common::loadDefaultAccounts();
}

void SeededControlFiles::Forget()
{
    Common::folderJSON.clear();
    Common::folderBase.clear();
    Common::folderSalesDayBook.clear();
    Common::folderExpensesDayBook.clear();
    Common::folderPrintControl.clear();
}
