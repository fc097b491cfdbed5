/*
 * Packs and unpacks zip archives by running the zip, zipinfo and unzip tools. Unpacking takes
 * three runs: a listing of names, a listing of details, and unzip itself only if both listings
 * agree and pass the checks. With Mode 0 the calls block and the caller reads the error code;
 * otherwise each step is started by the end of the one before, and a signal reports the outcome.
 * mStep tells which run is under way, and mProcess is the one current child, cleared before its
 * successor starts. The size limit is applied to the listing, again while unzip writes, and once
 * more to the finished files.
 */
#include "updater/ZipShell.h"

#include "updater/KvupException.h"
#include "updater/KvupLocale.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <limits>
#include <utility>

namespace Kvup {

namespace {

// How often a running unzip's output is measured.
constexpr int kWatchMilliseconds = 50;

// Runs a listing tool to its end; its standard output, or nothing when it failed.
QByteArray RunListing(const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start(QStringLiteral("zipinfo"), arguments);
    // With its input closed, a tool that asks a question reads end of file instead of waiting for
    // an answer.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(60000);
    *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Whatever was read is returned even if the run failed, so callers must look at ok before
    // using it.
    return process.readAllStandardOutput();
}

bool SafeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    // Both separators count: a ".." between backslashes is still a way up on some systems.
    QString slashes = name;
    // Only a whole path part counts: "a/../b" and "a\..\b" are refused, while "a..b" is an
    // ordinary name.
    slashes.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return !slashes.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

enum class Verdict { Safe, Unsafe, TooLarge };

// Reads the two listings of one archive: "zipinfo -1" (the names, one a line) and
// "zipinfo -l" (two heading lines, one line per entry with its mode and sizes, one line
// of totals). Any entry that is not a plain file or folder inside the archive makes it
// unsafe; sizes that add up past the limit make it too large.
Verdict CheckListing(const QByteArray& namesOutput, const QByteArray& detailsOutput, qint64 limit,
                     QStringList* names)
{
    const QStringList entries = QString::fromUtf8(namesOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList lines = QString::fromUtf8(detailsOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two heading lines and one line of totals make the three extra lines. Any other count means
    // that names and details cannot be paired by position. Failed listings arrive here as empty
    // output and so end as Unsafe too.
    if (entries.isEmpty() || lines.size() != entries.size() + 3)
        return Verdict::Unsafe;
    qint64 total = 0;
    bool tooLarge = false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& name = entries.at(i);
        const QString& line = lines.at(i + 2);
        const QChar kind = line.isEmpty() ? QChar() : line.at(0);
        // "?" is a mode without file-type bits, as many zip writers leave it: a plain
        // file, or a folder when its name ends in "/".
        if (!SafeName(name) || !line.endsWith(QLatin1Char(' ') + name)
            || (kind != QLatin1Char('-') && kind != QLatin1Char('d') && kind != QLatin1Char('?')))
            return Verdict::Unsafe;
        bool isNumber = false;
        // The name is cut off first, so that its spaces cannot supply a column. In "-rw-r--r-- 3.0
        // unx 2802 tx 1404 defN" column 3 is 2802, the unpacked size. With too few columns
        // value(3) is empty, the conversion fails and the entry is refused.
        const qint64 size = line.left(line.size() - name.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                .value(3)
                                .toLongLong(&isNumber);
        if (!isNumber || size < 0)
            return Verdict::Unsafe;
        // Comparing with what is left avoids an overflow in total + size. With a limit of 100,
        // sizes 60 and 50 give 50 > 40, which is too large. The loop still goes on, because a
        // later unsafe entry outranks the size verdict.
        if (size > limit - total)
            tooLarge = true;
        else
            total += size;
    }
    if (tooLarge)
        return Verdict::TooLarge;
    if (names)
        *names = entries;
    return Verdict::Safe;
}

// The bytes a running process has written so far, or -1 where the system does not say.
qint64 BytesWritten(qint64 processId)
{
    // The wchar line counts the bytes passed to write calls. A process id of 0, as QProcess gives
    // for one that is not running, yields -1, which is below every limit and so never stops an
    // unpacking.
    QFile io(QStringLiteral("/proc/%1/io").arg(processId));
    if (processId <= 0 || !io.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = io.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

QSet<QString> ItemsIn(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                     | QDir::System);
    return QSet<QString>(names.cbegin(), names.cend());
}

void RemoveItem(const QString& path)
{
    const QFileInfo item(path);
    // isDir follows links, so the link test is needed: a link to a folder is removed itself, and
    // the folder it points to is left alone.
    if (item.isDir() && !item.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

qint64 ZipShell::UnpackLimit(qint64 archiveBytes)
{
    const qint64 size = qMax<qint64>(0, archiveBytes);
    // The test divides rather than multiplies, so a huge archive size cannot overflow. With a cap
    // of 1000 and a ratio of 10, for example, an archive of 100 bytes gets 1000, and one of 101
    // bytes gets the cap. A missing archive has size 0 and gets a limit of 0.
    return size > kMaxUnpackedBytes / kMaxRatio ? kMaxUnpackedBytes : size * kMaxRatio;
}

ZipShell::ZipShell(QObject* parent)
    : QObject(parent)
    , mWatch(new QTimer(this))
{
    mWatch->setInterval(kWatchMilliseconds);
    connect(mWatch, &QTimer::timeout, this, [this] {
        // WatchWritten has already disconnected and ended the process, so no finished signal will
        // follow and completion must be reported from here.
        if (WatchWritten())
            DoCompleted(-1, QProcess::NormalExit);
    });
}

ZipShell::~ZipShell()
{
    Close();
}

bool ZipShell::SafeEntries(const QString& archive, QStringList* names)
{
    bool namesOk = false;
    bool detailsOk = false;
    const QByteArray entries = RunListing({QStringLiteral("-1"), archive}, &namesOk);
    const QByteArray details = RunListing({QStringLiteral("-l"), archive}, &detailsOk);
    // Size is not judged here: only what each entry is and where it goes.
    return namesOk && detailsOk
        && CheckListing(entries, details, std::numeric_limits<qint64>::max(), names) == Verdict::Safe;
}

void ZipShell::Compress(const QString& source, const QString& archive)
{
    const QFileInfo item(source);
    // An empty target puts the archive beside the source, so "/a/b" becomes "/a/b.zip"; an
    // existing folder as target receives "b.zip" inside it.
    QString target = archive;
    if (target.isEmpty())
        target = QDir(item.absolutePath()).filePath(item.fileName() + QStringLiteral(".zip"));
    else if (QFileInfo(target).isDir())
        target = QDir(target).filePath(item.fileName() + QStringLiteral(".zip"));
    ResultFolderItem = QFileInfo(target).absoluteFilePath();
    mErrorMessage.clear();
    // Keeps the unpacking checks in WatchWritten and DoCompleted from acting on a packing run.
    mStep = Step::None;
    if (Mode != 0)
        mCurrentOperation = Compressing;
    // Run from the source's parent so that the archive's top entry is the source's own name.
    Run(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), ResultFolderItem, item.fileName()},
        item.absolutePath());
}

void ZipShell::Decompress(const QString& archive, const QString& folder)
{
    // A run still going would otherwise finish against the fields set below.
    StopProcess();
    ResultFolderItem = folder.isEmpty() ? QFileInfo(archive).absolutePath() : folder;
    ZipFile = archive;
    mErrorMessage.clear();
    mErrorCode = 0;
    mLimit = UnpackLimit(QFileInfo(archive).size());
    if (Mode != 0) {
        mCurrentOperation = Decompressing;
        // Returns at once: ListingFinished starts the second listing and then calls Unpack. The
        // blocking path below does both listings here, each waiting up to a minute.
        mStep = Step::ListingNames;
        StartListing({QStringLiteral("-1"), archive});
        return;
    }
    bool namesOk = false;
    bool detailsOk = false;
    const QByteArray names = RunListing({QStringLiteral("-1"), archive}, &namesOk);
    const QByteArray details = RunListing({QStringLiteral("-l"), archive}, &detailsOk);
    Unpack(namesOk ? names : QByteArray(), detailsOk ? details : QByteArray());
}

void ZipShell::StartListing(const QStringList& arguments)
{
    auto* process = new QProcess(this);
    mProcess = process;
    connect(process, &QProcess::finished, this, [this] { ListingFinished(); });
    // A program that fails to start emits no finished signal, so without this the chain would stop
    // silently. Other errors are left to finished.
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ListingFinished();
    });
    process->start(QStringLiteral("zipinfo"), arguments);
    process->closeWriteChannel();
}

void ZipShell::ListingFinished()
{
    // Calls on the local pointer stay valid even if a failed start has already cleared mProcess,
    // because deletion is left to the event loop.
    QProcess* process = mProcess;
    if (!process)
        return;
    mProcess = nullptr;
    process->disconnect(this);
    // UnknownError is the value QProcess holds while no error has occurred.
    const bool ok = process->error() == QProcess::UnknownError && process->exitStatus() == QProcess::NormalExit
        && process->exitCode() == 0;
    const QByteArray output = ok ? process->readAllStandardOutput() : QByteArray();
    process->deleteLater();
    // A failed first listing still goes on to the second; its empty output then makes CheckListing
    // refuse the archive.
    if (mStep == Step::ListingNames) {
        mNames = output;
        mStep = Step::ListingDetails;
        StartListing({QStringLiteral("-l"), ZipFile});
        return;
    }
    const QByteArray names = std::exchange(mNames, QByteArray());
    Unpack(names, output);
}

void ZipShell::Unpack(const QByteArray& names, const QByteArray& details)
{
    switch (CheckListing(names, details, mLimit, nullptr)) {
    case Verdict::Unsafe: Refuse(QString()); return;
    case Verdict::TooLarge: Refuse(TooLargeMessage()); return;
    case Verdict::Safe: break;
    }
    // Must be recorded before unzip runs: SettleUnpacked and RemoveUnpacked tell new items from
    // old ones by this snapshot.
    mFolderExisted = QFileInfo(ResultFolderItem).isDir();
    mItemsBefore = mFolderExisted ? ItemsIn(ResultFolderItem) : QSet<QString>();
    mStep = Step::Unpacking;
    Run(QStringLiteral("unzip"), {QStringLiteral("-q"), ZipFile, QStringLiteral("-d"), ResultFolderItem}, QString());
}

void ZipShell::Refuse(const QString& message)
{
    // Refused before anything is written: reported as a failed command.
    mErrorCode = -1;
    mErrorMessage = message;
    // DoCompleted clears the fields and emits Error. A blocking call has no event to raise, so the
    // same fields are cleared here and the caller finds -1 as the error code.
    if (Mode != 0) {
        DoCompleted(-1, QProcess::NormalExit);
        return;
    }
    mStep = Step::None;
    ResultFolderItem.clear();
    ZipFile.clear();
}

QString ZipShell::TooLargeMessage() const
{
    return KvupLocale::kArchiveTooLargeMessage()
        .replace(QStringLiteral("<<Size>>"), QString::number(kMaxUnpackedBytes / (1024 * 1024)))
        .replace(QStringLiteral("<<Ratio>>"), QString::number(kMaxRatio));
}

bool ZipShell::WatchWritten()
{
    // An unknown count of -1 passes as within the limit; the measurement in DoCompleted then
    // decides.
    if (mStep != Step::Unpacking || !mProcess || BytesWritten(mProcess->processId()) <= mLimit)
        return false;
    // The process must be gone before the removal, or it could go on writing into the folder being
    // emptied. The caller has to call DoCompleted when this returns true.
    StopProcess();
    RemoveUnpacked();
    mErrorMessage = TooLargeMessage();
    return true;
}

qint64 ZipShell::SettleUnpacked()
{
    // A file whose entry kept no mode at all comes out with no permission bits: it gets
    // the plain file's usual ones, so that the new program can read its own files.
    const auto settle = [](const QFileInfo& file) {
        // The mask covers the owner, group and other bits but not Qt's separate bits for the
        // current user. A file with even one of the covered bits set keeps its permissions.
        if ((file.permissions() & 0x7077) == 0)
            QFile::setPermissions(file.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return file.size();
    };
    qint64 total = 0;
    const QSet<QString> now = ItemsIn(ResultFolderItem);
    for (const QString& name : now) {
        if (mItemsBefore.contains(name))
            continue;
        const QFileInfo item(QDir(ResultFolderItem).filePath(name));
        if (!item.isDir()) {
            total += settle(item);
            continue;
        }
        QDirIterator it(item.filePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        // Stops once the limit is passed: the total then already exceeds mLimit, which is all
        // DoCompleted needs to have everything new removed.
        while (it.hasNext() && total <= mLimit) {
            it.next();
            total += settle(it.fileInfo());
        }
    }
    return total;
}

void ZipShell::RemoveUnpacked()
{
    // An empty path would make QDir mean the current folder, whose contents must not be touched.
    if (ResultFolderItem.isEmpty())
        return;
    // A folder that unzip created goes as a whole; in one that was there before, only names
    // missing from the snapshot are removed.
    if (!mFolderExisted) {
        RemoveItem(ResultFolderItem);
        return;
    }
    const QSet<QString> now = ItemsIn(ResultFolderItem);
    for (const QString& name : now) {
        if (!mItemsBefore.contains(name))
            RemoveItem(QDir(ResultFolderItem).filePath(name));
    }
}

QString ZipShell::ContentsOf(const QString& archive)
{
    QProcess process;
    process.start(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive});
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // Error output is appended, so when the listing prints nothing the result is the first line of
    // the tool's complaint.
    QString text = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Keeps the first line only: a listing of "App/" and "App/run" gives "App" once the closing
    // slash is dropped below.
    text = text.left(text.indexOf(QLatin1Char('\n')) < 0 ? text.size() : text.indexOf(QLatin1Char('\n')));
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

void ZipShell::WindowsUnzip(const QString&, const QString&)
{
    throw KvupException(KvupException::kErrorImproperFunction(), QStringLiteral("Kvup.ZipShell.WindowsUnzip"));
}

bool ZipShell::IsRunning() const
{
    return mProcess && mProcess->state() != QProcess::NotRunning;
}

void ZipShell::StopProcess()
{
    mWatch->stop();
    if (QProcess* process = mProcess) {
        // Cleared and disconnected before the kill, so that the finished signal it causes cannot
        // reach DoCompleted or ListingFinished and report a run that was called off.
        mProcess = nullptr;
        process->disconnect(this);
        process->kill();
        process->waitForFinished(5000);
        process->deleteLater();
    }
}

void ZipShell::Close()
{
    // No signal is emitted for a run ended this way, and the last error code and message remain
    // readable.
    StopProcess();
    mCurrentOperation = NoOperation;
    mStep = Step::None;
    mNames.clear();
    ResultFolderItem.clear();
    ZipFile.clear();
}

void ZipShell::Run(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    StopProcess();
    auto* process = new QProcess(this);
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    process->setProcessChannelMode(QProcess::MergedChannels);
    mErrorCode = 0;
    if (Mode == 0) {
        mProcess = process;
        process->start(program, arguments);
        process->closeWriteChannel();
        bool stopped = false;
        // Waits in short slices so that the amount written can be checked between them. When
        // WatchWritten stops the process it also clears mProcess, which ends the loop before
        // process is looked at again.
        while (mProcess && process->state() != QProcess::NotRunning && !process->waitForFinished(kWatchMilliseconds))
            stopped = WatchWritten();
        // After a stop, StopProcess has already scheduled the deletion, so the process is read and
        // deleted here only if it ended by itself.
        if (!stopped) {
            mProcess = nullptr;
            mErrorCode = process->exitStatus() == QProcess::NormalExit && process->error() != QProcess::FailedToStart
                ? process->exitCode()
                : -1;
            delete process;
        }
        DoCompleted(stopped ? -1 : mErrorCode, QProcess::NormalExit);
        return;
    }
    mProcess = process;
    connect(process, &QProcess::finished, this, &ZipShell::DoCompleted);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            DoCompleted(-1, QProcess::CrashExit);
    });
    process->start(program, arguments);
    process->closeWriteChannel();
    // If the start has already failed and been reported, DoCompleted has set mStep back to None
    // and the timer stays off.
    if (mStep == Step::Unpacking)
        mWatch->start();
}

void ZipShell::DoCompleted(int exitCode, QProcess::ExitStatus status)
{
    mWatch->stop();
    if (mProcess) {
        mProcess->disconnect(this);
        mProcess->deleteLater();
        mProcess = nullptr;
    }
    mErrorCode = status == QProcess::NormalExit ? exitCode : -1;
    // An archive small enough to be unpacked between two looks is measured once it is done.
    if (mErrorCode == 0 && mStep == Step::Unpacking && SettleUnpacked() > mLimit) {
        RemoveUnpacked();
        mErrorMessage = TooLargeMessage();
        mErrorCode = -1;
    }
    // Copied because the fields are reset before any signal goes out: a slot may then start the
    // next command on this object without having its state wiped afterwards.
    const Operation operation = mCurrentOperation;
    const QString result = ResultFolderItem;
    const QString archive = ZipFile;
    ResultFolderItem.clear();
    ZipFile.clear();
    mStep = Step::None;
    mCurrentOperation = NoOperation;
    if (Mode == 0)
        return;   // a blocking command raises no event: the caller reads ErrorCode
    if (mErrorCode != 0)
        emit Error();
    else if (operation == Compressing)
        emit CompressCompleted(result);
    else if (operation == Decompressing)
        emit DecompressCompleted(archive, result);
}

} // namespace Kvup
