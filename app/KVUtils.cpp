/*
 * Sends messages, questions and file prompts through one replaceable handler. The KVUtils dialog
 * functions ask CurrentDialogHandler at each call, which gives the installed handler or, when none
 * is set, the Qt dialogs defined here. A handler installed during the run therefore takes effect
 * from the next call on.
 */
#include "app/KVUtils.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Keeps no state: each call builds its dialog on the stack over the active window and blocks until
// that dialog is closed.
class QtDialogs final : public KVUtils::DialogHandler
{
public:
    void Message(const QString& message, const QString& explanation) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(QApplication::applicationName());
        box.setText(message);
        if (!explanation.isEmpty())
            box.setInformativeText(explanation);
        box.exec();
    }

    // Gives "Y", "N" or an empty string. QMessageBox takes a lone reject-role button as its escape
    // button, so pressing Escape or closing the box counts as "N"; empty is left for a box that
    // ends with no button clicked.
    QString YesNo(const QString& message, const QString& explanation) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QApplication::applicationName());
        box.setText(message);
        box.setInformativeText(explanation);
        QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
        QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.exec();
        if (box.clickedButton() == yes)
            return QStringLiteral("Y");
        if (box.clickedButton() == no)
            return QStringLiteral("N");
        return QString();
    }

    // An empty result means the user cancelled. The prompt names the file filter: "Text" with
    // "txt" shows as "Text (*.txt)".
    QString SaveFile(const QString& extension, const QString& title, const QString& prompt,
                     const QString& suggestedName, const QString& initialFolder) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title, initialFolder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setLabelText(QFileDialog::Accept, prompt.isEmpty() ? QStringLiteral("Save") : QStringLiteral("Save"));
        dialog.setNameFilter(QStringLiteral("%1 (*.%2)").arg(prompt, extension));
        // Added when the typed name has no extension of its own.
        dialog.setDefaultSuffix(extension);
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }

    QStringList OpenFiles(const QString& extension, const QString& title, const QString& prompt,
                          const QString& initialFolder) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title, initialFolder);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        // Both cases are listed for file systems that tell them apart: "csv" gives "*.csv *.CSV".
        dialog.setNameFilter(QStringLiteral("%1 (*.%2 *.%3)").arg(prompt, extension, extension.toUpper()));
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }
};

QtDialogs& DefaultDialogs()
{
    static QtDialogs dialogs;
    return dialogs;
}

// Not owned: whoever installs a handler must keep it alive until it is replaced or reset to null.
KVUtils::DialogHandler* g_handler = nullptr;

} // namespace

void KVUtils::SetDialogHandler(DialogHandler* handler)
{
    g_handler = handler;
}

KVUtils::DialogHandler* KVUtils::CurrentDialogHandler()
{
    return g_handler ? g_handler : &DefaultDialogs();
}

void KVUtils::MsgBox(const QString& message, const QString& explanation)
{
    CurrentDialogHandler()->Message(message, explanation);
}

QString KVUtils::YesNoDialog(const QString& message, const QString& explanation)
{
    return CurrentDialogHandler()->YesNo(message, explanation);
}

QString KVUtils::GetSaveTextDialog(const QString& extension, const QString& title, const QString& prompt,
                                   const QString& suggestedName, const QString& initialFolder)
{
    return CurrentDialogHandler()->SaveFile(extension, title, prompt, suggestedName, initialFolder);
}

QStringList KVUtils::GetOpenTextDialogMulti(const QString& extension, const QString& title,
                                            const QString& prompt, const QString& initialFolder)
{
    return CurrentDialogHandler()->OpenFiles(extension, title, prompt, initialFolder);
}
