#pragma once

class KeptLedgers;
class QWidget;

// What the open book keeps of its movements for the pages (KeptLedgers), brought up to the book
// as it stands: only what changed since is read, and a read of every movement that runs long
// shows its progress over `shownOver`'s window.
class KeptBook
{
public:
    // None without an open book.
    static KeptLedgers* Current(QWidget* shownOver);
};
