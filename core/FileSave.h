// Widget-free: needs no window and no database.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The one writer of every file the program saves, whole or not at all: the new content goes to a
// temporary file beside the file, which then takes the file's place in one step that is synced
// to the disk, folder and all. A link is followed to the file it finally names, so that the link
// stays and the file takes the text. Only a plain file, or none, is ever replaced.
//
// A save killed before that step leaves its temporary file behind. Each temporary file is written
// down, with the saving program's number, in a list of saves under way before it is made, and such
// leftovers go again: at the next save of the same file, and at the next start for the program's
// own files. Nothing is removed that is not named, byte for byte, as one of those saves would name
// it, in a folder reached without a link, and that is not a plain file of this user with no other
// name; a name holding a line end or a NUL is never listed.
//
// Usage: Write(path, text); or, for a writer that fills the file itself by name, Begin(),
// let it write Temporary(), then Commit() (or Abandon()).
class FileSave
{
public:
    // A save over path. The new file takes the given permissions, or keeps the old file's.
    explicit FileSave(const QString& path, std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    // A save begun and not committed is abandoned.
    ~FileSave();
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;

    // Lists and makes the temporary file; false, with Error(), when the save cannot be made.
    bool Begin();
    // The temporary file that takes the new content, by name.
    QString Temporary() const { return mTemporary.fileName(); }
    // The same file, open for writing.
    QFile& File() { return mTemporary; }
    // Puts the temporary file in the file's place and syncs it and its folder to the disk; false,
    // with Error(), when it cannot, the old file then as it was.
    bool Commit();
    // Gives the save up: the temporary file goes, the old file stays as it was.
    void Abandon();
    // Why the save could not be made, in words for the user.
    QString Error() const { return mError; }

    // Writes text over path; false, with the old file as it was and the reason in error, when it
    // cannot.
    static bool Write(const QString& path, const QByteArray& text,
                      std::optional<QFileDevice::Permissions> permissions = std::nullopt, QString* error = nullptr);
    // A failed save in words for the user: "<file> could not be saved: <reason>." and the
    // file's path. A save that fails is never passed over in silence.
    static QString FailureMessage(const QString& path, const QString& reason);

    // Removes what killed saves left, whose programs are gone, of the program's own files: those
    // named in ownFiles (its preferences files) and the control files of its control-file folder
    // and the folders below it, and the list's own rewrites that kills cut short. Those of other
    // files go at the next save of their file.
    static void RemoveLeftovers(const QStringList& ownFiles = {});
    // Test seam: called with a leftover's name once it has been looked at, before it goes.
    static void SetBeforeRemoval(std::function<void(const QString& temporary)> hook);

    // The list of saves under way: one line a temporary file, in the per-user application folder.
    static QString ListPath();

private:
    void Forget();

    QString mPath;
    std::optional<QFileDevice::Permissions> mPermissions;
    QString mTarget;
    QFile mTemporary;
    bool mMade = false;     // the temporary file is ours and still stands
    bool mListed = false;
    QString mError;
};
