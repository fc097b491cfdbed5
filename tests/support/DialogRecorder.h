#pragma once

#include "core/KVUtils.h"

#include <QList>
#include <QStringList>
#include <QMarginsF>
#include <deque>
#include <optional>

class QPrinter;

// Installs itself as the dialog handler for its lifetime: records every text
// shown and answers questions and file dialogs from scripted queues.
class DialogRecorder final : public KVUtils::DialogHandler
{
public:
    DialogRecorder();
    ~DialogRecorder() override;

    void Message(const QString& message, const QString& explanation) override;
    QString YesNo(const QString& message, const QString& explanation) override;
    QString SaveFile(const QString& extension, const QString& title, const QString& prompt,
                     const QString& suggestedName, const QString& initialFolder) override;
    QStringList OpenFiles(const QString& extension, const QString& title, const QString& prompt,
                          const QString& initialFolder) override;
    // Answers with the next PDF file of printAnswers (A4, printCopies copies), or Cancel.
    bool PrinterDialog(QPrinter& printer) override;
    QString TwoChoice(const QString& message, const QString& explanation, const QString& firstCaption,
                      const QString& secondCaption) override;

    QStringList messages;      // every message and question, in order
    QStringList explanations;  // their explanations, same order
    std::deque<QString> yesNoAnswers;        // default "N" when empty
    std::deque<QString> saveAnswers;         // default "" (cancelled)
    std::deque<QStringList> openAnswers;     // default empty (cancelled)
    QStringList dialogTitles;                // titles of the file dialogs asked for
    QStringList saveRequests;                // "extension|title|prompt|suggested name" of each save dialog
    QStringList saveFolders;                 // the folder each save dialog opened in
    std::deque<QString> printAnswers;        // a PDF file to print into; default "" (cancelled)
    int printCopies = 1;
    // The printer's margins, in points, as a printer that cannot reach the paper's edges reports them.
    std::optional<QMarginsF> printMargins;
    QList<QPrinter*> printersShown;          // the printer of every printer dialog, in order
    QList<bool> landscapeShown;              // its orientation when the dialog opened
    QStringList printFilesOffered;           // its output file when the dialog opened
    std::deque<QString> choiceAnswers;       // captions to press in two-choice questions; default ""
    QList<QStringList> choiceCaptions;       // the two captions of each two-choice question

private:
    KVUtils::DialogHandler* m_previous;
};
