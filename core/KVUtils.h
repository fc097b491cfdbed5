// Widget-free: the dialog seam only; Qt's dialogs and the window placement live in
// controls/KVUtilsWindows.cpp.
#pragma once

#include <QString>
#include <QStringList>

class AldricPrefs;
class Currency;
class QMargins;
class QPrinter;
class QRect;
class QSize;
class QWidget;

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

    // The window functions below are defined beside Qt's dialogs, in controls/.
    // The window's full-screen state and geometry, under its class name as header
    // ("Fullscreen", "Top", "Left", "Width", "Height"); written to disk only by SaveData.
    static void SavePrefsPosition(QWidget* window, AldricPrefs* prefs);
    // Full screen when stored so; otherwise each stored value that is not 0 is applied. With
    // nothing stored the window is centred on the main screen; a stored place off every
    // screen is brought back there.
    static void GetPrefsPosition(QWidget* window, AldricPrefs* prefs);
    // Where a window whose client area is `size` first stands on a screen whose free area is
    // `available`, the window manager's frame around it `frame`: the frame, title bar included,
    // centred in the area, the client area made smaller (never below `least`) where the frame
    // would not fit. A frame that cannot fit even then starts at the area's top left corner.
    // The client area's geometry.
    static QRect FirstPlacement(const QRect& available, const QSize& size, const QSize& least, const QMargins& frame);

    // Keeps the child window above the parent window.
    static void SetWindowOnTop(QWidget* parent, QWidget* child);
};
