#include "ui/main/Main.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/CommonPrefs.h"
#include "core/KVUtils.h"
#include "core/ShownText.h"
#include "ui/main/MainMenuBar.h"
#include "controls/kvExtendsOther.h"
#include "core/mavaFolders.h"
#include "controls/ControlDrawing.h"
#include "controls/KVUtilsWindows.h"
#include "db/imDB.h"
#include "controls/InfoBar.h"
#include "controls/kvaSplitter.h"
#include "ui/main/ccMain.h"
#include "ui/main/wSelectDB.h"
#include "updater/Kvup.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

QPointer<Main> Main::instance;

namespace {

// Sizes of the window's design. The account lists need this width to show their seven
// columns unclipped in the wider Linux fonts.
constexpr int kDesignWidth = 1120;
constexpr int kDesignHeight = 720;
constexpr int kMinimumWidth = 788;
constexpr int kMinimumHeight = 564;
constexpr int kStatusHeight = 18;     // below the page panel, which ends where it starts
constexpr int kRectWidth = 539;
constexpr int kRectHeight = 439;

// The product's picture, loaded by name from the bundle once and kept for the run.
const QPixmap& KelvoraDragon()
{
    static const QPixmap picture(
        QDir(mavaFolders().folderResources()).filePath(QStringLiteral("Images/KelvoraDragon.png")));
    return picture;
}

// A label of the splash page: one line, centred, transparent, in the given size and colour.
QLabel* SplashLabel(QWidget* parent, const QString& text, int pixelSize, const QColor& color)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ControlDrawing::Font(QStringLiteral("Gill Sans"), pixelSize));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

Main* Main::Instance()
{
    if (instance)
        return instance;
    auto* window = new Main();
    instance = window;
    window->Event_Open();
    return window;
}

Main* Main::Existing()
{
    return instance;
}

QString Main::Notice()
{
    return QStringLiteral("Double-entry bookkeeping for the VAT-registered business");
}

QString Main::StatusNotice()
{
    return QStringLiteral("Kelvora Bookkeeping");
}

Main::Main()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
    // The database chooser names the database it opened in panel 4.
    wSelectDB::SetStatusWriter([](const QString& name) { Main::Instance()->ShowDatabaseName(name); });
    // Quitting from the menu closes no window; the position must still be stored.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { Event_Close(); });
}

Main::~Main()
{
    if (instance == this) {
        instance = nullptr;
        wSelectDB::SetStatusWriter(nullptr);
    }
}

void Main::Layout()
{
    setMenuBar(MainMenuBar::Instance());
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Kelvora"));
    // Every page is usable from here on; smaller, the pages would overlap (they scroll instead).
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setMaximumSize(32000, 32000);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

void Main::CreateControls()
{
    central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    central->installEventFilter(this);

    ppTop = new QStackedWidget(central);
    ppTop->setObjectName(QStringLiteral("ppTop"));

    // Page 0: the splash page.
    auto* splash = new QWidget(ppTop);
    splash->setObjectName(QStringLiteral("SplashPage"));
    ppTop->addWidget(splash);

    mRect = new QFrame(splash);
    mRect->setObjectName(QStringLiteral("mRect"));
    mRect->setGeometry(101, 36, kRectWidth, kRectHeight);
    mRect->setStyleSheet(QStringLiteral("QFrame#mRect { background: white; border: 1px solid black; }"));

    Canvas1 = new QWidget(mRect);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(220 - 101, 56 - 36, 300, 300);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->installEventFilter(this);

    Label1 = SplashLabel(mRect, QStringLiteral("Kelvora"), 20, QColor(0, 0, 255));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(121 - 101, 368 - 36, 499, 33);
    Label2 = SplashLabel(mRect, QStringLiteral("Kelvora"), 18, QColor(128, 0, 255));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(121 - 101, 393 - 36, 499, 33);
    Label3 = SplashLabel(mRect, Notice(), 16, QColor(128, 0, 64));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(121 - 101, 419 - 36, 499, 33);

    btnStart = new QPushButton(QStringLiteral("Start Application"), splash);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setGeometry(20, 507, 131, 22);
    connect(btnStart, &QPushButton::clicked, this, &Main::btnStart_Action);

    // Page 1: the work page, a narrow margin inside the page panel, so that the lists have
    // the window's room.
    auto* work = new QWidget(ppTop);
    work->setObjectName(QStringLiteral("WorkPage"));
    auto* workLayout = new QVBoxLayout(work);
    workLayout->setContentsMargins(8, 8, 8, 8);
    AppMain = new ccMain(work);
    AppMain->setObjectName(QStringLiteral("AppMain"));
    workLayout->addWidget(AppMain);
    ppTop->addWidget(work);
    ppTop->setCurrentIndex(0);

    iBar = new InfoBar(central);
    iBar->setObjectName(QStringLiteral("iBar"));
    // Design values go in the order orientation, texts, panel count.
    iBar->SetOrientation(QStringLiteral("l,c,c,r"));
    iBar->SetText(StatusNotice() + QStringLiteral(",Version,Kelvora"));
    iBar->SetNumberPanels(4);
    iBar->TextColor = QColor(102, 102, 102);
    iBar->BackgroundColor = Qt::white;
    iBar->OutlineColor = QColor(230, 230, 230);

    central->resize(kDesignWidth, kDesignHeight);
    resize(kDesignWidth, kDesignHeight + (menuBar() ? menuBar()->sizeHint().height() : 0));
    PlaceControls();
}

void Main::AddMenuHandlers()
{
    if (QAction* item = FileOpenDifferentDatabase())
        connect(item, &QAction::triggered, this, [this] { _fileOpenDifferentDatabase_Action(); });
}

void Main::PlaceControls()
{
    const int w = central->width();
    const int h = central->height();
    ppTop->setGeometry(0, 0, w, qMax(0, h - kStatusHeight));
    iBar->setGeometry(0, h - kStatusHeight, qMax(0, w - 14), kStatusHeight);
    iBar->raise();
    btnStart->move(20, ppTop->height() - 20 - btnStart->height());
}

void Main::Event_Open()
{
    Kvup::KvupCheck(QStringLiteral("Kelvora"));
    iBar->SetPanelText(2, Common::AppVersion, 0);
    iBar->SetPanelText(3, QStringLiteral("Opening"), 0);
    ShowDatabaseName(QString(imDB::DBName).remove(QStringLiteral(".db")));
    Label2->setText(Common::AppVersion);
    if (Common::Prefs)
        KVUtilsWindows::GetPrefsPosition(this, Common::Prefs);
    Common::GetPrefs();
}

void Main::Event_Close()
{
    if (closed)
        return;
    closed = true;
    // Quitting closes no window, so the splitters are told here, before the preferences
    // reach the disk; after a window close they store the same position again.
    for (kvaSplitter* splitter : findChildren<kvaSplitter*>())
        if (splitter->IsOpen())
            splitter->Event_Close();
    if (Common::Prefs)
        KVUtilsWindows::SavePrefsPosition(this, Common::Prefs);
    Common::SetPrefs();
}

void Main::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QMainWindow::closeEvent(event);
}

void Main::Event_Resizing()
{
    // The splash rectangle stays centred on the page panel; its size never changes.
    kvExtendsOther::CenterMe(mRect, ppTop);
}

void Main::Event_Resized()
{
    Event_Resizing();
}

bool Main::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Canvas1 && event->type() == QEvent::Paint) {
        QPainter g(Canvas1);
        Canvas1_Paint(g);
        return true;
    }
    if (watched == central && event->type() == QEvent::Resize) {
        PlaceControls();
        Event_Resized();
    }
    return QMainWindow::eventFilter(watched, event);
}

void Main::Canvas1_Paint(QPainter& g)
{
    // The canvas is transparent: the white rectangle behind it is its cleared state.
    const QRect whole(0, 0, Canvas1->width(), Canvas1->height());
    const QPixmap& picture = KelvoraDragon();
    if (picture.isNull())
        return;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawPixmap(whole, picture, picture.rect());
}

void Main::btnStart_Action()
{
    iBar->SetPanelText(3, QStringLiteral("Sales"), 0);
    ppTop->setCurrentIndex(1);
    AppMain->Update();
}

bool Main::_fileOpenDifferentDatabase_Action()
{
    if (!Common::UseCubeSQL) {
        KVUtils::MsgBox(QStringLiteral("This is a single database version."));
        return true;
    }
    // The chooser opens the database chosen, if any; the work areas are refreshed either way.
    wSelectDB::Instance()->ShowWindow(Main::Instance());
    DatabaseChanged();
    return true;
}

void Main::ShowDatabaseName(const QString& name)
{
    iBar->SetPanelText(4, ShownText::Visible(name), 0);
}

void Main::DatabaseChanged()
{
    AppMain->Update();
    // Every work area, not only Sales, shows the database now open.
    AppMain->RefreshAll();
}

bool Main::WorkPageShown() const
{
    return ppTop->currentIndex() == 1;
}

MainMenuBar* Main::Bar() const
{
    return qobject_cast<MainMenuBar*>(menuWidget());
}

QMenu* Main::FileMenu() const { return Bar() ? Bar()->FileMenu : nullptr; }
QMenu* Main::EditMenu() const { return Bar() ? Bar()->EditMenu : nullptr; }
QAction* Main::FileQuit() const { return Bar() ? Bar()->FileQuit : nullptr; }
QAction* Main::FileOpenDifferentDatabase() const { return Bar() ? Bar()->FileOpenDifferentDatabase : nullptr; }
QAction* Main::EditUndo() const { return Bar() ? Bar()->EditUndo : nullptr; }
QAction* Main::EditSeparator1() const { return Bar() ? Bar()->EditSeparator1 : nullptr; }
QAction* Main::EditCut() const { return Bar() ? Bar()->EditCut : nullptr; }
QAction* Main::EditCopy() const { return Bar() ? Bar()->EditCopy : nullptr; }
QAction* Main::EditPaste() const { return Bar() ? Bar()->EditPaste : nullptr; }
QAction* Main::EditClear() const { return Bar() ? Bar()->EditClear : nullptr; }
QAction* Main::EditSeparator2() const { return Bar() ? Bar()->EditSeparator2 : nullptr; }
QAction* Main::EditSelectAll() const { return Bar() ? Bar()->EditSelectAll : nullptr; }
