/*
 * Stands in for the user during tests: each dialog call is written to public lists and answered
 * from a queue the test filled beforehand. Constructing the recorder installs it as the handler,
 * and destroying it leaves none installed. Answers are taken from the front of their queue, one
 * for each question, and an empty queue gives the cautious answer, such as "N" or a cancelled
 * dialog. The recorded lists keep the order of the calls.
 */
#include "DialogRecorder.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

DialogRecorder::DialogRecorder()
    : m_previous(KVUtils::CurrentDialogHandler())
{
    KVUtils::SetDialogHandler(this);
}

DialogRecorder::~DialogRecorder()
{
    KVUtils::SetDialogHandler(nullptr);
}

void DialogRecorder::Message(const QString& message, const QString& explanation)
{
    messages << message;
    explanations << explanation;
}

QString DialogRecorder::YesNo(const QString& message, const QString& explanation)
{
    messages << message;
    explanations << explanation;
    if (yesNoAnswers.empty())
        return QStringLiteral("N");
    QString answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

QString DialogRecorder::SaveFile(const QString& extension, const QString& title, const QString& prompt,
                                 const QString& suggestedName, const QString& initialFolder)
{
    dialogTitles << title;
    saveFolders << initialFolder;
    // Joined into one string so that a test compares a whole request at once, for example
    // "pdf|Save|Choose a file|Report".
    saveRequests << QStringList{extension, title, prompt, suggestedName}.join(QLatin1Char('|'));
    if (saveAnswers.empty())
        return QString();
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

QStringList DialogRecorder::OpenFiles(const QString&, const QString& title, const QString&, const QString&)
{
    dialogTitles << title;
    if (openAnswers.empty())
        return {};
    QStringList answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

bool DialogRecorder::PrinterDialog(QPrinter& printer)
{
    // Recorded before the answer is looked up, so cancelled dialogs are listed too.
    printersShown << &printer;
    landscapeShown << (printer.pageLayout().orientation() == QPageLayout::Landscape);
    printFilesOffered << printer.outputFileName();
    if (printAnswers.empty())
        return false;
    const QString path = printAnswers.front();
    printAnswers.pop_front();
    // An empty path in the queue cancels this one dialog and still uses up its entry, so a test
    // can cancel first and print afterwards.
    if (path.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(path);
    printer.setCopyCount(printCopies);
    if (printMargins) {
        // pageLayout returns a copy, so the changes count only once setPageLayout hands it back.
        // The units come first because printMargins is in points, and the minimum comes before the
        // margins because a layout in standard mode refuses margins below its minimum.
        QPageLayout layout = printer.pageLayout();
        layout.setUnits(QPageLayout::Point);
        layout.setMinimumMargins(*printMargins);
        layout.setMargins(*printMargins);
        printer.setPageLayout(layout);
    }
    return true;
}

QString DialogRecorder::TwoChoice(const QString& message, const QString& explanation, const QString& firstCaption,
                                  const QString& secondCaption)
{
    messages << message;
    explanations << explanation;
    choiceCaptions << QStringList{firstCaption, secondCaption};
    if (choiceAnswers.empty())
        return QString();
    QString answer = choiceAnswers.front();
    choiceAnswers.pop_front();
    // Answered by caption: a caption the question does not offer presses nothing.
    return answer == firstCaption || answer == secondCaption ? answer : QString();
}
