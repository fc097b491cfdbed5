#include "app/CommonStartup.h"

#include "core/Common.h"
#include "core/FileSave.h"
#include "core/JSONIn.h"
#include "core/KVUtils.h"
#include "core/PlainFile.h"
#include "core/mavaFolders.h"
#include "db/DBModule.h"
#include "posting/CommonLoaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString Child(const QString& folder, const QString& name)
{
    return QDir(folder).absoluteFilePath(name);
}

QString CreatedChild(const QString& folder, const QString& name)
{
    const QString path = Child(folder, name);
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
    return path;
}

// A seed copy belongs to the user: writable even when the bundle is read-only.
void CopySeed(const QString& source, const QString& target)
{
    const QFileInfo from(source);
    if (from.isDir()) {
        QDir().mkpath(target);
        const QDir dir(source);
        const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names)
            CopySeed(dir.absoluteFilePath(name), Child(target, name));
        return;
    }
    // Only a plain file is copied: a pipe or device in a seed's place is said, never opened.
    PlainFile::Kind kind = PlainFile::Kind::Absent;
    const std::optional<QByteArray> text = PlainFile::Read(source, &kind);
    if (!text) {
        if (kind != PlainFile::Kind::Absent && kind != PlainFile::Kind::Plain)
            KVUtils::MsgBox(JSONIn::CannotOpenMessage(source, kind));
        return;
    }
    // Written whole or not at all: a copy cut short would stand as the user's file for good.
    QString failed;
    if (!FileSave::Write(target, *text, QFile::permissions(source) | QFile::ReadOwner | QFile::WriteOwner, &failed))
        KVUtils::MsgBox(FileSave::FailureMessage(target, failed));
}

// The seeding rule: copied only when the user's folder has no item of that name.
void SeedIfMissing(const QString& source, const QString& userFolder, const QString& name)
{
    const QString target = Child(userFolder, name);
    if (QFileInfo::exists(target))
        return;
    CopySeed(source, target);
}

void Run(const QString& name, void (*loader)())
{
    if (Common::StartupTrace)
        Common::StartupTrace(name);
    loader();
}

} // namespace

namespace Common {

void AppSetup()
{
    mavaFolders folders;
    folderSQL = folders.folderSQL();
    folderJSON = CreatedChild(folders.folderData(), QStringLiteral("JSON"));
    folderBase = CreatedChild(folders.folderResources(), QStringLiteral("Base"));
    folderSalesDayBook = CreatedChild(folderJSON, QStringLiteral("SalesDayBook"));
    folderExpensesDayBook = CreatedChild(folderJSON, QStringLiteral("ExpensesDayBook"));
    folderPrintControl = CreatedChild(folderJSON, QStringLiteral("PrintControl"));

    const QStringList controlFiles = {
        QStringLiteral("DBHandling.json"), QStringLiteral("AccountChanges.json"),
        QStringLiteral("YearStart.json"), QStringLiteral("DefaultAccounts.json"),
        QStringLiteral("VATRates.json"), QStringLiteral("TransTypes.json"),
    };
    for (const QString& name : controlFiles)
        SeedIfMissing(Child(folderBase, name), folderJSON, name);

    const QString skel = QStringLiteral("skel.json");
    SeedIfMissing(Child(Child(folderBase, QStringLiteral("SalesDaybook")), skel), folderSalesDayBook, skel);
    SeedIfMissing(Child(Child(folderBase, QStringLiteral("ExpensesDaybook")), skel), folderExpensesDayBook, skel);

    // Sorted, so that the layouts are copied in the same order on every machine.
    const QDir layouts(Child(folderBase, QStringLiteral("PrintControl")));
    const QStringList layoutNames = layouts.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : layoutNames) {
        SeedIfMissing(layouts.absoluteFilePath(name), folderPrintControl, name);
    }

    Run(QStringLiteral("loadVATRates"), loadVATRates);
    Run(QStringLiteral("loadSDBJSON"), loadSDBJSON);
    Run(QStringLiteral("loadEDBJSON"), loadEDBJSON);
    Run(QStringLiteral("SetYearStart"), SetYearStart);
    Run(QStringLiteral("OpenTheDatabase"), OpenTheDatabase);
    // Without books at the current level nothing below may run: start-up has said why.
    if (!DatabaseIsOpen())
        return;
    Run(QStringLiteral("loadDefaultAccounts"), loadDefaultAccounts);
    Run(QStringLiteral("doChangedAccounts"), doChangedAccounts);
    Run(QStringLiteral("UpdatePLYears"), DBModule::UpdatePLYears);
}

} // namespace Common
