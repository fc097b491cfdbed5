/*
 * Puts a label over a list's viewport to say that reading the list failed. Failed makes the label
 * on first need and later reuses it; Clear only hides it, so whether it is hidden is the state
 * that Shown and Stands read. The label filters the viewport's events to keep covering it as it
 * resizes.
 */
#include "controls/ReadNote.h"

#include "db/DBModule.h"
#include "db/imDB.h"

#include <QAbstractScrollArea>
#include <QEvent>

#include <algorithm>

ReadNote::ReadNote(QWidget* viewport) : QLabel(viewport)
{
    setObjectName(QStringLiteral("ReadNote"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(12);
    // Clicks and wheel turns go through to the list beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(160, 0, 0));
    setPalette(colours);
    viewport->installEventFilter(this);
    Fit();
}

ReadNote* ReadNote::Of(const QAbstractScrollArea* list)
{
    // Looks among the viewport's own children, so no table of lists and labels has to be kept.
    return list ? list->viewport()->findChild<ReadNote*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString ReadNote::Words()
{
    if (imDB::db && imDB::db->ConnectionLost())
        return QStringLiteral("Could not read the book: the connection to the database server was lost. "
                              "Come back to this page to read it again.");
    return QStringLiteral("Could not read the book.");
}

void ReadNote::Failed(std::initializer_list<QAbstractScrollArea*> lists)
{
    const QString words = Words();
    for (QAbstractScrollArea* list : lists) {
        ReadNote* note = Of(list);
        if (!note)
            note = new ReadNote(list->viewport());
        note->setText(words);
        note->Fit();
        note->show();
        // Children added to the viewport since would otherwise cover a reused label.
        note->raise();
    }
    DBModule::ShowReadError();
}

void ReadNote::Clear(std::initializer_list<QAbstractScrollArea*> lists)
{
    for (QAbstractScrollArea* list : lists) {
        if (ReadNote* note = Of(list))
            note->hide();
    }
}

QString ReadNote::Shown(const QAbstractScrollArea* list)
{
    const ReadNote* note = Of(list);
    return note && !note->isHidden() ? note->text() : QString();
}

bool ReadNote::Stands(const QWidget* page)
{
    if (!page)
        return false;
    const QList<ReadNote*> notes = page->findChildren<ReadNote*>();
    // isHidden, not isVisible: a label on a page that is not on screen at the moment still counts.
    return std::any_of(notes.cbegin(), notes.cend(), [](const ReadNote* note) { return !note->isHidden(); });
}

bool ReadNote::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        Fit();
    return QLabel::eventFilter(watched, event);
}

void ReadNote::Fit()
{
    setGeometry(parentWidget()->rect());
}
