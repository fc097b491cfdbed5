#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace Kvup {

// Packs, unpacks and lists zip archives with the system's zip, unzip and zipinfo,
// each started with an argument list (never through a shell). Unpacking checks the
// archive's listing first: an entry with a ".." part, an absolute path, a link or
// another special file refuses the whole archive before anything is written.
class ZipShell : public QObject
{
    Q_OBJECT
public:
    enum Operation { NoOperation = 0, Compressing = 1, Decompressing = 2 };
    // 0 runs blocking, 1 in the background (the update window's setting).
    int Mode = 1;

    explicit ZipShell(QObject* parent = nullptr);
    ~ZipShell() override;

    // Into archive, or source + ".zip" beside it when empty, or inside archive when it is a folder.
    void Compress(const QString& source, const QString& archive = QString());
    // Into folder, or beside the archive when empty.
    void Decompress(const QString& archive, const QString& folder = QString());
    // The archive's first entry, without a trailing "/".
    static QString ContentsOf(const QString& archive);
    Operation CurrentOperation() const { return mCurrentOperation; }

    bool IsRunning() const;
    // Stops a running command; no event follows.
    void Close();
    // The exit status of the last command (-1 when it could not run or was refused).
    int ErrorCode() const { return mErrorCode; }

    // The entry names of an archive whose every entry is a plain file or folder inside
    // it; false for anything else, or when the listing cannot be read.
    static bool SafeEntries(const QString& archive, QStringList* names = nullptr);

signals:
    void CompressCompleted(const QString& archive);
    void DecompressCompleted(const QString& archive, const QString& folder);
    void Error();

private:
    void WindowsUnzip(const QString& archive, const QString& folder);
    void StopProcess();
    void Run(const QString& program, const QStringList& arguments, const QString& workingFolder);
    void DoCompleted(int exitCode, QProcess::ExitStatus status);

    QProcess* mProcess = nullptr;
    Operation mCurrentOperation = NoOperation;
    QString ResultFolderItem;
    QString ZipFile;
    int mErrorCode = 0;
};

} // namespace Kvup
