#pragma once

#include "import/ImportRun.h"

#include <QByteArrayView>
#include <QSet>
#include <array>
#include <vector>
#include <functional>
#include <memory>
#include <QStringList>
#include <QWidget>

class ccFilters;
class DBImpTrans;
class ParkedLines;
class RepeatedDates;
class WorkProgress;
class ListBoxHeading;
class QLabel;
class QPushButton;
class QTabWidget;
class SpecialListbox;

// The page of imported statement lines (Banking, "Import Data" tab): the OFX and QIF
// import runs, the lines parked in ImpTrans on the "Unknown" and "Known" lists, the
// posting picks, "Process Known", and the payee rules on the "Filters" tab.
//
// A run reads and checks every chosen file before its transaction opens; each posting
// is a savepoint inside the run's transaction, written whole or not at all; nothing is
// posted to an account that is not in the chart. A press, a payee rule and a pick take the
// parked lines they write (TakenRows) before writing them: a line another user posts, removes
// or changes meanwhile is waited for, told, or left to them, and never posted twice.
class ccImportOFX : public QWidget
{
    Q_OBJECT

public:
    explicit ccImportOFX(QWidget* parent = nullptr);

    static const QString kSameAccount;          // "Cannot use same account!"
    static const QString kNoQIFAccount;         // "No QIF Account selected."
    static const QString kPickNotStored;        // another user held the line picked
    static const QString kListQuery;

    // Rebuilds both lists and both counts from ImpTrans.
    void Update();
    // The page brought into view: by its tab (`clicked`), which reads the lists again as always;
    // or by its work area chosen again with the page shown, which reads them again unless
    // nothing they show can have changed since, a read that failed always made again. The
    // payee rules are read too where their tab is in view.
    void BroughtIntoView(bool clicked);

    void btnOFX_Action();
    void btnQIF_Action();
    void TabPanel1_Change(int index);
    void lbI1_CellPopUpChanged(int row, int column, const QString& newText, const QString& oldText);
    void btnProcessKnown_Action();
    void btnProcess_Action();

    void ImportOFX(const QStringList& files);
    void ImportQIF(const QStringList& files);
    // Posts a line at once to the given account ("IMPORT"); false when it was not written.
    bool ProcessCurrent(const DBImpTrans& line, const QString& postTo);
    void UpdateFilters();
    void UpdateProcess(qint64 key);
    void ProcessKnown();

    // True while a run, a rule run or "Process Known" holds a transaction open.
    bool Busy() const { return m_busy; }

    QPushButton* btnOFX = nullptr;
    QPushButton* btnQIF = nullptr;
    QTabWidget* TabPanel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblNum1 = nullptr;
    SpecialListbox* lbI = nullptr;
    ListBoxHeading* lbIH = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblNum2 = nullptr;
    QPushButton* btnProcessKnown = nullptr;
    SpecialListbox* lbI1 = nullptr;
    ListBoxHeading* lbIH1 = nullptr;
    QPushButton* btnProcess = nullptr;
    ccFilters* Filters = nullptr;

    // The account chooser of the QIF run; tests replace it.
    std::function<QString(QWidget* parent)> ChooseAccount;
    // Called once a run is written, before the payee rules are applied and the lists filled;
    // tests set it.
    std::function<void()> RunWritten;

private:
    // The keys of both lists, in the statement's order, split by the chart; false when unread.
    bool ReadLines(const QSet<QString>& chart, ParkedLines& unknown, ParkedLines& known);
    // The month of a stored date, 1 to 12; 0 when it is not one.
    static int MonthOf(QByteArrayView date, RepeatedDates& dates);
    bool ReadStatements(const QStringList& files, bool qif, const QString& account, ImportRun::Lines& lines);
    // Reads the files and runs their import; room refused anywhere along it is told, as the
    // book holds it, and ends the import alone.
    void ImportStatements(const QStringList& files, bool qif, const QString& account);
    void RunImport(ImportRun::Lines lines);
    // The payee rules, each in its transaction; false when room was refused part way.
    bool RunRules();
    // Both lists and counts read again; false when room was refused, the lists then empty.
    bool Rebuild();
    void Fill();
    // Whether the lists may no longer show the book: a read of them failed, or the chart or
    // another user's writing of the parked lines changed since they were read.
    bool ListsMayHaveMoved();
    // A page of lines of that fill could not be read as the lists were painted: they show and
    // count no line until read again, and say why.
    void LinesUnread(int fill);
    // Both lists and both counts emptied: what they showed is no longer the book's.
    void ClearLists();
    // Posts the listed lines that qualify; false when the lists are to be read again.
    bool PostKnown();
    // The rows of each list whose line has a posting account in the book now.
    std::array<std::vector<int>, 2> RowsPostedToNow() const;
    // Both counts, as the lists hold them.
    void ShowCounts();
    // The tab of the list that holds the lines, the Known one when it holds most.
    void ShowListOf(qint64 unknown, qint64 known);
    // The columns of the list in view fitted to its rows, once after each reading: a list out
    // of sight is measured when it comes into view, so that reading the rows a measuring
    // samples is not done for a list nobody looks at.
    void FitListInView();
    // What the user is told of `lines` lines another user held past the wait; `again` says how
    // to post them later.
    static QString LeftToOthers(qsizetype lines, const QString& again);
    QSet<QString> ChartAccounts() const;
    static SpecialListbox* NewList(QWidget* parent, const QString& name, int columns);

    bool m_busy = false;
    // The note of the payee rules under way, told of each line they post.
    WorkProgress* m_progress = nullptr;
    // Lines the payee rules under way left to another user who held them.
    qsizetype m_leftToOthers = 0;
    // A rule could not begin: another user held the whole book past the wait.
    bool m_bookHeld = false;
    ImportRun::State m_runState = ImportRun::State::NotWritten;   // of the import under way
    // What the two lists show, as the last rebuild read it.
    std::shared_ptr<ParkedLines> m_unknownLines;
    std::shared_ptr<ParkedLines> m_knownLines;
    // The chart's account ids, upper-cased, as read when the work under way began.
    QSet<QString> m_chart;
    // As read when the lists were: the chart that split them (and offered its accounts to pick).
    QSet<QString> m_listedChart;
    QStringList m_listedAccounts;
    // The lists ("Unknown", Known) whose columns are still to be fitted to their rows.
    std::array<bool, 2> m_fitPending{};
    // Taken before the lists were read: tells whether anyone else wrote the parked lines since.
    QByteArray m_othersMark;
    // The lists were filled once; filled while the page was in sight, or a tab was chosen.
    bool m_filled = false;
    bool m_visited = false;
    // Counts the fills: a page of lines unread is told of the fill that listed it.
    int m_fillSerial = 0;
    // A page of lines of the last fill could not be read; the lists are read again when shown.
    bool m_linesUnread = false;
};
