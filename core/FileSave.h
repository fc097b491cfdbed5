// Widget-free: needs no window and no database.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

// Writes a file whole or not at all: the text goes to a temporary file beside it, which then
// takes the file's place in one step. A save killed before that step leaves its temporary
// file behind; every temporary file is written down in a list of saves under way before it is
// made, so that such leftovers, and only files this program made, are removed at the next
// start and at the next save of the same file.
class FileSave
{
public:
    // Writes text over path; false, with the old file as it was, when it cannot. The new file
    // takes the given permissions, or keeps the old file's.
    static bool Write(const QString& path, const QByteArray& text,
                      std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // Removes what killed saves left: every temporary file of the list whose save no running
    // program still makes; with a path, only those of that file.
    static void RemoveLeftovers(const QString& path = QString());

    // The list of saves under way: one line a temporary file, in the per-user application folder.
    static QString ListPath();
};
