#include "updater/ZipShell.h"

#include "updater/KvupException.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace Kvup {

namespace {

// Runs a listing tool to its end; its standard output, or nothing when it failed.
QByteArray RunListing(const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start(QStringLiteral("zipinfo"), arguments);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(60000);
    *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

bool SafeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    const QStringList parts = name.split(QRegularExpression(QStringLiteral(R"([/\\])")));
    return !parts.contains(QStringLiteral(".."));
}

} // namespace

ZipShell::ZipShell(QObject* parent)
    : QObject(parent)
{
}

ZipShell::~ZipShell()
{
    Close();
}

bool ZipShell::SafeEntries(const QString& archive, QStringList* names)
{
    bool namesOk = false;
    bool longOk = false;
    const QStringList entries = QString::fromUtf8(RunListing({QStringLiteral("-1"), archive}, &namesOk))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList lines = QString::fromUtf8(RunListing({QStringLiteral("-s"), archive}, &longOk))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The short listing: two heading lines, one line per entry, one line of totals.
    if (!namesOk || !longOk || entries.isEmpty() || lines.size() != entries.size() + 3)
        return false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& name = entries.at(i);
        const QString& line = lines.at(i + 2);
        const QChar kind = line.isEmpty() ? QChar() : line.at(0);
        if (!SafeName(name) || !line.endsWith(QLatin1Char(' ') + name)
            || (kind != QLatin1Char('-') && kind != QLatin1Char('d')))
            return false;
    }
    if (names)
        *names = entries;
    return true;
}

void ZipShell::Compress(const QString& source, const QString& archive)
{
    const QFileInfo item(source);
    QString target = archive;
    if (target.isEmpty())
        target = QDir(item.absolutePath()).filePath(item.fileName() + QStringLiteral(".zip"));
    else if (QFileInfo(target).isDir())
        target = QDir(target).filePath(item.fileName() + QStringLiteral(".zip"));
    ResultFolderItem = QFileInfo(target).absoluteFilePath();
    if (Mode != 0)
        mCurrentOperation = Compressing;
    // Run from the source's parent so that the archive's top entry is the source's own name.
    Run(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), ResultFolderItem, item.fileName()},
        item.absolutePath());
}

void ZipShell::Decompress(const QString& archive, const QString& folder)
{
    ResultFolderItem = folder.isEmpty() ? QFileInfo(archive).absolutePath() : folder;
    ZipFile = archive;
    if (Mode != 0)
        mCurrentOperation = Decompressing;
    if (!SafeEntries(archive)) {
        // Refused before anything is written: reported as a failed command.
        mErrorCode = -1;
        if (Mode != 0) {
            QTimer::singleShot(0, this, [this] { DoCompleted(-1, QProcess::NormalExit); });
        } else {
            ResultFolderItem.clear();
            ZipFile.clear();
        }
        return;
    }
    Run(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), ResultFolderItem}, QString());
}

QString ZipShell::ContentsOf(const QString& archive)
{
    QProcess process;
    process.start(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive});
    process.closeWriteChannel();
    process.waitForFinished(60000);
    QString text = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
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
    if (QProcess* process = mProcess) {
        mProcess = nullptr;
        process->disconnect(this);
        process->kill();
        process->waitForFinished(5000);
        process->deleteLater();
    }
}

void ZipShell::Close()
{
    StopProcess();
    mCurrentOperation = NoOperation;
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
        process->start(program, arguments);
        process->closeWriteChannel();
        process->waitForFinished(-1);
        mErrorCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        delete process;
        ResultFolderItem.clear();
        ZipFile.clear();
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
}

void ZipShell::DoCompleted(int exitCode, QProcess::ExitStatus status)
{
    if (mProcess) {
        mProcess->disconnect(this);
        mProcess->deleteLater();
        mProcess = nullptr;
    }
    mErrorCode = status == QProcess::NormalExit ? exitCode : -1;
    const Operation operation = mCurrentOperation;
    const QString result = ResultFolderItem;
    const QString archive = ZipFile;
    ResultFolderItem.clear();
    ZipFile.clear();
    mCurrentOperation = NoOperation;
    if (mErrorCode != 0)
        emit Error();
    else if (operation == Compressing)
        emit CompressCompleted(result);
    else if (operation == Decompressing)
        emit DecompressCompleted(archive, result);
}

} // namespace Kvup
