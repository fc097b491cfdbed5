// Widget-free: needs no window and no database.
#pragma once

#include "core/PlainFile.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

// The user's preferences: values addressed by a header and an item, held in memory
// as one JSON document (member order kept) and written only by SaveData.
// The file is "<AppName>.prefs" in the per-user application folder; its root holds
// one member named AppName whose members are the headers.
// A value of the wrong type is refused with a message and its default given; it stays in
// the file until a right value is set over it. A file that cannot be read is renamed
// "<file>.unreadable" (or "-2", "-3" …) with a message, and the preferences start empty;
// a folder, named pipe or anything else that is no plain file in its place is left alone, never
// opened, with a message, and nothing is saved over it. A save that fails says so, naming the file
// and the reason.
class AldricPrefs
{
public:
    AldricPrefs();   // reads the preferences file

    QString StringValue(const QString& header, const QString& item, const QString& defaultValue) const;
    void SetStringValue(const QString& header, const QString& item, const QString& value);
    qint64 IntegerValue(const QString& header, const QString& item, qint64 defaultValue) const;
    void SetIntegerValue(const QString& header, const QString& item, qint64 value);
    double DoubleValue(const QString& header, const QString& item, double defaultValue) const;
    void SetDoubleValue(const QString& header, const QString& item, double value);
    bool BooleanValue(const QString& header, const QString& item, bool defaultValue) const;
    void SetBooleanValue(const QString& header, const QString& item, bool value);
    void RemoveItem(const QString& header, const QString& item);
    void RemoveHeader(const QString& header);

    void SaveData();
    void GetData();

    QString FilePath() const { return intFile; }
    // Where this program's preferences file stands: "<AppName>.prefs" in its per-user folder.
    static QString DefaultFilePath();

    // The application's display name less a last "."-part "exe", "app" or "debug".
    static QString AppNameFrom(const QString& displayName);
    // The name an unreadable file at path is kept under: the first free of ".unreadable", ".unreadable-2" …
    static QString KeptAsideName(const QString& path);
    // Renames a preferences file that cannot be read to KeptAsideName and says where it went;
    // false, after saying so, when it cannot be moved (it must then not be written over).
    static bool KeepAside(const QString& path);
    // True when what was found at path, where the preferences file belongs, is something other
    // than a file (a folder, a named pipe): said once, and it is left alone, so nothing is read
    // from it or written over it.
    static bool SomethingElseStandsThere(const QString& path, PlainFile::Kind kind);

private:
    void Refused(const QString& header, const QString& item, const nlohmann::ordered_json& value,
                 const QString& what) const;
    const nlohmann::ordered_json* Item(const QString& header, const QString& item) const;
    nlohmann::ordered_json& Slot(const QString& header, const QString& item);
    void EnsureAppObject();

    QString AppName;
    nlohmann::ordered_json intStruct;
    QString intFile;
    QByteArray mReadText;     // the file as read: a number no double holds is saved back as written
    bool mKeepFile = false;   // an unreadable file that could not be moved aside is never written over
    QString mToldFailure;     // the failed save last said, until a save succeeds
};
