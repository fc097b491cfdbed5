#pragma once

#include <QLabel>

#include <initializer_list>

class QAbstractScrollArea;

// Words over a list whose read failed, so that a list left empty never passes for an empty book:
// they stand in the middle of the list until a read of it succeeds. The database's own message
// is told beside them, once for a lost server connection however many lists meet it.
class ReadNote : public QLabel
{
    Q_OBJECT

public:
    // The lists' read failed: the database's message is told and the words stand over each list.
    static void Failed(std::initializer_list<QAbstractScrollArea*> lists);
    static void Failed(QAbstractScrollArea* list) { Failed({list}); }
    // The lists are read, or read again now: the words go.
    static void Clear(std::initializer_list<QAbstractScrollArea*> lists);
    static void Clear(QAbstractScrollArea* list) { Clear({list}); }
    // The words standing over the list; empty when none do.
    static QString Shown(const QAbstractScrollArea* list);
    // Whether words stand over a list within the page: a read of it failed and was not made
    // again since, so showing the page is to read it again.
    static bool Stands(const QWidget* page);
    // The words for the failure the database holds now.
    static QString Words();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ReadNote(QWidget* viewport);
    static ReadNote* Of(const QAbstractScrollArea* list);
    void Fit();
};
