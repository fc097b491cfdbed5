#pragma once

#include "core/KVUtils.h"

#include <QList>
#include <QPair>
#include <QString>

// Holds the messages raised while a database transaction is open, and shows them,
// each text once, when it ends: no modal box waits for a click inside a transaction.
// Questions and file dialogs are passed on at once.
class HeldMessages final : public KVUtils::DialogHandler
{
public:
    HeldMessages();
    // Room refused while they are shown loses what is left of them, never the program.
    ~HeldMessages() override;
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    void Message(const QString& message, const QString& explanation) override;
    QString YesNo(const QString& message, const QString& explanation) override;
    QString SaveFile(const QString& extension, const QString& title, const QString& prompt,
                     const QString& suggestedName, const QString& initialFolder) override;
    QStringList OpenFiles(const QString& extension, const QString& title, const QString& prompt,
                          const QString& initialFolder) override;

    // The messages held so far, each with its explanation on the lines below it; they are
    // then the caller's to tell, and are not shown at the end.
    QStringList Take();

private:
    KVUtils::DialogHandler* m_previous;
    QList<QPair<QString, QString>> m_held;
};
