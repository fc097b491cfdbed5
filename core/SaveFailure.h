// Widget-free: needs no window and no database.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

// A save of one of the program's own files that can say why it failed: the file named, the
// reason given, the old file as it was. A save that fails is never passed over in silence; each
// caller says it once for the save the user asked for or the close that saves.
class SaveFailure
{
public:
    // Writes text over path whole or not at all (FileSave); the reason it could not, in words
    // for the user, or none when it was saved.
    static std::optional<QString> Write(const QString& path, const QByteArray& text,
                                        std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    // "<file> could not be saved: <reason>." and the file's path.
    static QString Message(const QString& path, const QString& reason);
};
