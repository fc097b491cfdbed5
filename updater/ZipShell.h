#pragma once

#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>

class QTimer;

namespace Kvup {

// Packs, unpacks and lists zip archives with the system's zip, unzip and zipinfo,
// each started with an argument list (never through a shell). Unpacking checks the
// archive's listing first: an entry with a ".." part, an absolute path, a link or
// another special file refuses the whole archive before anything is written, and so
// does an archive that says it unpacks to more than the limits below. While unzip
// runs, what it has written is watched, so that an archive that hides its true size
// is stopped at the same limits and what it wrote is removed.
class ZipShell : public QObject
{
    Q_OBJECT
public:
    enum Operation { NoOperation = 0, Compressing = 1, Decompressing = 2 };
    // 0 runs blocking, 1 in the background (the update window's setting).
    int Mode = 1;

    // An archive never unpacks to more than this many bytes…
    static constexpr qint64 kMaxUnpackedBytes = qint64(1) << 30;
    // …nor to more than this many times its own size: real programs compress far less.
    static constexpr qint64 kMaxRatio = 100;
    // The most an archive of that size may unpack to.
    static qint64 UnpackLimit(qint64 archiveBytes);

    explicit ZipShell(QObject* parent = nullptr);
    ~ZipShell() override;

    // Into archive, or source + ".zip" beside it when empty, or inside archive when it is a folder.
    void Compress(const QString& source, const QString& archive = QString());
    // Into folder, or beside the archive when empty. In the background the listings and
    // the unpacking all run as processes of their own: the caller's thread never waits.
    void Decompress(const QString& archive, const QString& folder = QString());
    // The archive's first entry, without a trailing "/".
    static QString ContentsOf(const QString& archive);
    Operation CurrentOperation() const { return mCurrentOperation; }

    bool IsRunning() const;
    // Stops a running command; no event follows.
    void Close();
    // The exit status of the last command (-1 when it could not run or was refused).
    int ErrorCode() const { return mErrorCode; }
    // Why the last archive was refused, for the user; empty when the tool itself failed.
    QString ErrorMessage() const { return mErrorMessage; }

    // The entry names of an archive whose every entry is a plain file or folder inside
    // it; false for anything else, or when the listing cannot be read. Blocking.
    static bool SafeEntries(const QString& archive, QStringList* names = nullptr);

signals:
    void CompressCompleted(const QString& archive);
    void DecompressCompleted(const QString& archive, const QString& folder);
    void Error();

private:
    enum class Step { None, ListingNames, ListingDetails, Unpacking };

    void WindowsUnzip(const QString& archive, const QString& folder);
    void StopProcess();
    void Run(const QString& program, const QStringList& arguments, const QString& workingFolder);
    void DoCompleted(int exitCode, QProcess::ExitStatus status);
    // The next step of a background Decompress, once a listing has ended.
    void StartListing(const QStringList& arguments);
    void ListingFinished();
    // Checks the two listings; starts unzip, or refuses with a message.
    void Unpack(const QByteArray& names, const QByteArray& details);
    void Refuse(const QString& message);
    // True when unzip has written more than the archive may unpack to; stops it then.
    bool WatchWritten();
    // The size of what unzip added to the target folder; gives files without any
    // permission bits the usual ones.
    qint64 SettleUnpacked();
    void RemoveUnpacked();
    QString TooLargeMessage() const;

    QProcess* mProcess = nullptr;
    QTimer* mWatch = nullptr;
    Operation mCurrentOperation = NoOperation;
    Step mStep = Step::None;
    QString ResultFolderItem;
    QString ZipFile;
    QByteArray mNames;
    qint64 mLimit = 0;
    QSet<QString> mItemsBefore;   // what the target folder held before unpacking
    bool mFolderExisted = false;
    int mErrorCode = 0;
    QString mErrorMessage;
};

} // namespace Kvup
