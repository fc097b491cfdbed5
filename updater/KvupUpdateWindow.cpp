/*
 * Shows the updates on offer and takes the chosen one from download to the point where the program
 * quits to install it. ChooseUpdate fills the list, btnOK_Action starts the download,
 * hsSocket_DownloadComplete compares its hash and has it unpacked, and
 * shZipper_DecompressCompleted prepares the Initiater that a second press of btnOK hands to
 * StartUpdate. The steps share mCurrentStage, which goes from Choosing through Installing to
 * ReadyToQuit, or else to ShowingError or Cancelled. Files to be removed are collected in
 * DeleteOnCancel and DeleteOnClose and deleted in closeEvent.
 */
#include "updater/KvupUpdateWindow.h"

#include "core/KVUtils.h"
#include "updater/Kvup.h"
#include "updater/KvupLocale.h"
#include "updater/UpdateChecker.h"
#include "updater/UpdateInformation.h"
#include "updater/UpdateInitiater.h"
#include "updater/ZipShell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>

namespace Kvup {

// The window deletes itself after closing; QPointer then turns null, and the next call of Instance
// builds a new one.
QPointer<KvupUpdateWindow> KvupUpdateWindow::sInstance;

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QRect& place, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // The program's name, versions and reasons come from the update packet: shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QRect& place, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

// The small system font, bold and blue: "Available Versions:" must fit its 117 points.
void SmallBlueHeading(QLabel* label)
{
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    small.setBold(true);
    label->setFont(small);
    label->setStyleSheet(QStringLiteral("color: #0000ff;"));
}

// The shortcut belongs to the window, so the key works wherever the focus is inside it. The test
// for visible and enabled keeps the key from doing more than the mouse could.
void PressOnKey(QPushButton* button, Qt::Key key)
{
    auto* shortcut = new QShortcut(QKeySequence(key), button->window());
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled() && button->isVisible())
            button->animateClick();
    });
}

// A name that stays inside the folder it is joined to.
bool IsPlainName(const QString& name)
{
    // "demo.zip" passes, while "../demo.zip" and ".." do not.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// Many zip writers keep no permissions: the new program must still be able to start.
void MakeExecutable(const QString& file)
{
    QFileDevice::Permissions permissions = QFile::permissions(file);
    permissions |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Group and others may run the file just where they may read it: 0640 becomes 0750 and 0644
    // becomes 0755.
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    QFile::setPermissions(file, permissions);
}

// Looks at each depth of the folder. The iterator does not enter linked folders, and the System
// filter makes it list links whose target is missing as well.
bool HoldsLink(const QString& folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink())
            return true;
    }
    return false;
}

} // namespace

KvupUpdateWindow* KvupUpdateWindow::Instance()
{
    if (!sInstance) {
        sInstance = new KvupUpdateWindow();
        sInstance->show();
    }
    return sInstance;
}

// Creates nothing, unlike Instance, so the result may be null.
KvupUpdateWindow* KvupUpdateWindow::Existing()
{
    return sInstance;
}

KvupUpdateWindow::KvupUpdateWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // Closing destroys the window together with its socket, unpacker and timer, which are its
    // children.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("KvupUpdateWindow"));
    setWindowTitle(KvupLocale::kWindowTitle());
    setFixedSize(660, 419);

    hvNotes = new QTextBrowser(this);
    hvNotes->setObjectName(QStringLiteral("hvNotes"));
    hvNotes->setGeometry(149, 107, 491, 213);
    // The notes never navigate; a web link opens in the user's browser.
    hvNotes->setOpenLinks(false);
    hvNotes->setOpenExternalLinks(false);
    connect(hvNotes, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return;
        if (OpenLinkFunction)
            OpenLinkFunction(url);
        else
            QDesktopServices::openUrl(url);
    });

    btnOK = MakeButton(this, QStringLiteral("btnOK"), QRect(517, 369, 123, 20), KvupLocale::kInstallButton());
    btnOK->setDefault(true);
    btnCancel = MakeButton(this, QStringLiteral("btnCancel"), QRect(517, 337, 123, 20),
                           KvupLocale::kRemindMeLaterButton());
    btnSkipVersion = MakeButton(this, QStringLiteral("btnSkipVersion"), QRect(407, 337, 98, 20),
                                KvupLocale::kSkipVersionButton());

    lblMain = MakeLabel(this, QStringLiteral("lblMain"), QRect(149, 14, 491, 20), QStringLiteral("Untitled"));
    QFont headline(QStringLiteral("Gill Sans"), 14, QFont::Bold);
    headline.setStyleHint(QFont::SansSerif);
    lblMain->setFont(headline);
    lblSecondary = MakeLabel(this, QStringLiteral("lblSecondary"), QRect(149, 39, 491, 42), QStringLiteral("Untitled"));
    QFont secondary(QStringLiteral("Gill Sans"), 12);
    secondary.setStyleHint(QFont::SansSerif);
    lblSecondary->setFont(secondary);
    lblSecondary->setStyleSheet(QStringLiteral("color: #800040;"));
    lblSecondary->setWordWrap(true);
    Label1 = MakeLabel(this, QStringLiteral("Label1"), QRect(149, 85, 123, 20), KvupLocale::kReleaseNotesLabel());
    SmallBlueHeading(Label1);
    lblInstallMessage = MakeLabel(this, QStringLiteral("lblInstallMessage"), QRect(149, 369, 334, 20),
                                  KvupLocale::kDownloadingMessage());
    lblInstallMessage->setWordWrap(true);
    lblInstallMessage->hide();
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setGeometry(20, 369, 117, 20);
    // A range from 0 to 0 makes the bar show activity without a proportion, until the first
    // progress report brings a total.
    pbProgress->setRange(0, 0);
    pbProgress->setValue(0);
    pbProgress->hide();

    hsSocket = new HTTPSSocket(this);
    hsSocket->setObjectName(QStringLiteral("hsSocket"));
    shZipper = new ZipShell(this);
    shZipper->setObjectName(QStringLiteral("shZipper"));
    shZipper->Mode = 1;

    lblVersions = MakeLabel(this, QStringLiteral("lblVersions"), QRect(20, 166, 117, 20), KvupLocale::kVersionsLabel());
    SmallBlueHeading(lblVersions);
    pumUpdates = new QComboBox(this);
    pumUpdates->setObjectName(QStringLiteral("pumUpdates"));
    pumUpdates->setGeometry(20, 189, 117, 20);

    tmrTimeout = new QTimer(this);
    tmrTimeout->setObjectName(QStringLiteral("tmrTimeout"));
    // Five seconds without progress count as a time-out: hsSocket_ReceiveProgress restarts the
    // timer on each report, so a slow download that keeps moving is not cut off.
    tmrTimeout->setInterval(5000);
    tmrTimeout->setSingleShot(true);

    // Outside a dialog the default and cancel buttons take no key of their own, and a
    // button's own shortcut goes with each new caption: the window holds the two keys.
    PressOnKey(btnOK, Qt::Key_Return);
    PressOnKey(btnOK, Qt::Key_Enter);
    PressOnKey(btnCancel, Qt::Key_Escape);

    setTabOrder(hvNotes, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnSkipVersion);
    setTabOrder(btnSkipVersion, pumUpdates);

    connect(btnOK, &QPushButton::clicked, this, &KvupUpdateWindow::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &KvupUpdateWindow::btnCancel_Action);
    connect(btnSkipVersion, &QPushButton::clicked, this, &KvupUpdateWindow::btnSkipVersion_Action);
    connect(hsSocket, &HTTPSSocket::ReceiveProgress, this,
            [this](qint64 received, qint64 total, const QByteArray&) { hsSocket_ReceiveProgress(received, total); });
    connect(hsSocket, &HTTPSSocket::DownloadComplete, this, &KvupUpdateWindow::hsSocket_DownloadComplete);
    connect(hsSocket, &HTTPSSocket::Error, this, &KvupUpdateWindow::hsSocket_Error);
    connect(shZipper, &ZipShell::DecompressCompleted, this, &KvupUpdateWindow::shZipper_DecompressCompleted);
    connect(shZipper, &ZipShell::Error, this, &KvupUpdateWindow::shZipper_Error);
    connect(pumUpdates, &QComboBox::currentIndexChanged, this, [this] { pumUpdates_Change(); });
    connect(tmrTimeout, &QTimer::timeout, this, &KvupUpdateWindow::tmrTimeout_Action);

    // Replaces the places given above with the layout for no picture, which holds until a version
    // with a picture is shown.
    ArrangeForPicture(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void KvupUpdateWindow::ArrangeForPicture(bool picture)
{
    // The picture's 148 x 148 square heads a column of its own, with the versions below
    // it; without a picture the texts and notes take that room and the versions go to
    // the buttons' row.
    const int left = picture ? 149 : 20;
    // The right edge stays at 640 in both layouts: 149 + 491 with a picture, 20 + 620 without.
    const int width = 640 - left;
    lblMain->setGeometry(left, 14, width, 20);
    lblSecondary->setGeometry(left, 39, width, 42);
    Label1->setGeometry(left, 85, 123, 20);
    hvNotes->setGeometry(left, 107, width, 213);
    if (picture) {
        lblVersions->setGeometry(20, 166, 117, 20);
        pumUpdates->setGeometry(20, 189, 117, 20);
    } else {
        lblVersions->setGeometry(20, 337, 117, 20);
        pumUpdates->setGeometry(142, 337, 117, 20);
    }
    // The picture and the frame around the notes are drawn in paintEvent and not by child widgets,
    // so moving the widgets does not refresh them.
    update();
}

// An empty name is replaced by the general wording on first use, so the headline never has a gap.
QString KvupUpdateWindow::AppName()
{
    if (mAppName.isEmpty())
        mAppName = KvupLocale::kThisApplication();
    return mAppName;
}

// Starts a new choice with the newest version on top. mRows and the entries of pumUpdates must
// keep the same order and length, because SelectedRow uses the list's index to look up the record.
void KvupUpdateWindow::ChooseUpdate(const std::shared_ptr<UpdateChecker>& checker,
                                    const QList<std::shared_ptr<UpdateInformation>>& updates)
{
    Checker = checker;
    mCurrentStage = Choosing;
    QList<std::shared_ptr<UpdateInformation>> ordered = updates;
    // A stable sort leaves versions with equal numbers in the order in which they were offered.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a->VersionAsDouble() > b->VersionAsDouble();
    });
    {
        // Clearing and filling would each report a change of index while the list is still
        // incomplete. The signals are held back, and pumUpdates_Change is called once by hand
        // afterwards.
        const QSignalBlocker quiet(pumUpdates);
        pumUpdates->clear();
        mRows = ordered;
        for (const auto& version : ordered)
            pumUpdates->addItem(DisplayVersion(version->Version));
        pumUpdates->setCurrentIndex(0);
    }
    pumUpdates_Change();
    if (updates.size() == 1) {
        lblVersions->hide();
        pumUpdates->hide();
    }
}

// Null when nothing is selected or the index lies outside mRows, so callers have to test it.
std::shared_ptr<UpdateInformation> KvupUpdateWindow::SelectedRow() const
{
    const int row = pumUpdates->currentIndex();
    return row >= 0 && row < mRows.size() ? mRows.at(row) : nullptr;
}

void KvupUpdateWindow::pumUpdates_Change()
{
    if (pumUpdates->currentIndex() < 0) {
        // Setting the index emits the change signal, which calls this method again with a valid
        // row; that is why this call simply returns.
        if (pumUpdates->count() > 0)
            pumUpdates->setCurrentIndex(0);
        return;
    }
    if (const auto version = SelectedRow())
        DisplayVersionInfo(version);
}

// Draws the picture at half opacity onto a transparent image of the same size, so an opaque pixel
// with alpha 255 ends at about 128 and the window's background shows through.
QImage KvupUpdateWindow::Faded(const QImage& picture)
{
    QImage faded(picture.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.5);
    painter.drawImage(0, 0, picture);
    return faded;
}

void KvupUpdateWindow::SetBackgroundImage(const QImage& picture)
{
    mBackgroundImage = picture;
    ArrangeForPicture(!picture.isNull());
}

void KvupUpdateWindow::DisplayVersionInfo(const std::shared_ptr<UpdateInformation>& version)
{
    // Must come before the headline is built, which reads the name back through AppName().
    AppName(version->AppName);
    // The wording follows the number of rows still in the list, so it changes to the single form
    // when skipping leaves one.
    QString second = pumUpdates->count() == 1 ? KvupLocale::kSecondaryNoticeOne()
                                                : KvupLocale::kSecondaryNoticeMultiple();
    second.replace(QStringLiteral("<<NewVersion>>"), DisplayVersion(version->Version), Qt::CaseInsensitive);
    lblMain->setText(KvupLocale::kMainNotice().replace(QStringLiteral("<<AppName>>"), AppName(), Qt::CaseInsensitive));
    second.replace(QStringLiteral("<<ThisVersion>>"), DisplayVersion(AppVersionString()), Qt::CaseInsensitive);
    lblSecondary->setText(second);

    bool useTransparency = version->UseTransparency;
    QImage picture = version->Image();
    // The checker's default picture brings its own transparency flag; the version's flag applies
    // to the version's own picture only.
    if (picture.isNull() && Checker) {
        picture = Checker->DefaultImage;
        useTransparency = Checker->DefaultUseTransparency;
    }
    if (!picture.isNull() && useTransparency)
        picture = Faded(picture);
    SetBackgroundImage(picture);

    const QString notes = version->ReleaseNotes.isEmpty()
        ? QStringLiteral("<b>") + KvupLocale::kNoUpdateInfoMessage() + QStringLiteral("</b>")
        : version->ReleaseNotes;
    hvNotes->setHtml(notes);
}

// Marks the selected version as ignored and goes on to the next one, or closes the window when it
// was the last.
void KvupUpdateWindow::btnSkipVersion_Action()
{
    const auto version = SelectedRow();
    if (!version || !Checker)
        return;
    try {
        // A version that requires a newer program than the running one cannot be skipped. With a
        // minimum of "2.0" (2000000.4) and "1.5" running (1005000.4) the message appears and
        // nothing is ignored.
        if (!version->MinimumRequiredVersion.isEmpty()
            && VersionToDouble(version->MinimumRequiredVersion) > VersionToDouble(AppVersionString())) {
            KVUtils::MsgBox(KvupLocale::kCannotSkipVersionsMessage().replace(
                QStringLiteral("<<Version>>"), DisplayVersion(version->MinimumRequiredVersion), Qt::CaseInsensitive));
            return;
        }
    } catch (const std::exception&) {
        // VersionToDouble raises on a version it cannot read; the requirement is then undecided
        // and the version is not skipped.
        return;
    }
    Checker->IgnoreVersion(version->Version);
    if (pumUpdates->count() == 1) {
        // Closes directly and not through Cancel, so skipping does not lead to the quit that
        // Cancel performs for a required update.
        CancelUpdate();
        close();
        return;
    }
    {
        // Row and record are removed as a pair. With signals on, removeItem would report the new
        // index while mRows still held the old record, and the wrong version would be shown.
        const QSignalBlocker quiet(pumUpdates);
        const int row = pumUpdates->currentIndex();
        pumUpdates->removeItem(row);
        mRows.removeAt(row);
        pumUpdates->setCurrentIndex(0);
    }
    pumUpdates_Change();
}

// QuitFunction takes the place of the whole sequence. Without it the windows are closed first, so
// that their close handlers run before the event loop ends.
void KvupUpdateWindow::Quit()
{
    if (QuitFunction) {
        QuitFunction();
        return;
    }
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

// Stops whatever is under way, in any stage, and then closes the window or ends the program.
void KvupUpdateWindow::Cancel()
{
    // Set before anything is stopped: the progress, completion and unpacking handlers give up when
    // they find this stage, and closeEvent deletes the temporary folder because of it.
    mCurrentStage = Cancelled;
    SelectedUpdate.reset();
    if (Initiater) {
        Initiater->Cancel();
        Initiater.reset();
    }
    // Also clears the application's holder, so that an initiater already handed to StartUpdate is
    // not run at the end.
    CancelUpdate();
    if (hsSocket->IsConnected())
        hsSocket->Disconnect();
    if (shZipper->IsRunning())
        shZipper->Close();
    tmrTimeout->stop();
    // Declining a required update ends the program, unless it is only a dry run.
    if (Checker && Checker->QuitOnCancelIfRequired && !Checker->DryRun()
        && Checker->Result() == UpdateChecker::RequiredUpdate)
        Quit();
    else
        close();
}

// Leaves the user one way on, the cancel button under its new caption. An empty message is
// replaced by the general one, which is why callers without a specific reason pass an empty text.
void KvupUpdateWindow::ShowError(const QString& message)
{
    lblInstallMessage->setText(message.trimmed().isEmpty() ? KvupLocale::kGenericErrorMessage() : message);
    lblInstallMessage->show();
    pbProgress->hide();
    btnOK->setEnabled(false);
    btnCancel->setText(KvupLocale::kTryLaterButton());
    btnSkipVersion->hide();
    mCurrentStage = ShowingError;
}

void KvupUpdateWindow::closeEvent(QCloseEvent* event)
{
    // After a press of "Quit && Install" the stage is ReadyToQuit, so the unpacked program stays
    // on disk for the installer and only the items in DeleteOnClose go.
    if (mCurrentStage == Cancelled) {
        for (const QString& item : std::as_const(DeleteOnCancel))
            DeleteRecursive(item);
    }
    for (const QString& item : std::as_const(DeleteOnClose))
        DeleteRecursive(item);
    event->accept();
}

void KvupUpdateWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The picture is scaled to the square whatever its own size.
    if (!mBackgroundImage.isNull())
        painter.drawImage(QRect(0, 0, 148, 148), mBackgroundImage, mBackgroundImage.rect());
    painter.setPen(QPen(Qt::black, 1));
    const QRect notes = hvNotes->geometry();
    // drawRect with a one-pixel pen covers one pixel more than the given width and height, so
    // these values put the line just outside the notes on all four sides.
    painter.drawRect(notes.left() - 1, notes.top() - 1, notes.width() + 1, notes.height() + 1);
}

// Serves two presses: the first, in Choosing, starts the download; the second, in ReadyToQuit,
// arms the installer and quits. In the other stages a press does nothing.
void KvupUpdateWindow::btnOK_Action()
{
    if (mCurrentStage == ReadyToQuit) {
        // The initiater has to be handed over before Quit, because this window and its own pointer
        // go away while the program ends.
        StartUpdate(Initiater);
        lower();
        Quit();
        return;
    }
    if (mCurrentStage != Choosing)
        return;
    const auto version = SelectedRow();
    if (!version)
        return;
    if (version->RequiresPayment) {
        // Fetched once, so that the button's caption and the answer are compared as the same text.
        const QString proceed = KvupLocale::kProceedButton();
        if (KVUtils::TwoChoiceDialog(KvupLocale::kPaymentRequiredMessage(), QString(), proceed,
                                     QStringLiteral("Cancel"))
            != proceed)
            return;
    }
    // Remembered apart from the list, as the later handlers work with this record and not with the
    // selected row.
    SelectedUpdate = version;
    btnOK->setEnabled(false);
    btnCancel->setText(KvupLocale::kStopButton());
    btnSkipVersion->hide();
    pbProgress->show();
    lblInstallMessage->show();
    pumUpdates->setEnabled(false);
    mCurrentStage = Installing;
    // A dry run stops here: the stage stays Installing with btnOK disabled, nothing is fetched,
    // and the cancel button is the way out.
    if (Checker && Checker->DryRun()) {
        lblInstallMessage->setText(KvupLocale::kDryRunMessage());
        return;
    }
    lblInstallMessage->setText(KvupLocale::kDownloadingMessage());
    // The download's names come from the packet: they must stay inside their folders.
    const auto binary = version->PlatformBinary();
    if (!binary || !IsPlainName(binary->FileName()) || !IsPlainName(binary->ExecutableName)) {
        ShowError(QString());
        return;
    }
    const QString folder = GetTemporaryFolder();
    if (folder.isEmpty()) {
        ShowError(QString());
        return;
    }
    // Listed before the download begins, so a cancel at any later point removes the folder with
    // whatever it holds by then.
    DeleteOnCancel << folder;
    DownloadFile = QDir(folder).filePath(binary->FileName());
    // The archive goes on each close, also when the unpacked program beside it has to stay.
    DeleteOnClose << DownloadFile;
    const QString address = hsSocket->GetRedirectAddress(binary->URL, 5, 5);
    if (mCurrentStage != Installing)
        return;   // cancelled while the address was resolved
    hsSocket->Get(address, DownloadFile);
    // Starts after the address is resolved, so the five seconds cover the transfer only.
    tmrTimeout->start();
}

void KvupUpdateWindow::hsSocket_ReceiveProgress(qint64 bytesReceived, qint64 totalBytes)
{
    if (mCurrentStage == Cancelled)
        return;
    qint64 maximum = totalBytes;
    qint64 value = bytesReceived;
    // Scales large totals down, since the bar counts in int. For 2,500,000 bytes the step is 2500
    // and the maximum 1000, so 1,250,000 received bytes show as 500. Totals up to 1000 are used as
    // they are.
    if (totalBytes > 1000) {
        const qint64 step = totalBytes / 1000;
        maximum = totalBytes / step;
        value = bytesReceived / step;
    }
    if (maximum < 0)
        pbProgress->setRange(0, 0);   // no total known: a busy bar
    else
        pbProgress->setMaximum(int(maximum));
    pbProgress->setValue(int(value));
    tmrTimeout->start();
}

// Accepts the file only with status 200 and the hash named in the packet, and then starts the
// unpacking, which reports back to shZipper_DecompressCompleted or shZipper_Error.
void KvupUpdateWindow::hsSocket_DownloadComplete(const QUrl&, int httpStatus, const HTTPSSocket::Headers&,
                                                 const QString& file)
{
    if (mCurrentStage == Cancelled)
        return;
    // Unpacking reports no progress here, so the bar returns to its busy form and the timer is
    // stopped; left running, it would report a time-out in the middle of the work.
    pbProgress->setRange(0, 0);
    pbProgress->setValue(0);
    tmrTimeout->stop();
    if (httpStatus != 200 || !SelectedUpdate || !SelectedUpdate->PlatformBinary()) {
        ShowError(QString());
        return;
    }
    const QString expected = SelectedUpdate->PlatformBinary()->Hash;
    // HashOfFile writes lower-case digits, while the packet may use capitals.
    if (HashOfFile(file).compare(expected, Qt::CaseInsensitive) != 0) {
        qCWarning(lcKvup).noquote() << HashOfFile(file) + QLatin1Char(' ') + QDir::toNativeSeparators(file);
        qCWarning(lcKvup).noquote() << expected;
        ShowError(KvupLocale::kBadDownloadMessage());
        return;
    }
    lblInstallMessage->setText(KvupLocale::kProcessingFileMessage());
    // Lies beside the archive in the temporary folder, so the two never share a name unless the
    // archive itself is called "decompressed".
    const QString target = QDir(QFileInfo(file).absolutePath()).filePath(QStringLiteral("decompressed"));
    DeleteOnCancel << target;
    shZipper->Decompress(file, target);
}

// The code is added to the general text, so code 7 ends the message with "(7)".
void KvupUpdateWindow::hsSocket_Error(int code)
{
    if (hsSocket->IsConnected())
        hsSocket->Disconnect();
    tmrTimeout->stop();
    ShowError(KvupLocale::kGenericErrorMessage() + QStringLiteral("  (") + QString::number(code) + QLatin1Char(')'));
}

void KvupUpdateWindow::shZipper_DecompressCompleted(const QString& archive, const QString& folder)
{
    // Done before the stage is looked at, because the archive is of no more use even after a
    // cancel.
    QFile::remove(archive);
    if (mCurrentStage == Cancelled)
        return;
    // A link could lead the installer outside the unpacked folder.
    const QStringList items = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                         | QDir::System,
                                                     QDir::Name);
    if (items.isEmpty() || !SelectedUpdate || HoldsLink(folder)) {
        ShowError(QString());
        return;
    }
    // A publisher may put the executable at the archive's top, or inside one folder (the
    // first item not hidden by a leading "." or "_"); anything else is refused here, so
    // that "Ready to install" never leads to an installer with nothing to put in place.
    const QString executable = SelectedUpdate->PlatformBinary()->ExecutableName;
    QString appFolder;
    if (QFileInfo(QDir(folder).filePath(executable)).isFile()) {
        appFolder = folder;
    } else {
        // Only the first such name in sorted order is tried. With "__MACOSX" and "Demo" in the
        // archive, "Demo" is taken and must hold the executable.
        const auto found = std::find_if(items.cbegin(), items.cend(), [](const QString& name) {
            return !name.startsWith(QLatin1Char('.')) && !name.startsWith(QLatin1Char('_'));
        });
        if (found == items.cend()) {
            ShowError(QString());
            return;
        }
        const QString inner = QDir(folder).filePath(*found);
        if (QFileInfo(QDir(inner).filePath(executable)).isFile())
            appFolder = inner;
    }
    if (appFolder.isEmpty()) {
        ShowError(KvupLocale::kArchiveLayoutMessage().replace(QStringLiteral("<<ExecutableName>>"), executable));
        return;
    }
    MakeExecutable(QDir(appFolder).filePath(executable));
    // Only describes the replacement; nothing is installed until btnOK_Action passes it to
    // StartUpdate.
    Initiater = std::make_shared<UpdateInitiater>();
    Initiater->ReplacementAppFolder = appFolder;
    Initiater->ReplacementExecutableName = executable;
    btnOK->setEnabled(true);
    btnOK->setText(KvupLocale::kQuitButton());
    btnCancel->show();
    btnCancel->setText(KvupLocale::kCancelButton());
    pbProgress->hide();
    lblInstallMessage->show();
    lblInstallMessage->setText(KvupLocale::kReadyMessage());
    // Set last, when the Initiater is complete, since this stage lets btnOK_Action hand it over.
    mCurrentStage = ReadyToQuit;
}

void KvupUpdateWindow::shZipper_Error()
{
    // A refused archive says why; a failing tool gets the general message.
    if (mCurrentStage != Cancelled)
        ShowError(shZipper->ErrorMessage());
}

void KvupUpdateWindow::tmrTimeout_Action()
{
    // Ends the stalled transfer before the error is shown, so it does not go on writing behind the
    // message.
    if (hsSocket->IsConnected())
        hsSocket->Disconnect();
    ShowError(KvupLocale::kTimedOutMessage());
}

} // namespace Kvup
