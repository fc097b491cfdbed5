#pragma once

#include "updater/HTTPSSocket.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;

namespace Kvup {

class UpdateChecker;
class UpdateInformation;
class UpdateInitiater;
class ZipShell;

// The update window: offers the newer versions, downloads the chosen one, checks its
// MD5 digest, unpacks it and prepares the installer. Not modal; kept above the main
// window. It has no close button: it closes through its own buttons or the quit.
class KvupUpdateWindow : public QWidget
{
    Q_OBJECT
public:
    enum Stage { Choosing = 0, Installing = 1, ReadyToQuit = 2, ShowingError = 3, Cancelled = 4 };

    // The open update window, or a new one, shown at once.
    static KvupUpdateWindow* Instance();
    static KvupUpdateWindow* Existing();

    // How the window quits the application; tests replace it.
    static inline std::function<void()> QuitFunction;
    // How a link of the release notes is opened; tests replace it.
    static inline std::function<void(const QUrl&)> OpenLinkFunction;

    void ChooseUpdate(const std::shared_ptr<UpdateChecker>& checker,
                      const QList<std::shared_ptr<UpdateInformation>>& updates);
    void Cancel();

    // The name in the notices; "this application" while none is set.
    QString AppName();
    void AppName(const QString& name) { mAppName = name; }

    Stage CurrentStage() const { return mCurrentStage; }
    QImage BackgroundImage() const { return mBackgroundImage; }

    std::shared_ptr<UpdateInformation> SelectedUpdate;
    std::shared_ptr<UpdateInitiater> Initiater;
    QString DownloadFile;
    QStringList DeleteOnCancel;
    QStringList DeleteOnClose;

    // Controls, under their own names.
    QTextBrowser* hvNotes;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnSkipVersion;
    QLabel* lblMain;
    QLabel* lblSecondary;
    QLabel* Label1;
    QLabel* lblInstallMessage;
    QProgressBar* pbProgress;
    HTTPSSocket* hsSocket;
    ZipShell* shZipper;
    QLabel* lblVersions;
    QComboBox* pumUpdates;
    QTimer* tmrTimeout;

    // Handlers.
    void btnOK_Action();
    void btnCancel_Action() { Cancel(); }
    void btnSkipVersion_Action();
    void pumUpdates_Change();
    void hsSocket_ReceiveProgress(qint64 bytesReceived, qint64 totalBytes);
    void hsSocket_DownloadComplete(const QUrl& url, int httpStatus, const HTTPSSocket::Headers& headers,
                                   const QString& file);
    void hsSocket_Error(int code);
    void shZipper_DecompressCompleted(const QString& archive, const QString& folder);
    void shZipper_Error();
    void tmrTimeout_Action();
    void ShowError(const QString& message);

    // The picture drawn at 50 percent opacity, its transparent areas kept.
    static QImage Faded(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    KvupUpdateWindow();
    void DisplayVersionInfo(const std::shared_ptr<UpdateInformation>& version);
    std::shared_ptr<UpdateInformation> SelectedRow() const;
    void SetBackgroundImage(const QImage& picture);
    void ArrangeForPicture(bool picture);
    void Quit();

    static QPointer<KvupUpdateWindow> sInstance;

    std::shared_ptr<UpdateChecker> Checker;
    QList<std::shared_ptr<UpdateInformation>> mRows;   // the pop-up's row tags
    Stage mCurrentStage = Choosing;
    QString mAppName;
    QImage mBackgroundImage;
};

} // namespace Kvup
