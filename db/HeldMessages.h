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
    ~HeldMessages() override;
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    void Message(const QString& message, const QString& explanation) override;
    QString YesNo(const QString& message, const QString& explanation) override;
    QString SaveFile(const QString& extension, const QString& title, const QString& prompt,
                     const QString& suggestedName, const QString& initialFolder) override;
    QStringList OpenFiles(const QString& extension, const QString& title, const QString& prompt,
                          const QString& initialFolder) override;

private:
    KVUtils::DialogHandler* m_previous;
    QList<QPair<QString, QString>> m_held;
};
