// Widget-free: the dialog seam only; Qt's dialogs behind it and the window placement
// are controls/' (KVUtilsWindows).
#pragma once

#include <QString>
#include <QStringList>

class Currency;
class QPrinter;

// The one place where modal messages, Yes/No questions and file dialogs are shown.
// Tests install a DialogHandler that records the texts and gives scripted answers.
class KVUtils
{
public:
    class DialogHandler
    {
    public:
        virtual ~DialogHandler() = default;
        virtual void Message(const QString& message, const QString& explanation) = 0;
        // "Y", "N", or "" for any other outcome.
        virtual QString YesNo(const QString& message, const QString& explanation) = 0;
        // The chosen path, or an empty text when cancelled.
        virtual QString SaveFile(const QString& extension, const QString& title, const QString& prompt,
                                 const QString& suggestedName, const QString& initialFolder) = 0;
        virtual QStringList OpenFiles(const QString& extension, const QString& title, const QString& prompt,
                                      const QString& initialFolder) = 0;
        // The printer dialog on the run's printer; false when cancelled (the default: no dialog).
        virtual bool PrinterDialog(QPrinter& printer);
        // A question with two buttons of the given captions: the caption chosen, or "".
        virtual QString TwoChoice(const QString& message, const QString& explanation, const QString& firstCaption,
                                  const QString& secondCaption)
        {
            Q_UNUSED(message); Q_UNUSED(explanation); Q_UNUSED(firstCaption); Q_UNUSED(secondCaption);
            return QString();
        }
    };

    // nullptr restores the default handler. The handler is not owned.
    static void SetDialogHandler(DialogHandler* handler);
    // The handler used when none is set: the application installs Qt's dialogs here at
    // start-up (QtDialogHandler); until then nothing is shown and every question is cancelled.
    static void SetDefaultDialogHandler(DialogHandler* handler);
    static DialogHandler* CurrentDialogHandler();

    // A modal message box with the given text (and an optional explanation below it).
    static void MsgBox(const QString& message, const QString& explanation = QString());
    static QString YesNoDialog(const QString& message, const QString& explanation);
    // The first caption is the default button; "&" marks an accelerator. The caption chosen, or "".
    static QString TwoChoiceDialog(const QString& message, const QString& explanation, const QString& firstCaption,
                                   const QString& secondCaption);
    // Opens in initialFolder when given, else in the folder of the last file saved, else in
    // the user's documents folder.
    static QString GetSaveTextDialog(const QString& extension, const QString& title, const QString& prompt,
                                     const QString& suggestedName, const QString& initialFolder = QString());
    // The folder a save dialog opens in when its caller names none: the folder of the last
    // file saved (or printed to), else the user's documents folder.
    static QString SaveFolder();
    // The folder the next save dialog opens in when given none; "" starts from the documents.
    static void SetLastSaveFolder(const QString& folder);
    static QStringList GetOpenTextDialogMulti(const QString& extension, const QString& title,
                                              const QString& prompt, const QString& initialFolder = QString());
    // The printer dialog on printer; true when the user chose to print.
    static bool PrinterDialog(QPrinter& printer);

    // Adds amount to the counter.
    static void Inc(qint64& counter, qint64 amount);
    // Brings the amount to whole hundredths, a half rounding away from zero.
    static void SetCurrency(Currency& amount);
};
