#pragma once

#include "support/AppTestEnv.h"
#include "support/DBTestSupport.h"
#include "support/DialogRecorder.h"
#include "support/EngineBook.h"

#include "core/Currency.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class SpecialListbox;

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A small book in a temporary home, today fixed at 15 June 2018, the preferences and
// the control-file folders of a fresh user. The book is a SQLite file unless a suite
// names another engine (2 PostgreSQL).
class MaintBook : public AppTestEnv
{
protected:
    void SetUp() override;
    void TearDown() override;
    virtual int Engine() const { return 1; }

    qint64 AddAccount(const QString& id, const QString& name, const QString& type, const char* opBal = "0");
    void AddMovement(const QString& acctID);
    qint64 Count(const QString& sql);
    QString Text(const QString& sql);

    // A control file in the JSON folder with a valid envelope (or, `valid` false, one
    // whose notice fails the origin test) and this Body.
    void WriteControlFile(const QString& name, const QByteArray& bodyJson, bool valid = true);
    QByteArray FileBytes(const QString& name);
    // The Body of a control file, read back as JSON.
    QJsonObject Body(const QString& name);

    std::unique_ptr<DialogRecorder> dialogs;
    QTemporaryDir jsonFolder;
    EngineBook book;
};

// Types text over the cell as the user does: a click opens its editor, Return closes it; back
// once the editor has gone.
void TypeInCell(SpecialListbox& list, int row, int column, const QString& text);
