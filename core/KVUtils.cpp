/*
 * Routes the program's dialogs to whichever handler is installed, so that callers need no window
 * layer. Each dialog function asks CurrentDialogHandler at the moment of the call, so a handler
 * set later serves the next question. The save dialog also shares a remembered folder with
 * SaveFolder and SetLastSaveFolder, kept for the length of the run. Two small helpers change a
 * counter and an amount in place.
 */
#include "core/KVUtils.h"

#include "core/Currency.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Without the window layer nothing is shown: every question counts as cancelled.
class NoDialogs final : public KVUtils::DialogHandler
{
public:
    void Message(const QString&, const QString&) override {}
    QString YesNo(const QString&, const QString&) override { return QString(); }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QStringList OpenFiles(const QString&, const QString&, const QString&, const QString&) override { return {}; }
};

NoDialogs g_noDialogs;
KVUtils::DialogHandler* g_default = &g_noDialogs;
KVUtils::DialogHandler* g_handler = nullptr;

QString& LastSaveFolder()
{
    // Built at the first call and returned by reference, so that callers write to the one copy.
    static QString folder;
    return folder;
}

} // namespace

void KVUtils::SetDialogHandler(DialogHandler* handler)
{
    // Null hands the dialogs back to the default handler. Only the pointer is kept and nothing
    // here deletes it, so the handler must outlive its use.
    g_handler = handler;
}

void KVUtils::SetDefaultDialogHandler(DialogHandler* handler)
{
    // Null puts the silent handler back, so g_default is never null and CurrentDialogHandler can
    // be used unchecked.
    g_default = handler ? handler : &g_noDialogs;
}

KVUtils::DialogHandler* KVUtils::CurrentDialogHandler()
{
    return g_handler ? g_handler : g_default;
}

void KVUtils::MsgBox(const QString& message, const QString& explanation)
{
    CurrentDialogHandler()->Message(message, explanation);
}

QString KVUtils::YesNoDialog(const QString& message, const QString& explanation)
{
    return CurrentDialogHandler()->YesNo(message, explanation);
}

QString KVUtils::TwoChoiceDialog(const QString& message, const QString& explanation, const QString& firstCaption,
                                 const QString& secondCaption)
{
    return CurrentDialogHandler()->TwoChoice(message, explanation, firstCaption, secondCaption);
}

QString KVUtils::GetSaveTextDialog(const QString& extension, const QString& title, const QString& prompt,
                                   const QString& suggestedName, const QString& initialFolder)
{
    const QString folder = initialFolder.isEmpty() ? SaveFolder() : initialFolder;
    const QString chosen = CurrentDialogHandler()->SaveFile(extension, title, prompt, suggestedName, folder);
    // A cancelled dialog gives an empty name and leaves the folder as it was; "/data/out/a.txt"
    // makes it "/data/out".
    if (!chosen.isEmpty())
        LastSaveFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString KVUtils::SaveFolder()
{
    // Not the process's working folder: the user's documents, then wherever the last file went.
    const QString& lastFolder = LastSaveFolder();
    if (!lastFolder.isEmpty())
        return lastFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void KVUtils::SetLastSaveFolder(const QString& folder)
{
    // An empty folder makes SaveFolder fall back to the documents folder.
    LastSaveFolder() = folder;
}

QStringList KVUtils::GetOpenTextDialogMulti(const QString& extension, const QString& title,
                                            const QString& prompt, const QString& initialFolder)
{
    // The initial folder goes on as given: an empty one is not replaced by SaveFolder, and the
    // choice is not remembered.
    return CurrentDialogHandler()->OpenFiles(extension, title, prompt, initialFolder);
}

bool KVUtils::DialogHandler::PrinterDialog(QPrinter&)
{
    // A handler that does not override this answers as if the dialog were cancelled.
    return false;
}

bool KVUtils::PrinterDialog(QPrinter& printer)
{
    return CurrentDialogHandler()->PrinterDialog(printer);
}

void KVUtils::Inc(qint64& counter, qint64 amount)
{
    counter += amount;
}

void KVUtils::SetCurrency(Currency& amount)
{
    amount = amount.RoundedToCents();
}
