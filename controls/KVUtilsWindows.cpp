// The windowed half of KVUtils: Qt's own dialogs behind its seam, and window placement.
#include "controls/KVUtilsWindows.h"

#include "core/AldricPrefs.h"
#include "core/StoredPlace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMargins>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace {

// Gives the box its texts, shown as written: a message or explanation often holds text from a
// file, a statement or the book, which is never drawn as markup, and no link in it opens. The
// texts can still be selected and copied.
void SetTexts(QMessageBox& box, const QString& message, const QString& explanation)
{
    box.setWindowTitle(QApplication::applicationName());
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    if (!explanation.isEmpty())
        box.setInformativeText(explanation);
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
}

class QtDialogs final : public KVUtils::DialogHandler
{
public:
    void Message(const QString& message, const QString& explanation) override
    {
        QMessageBox box(QApplication::activeWindow());
        SetTexts(box, message, explanation);
        box.exec();
    }

    QString YesNo(const QString& message, const QString& explanation) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setIcon(QMessageBox::Warning);
        SetTexts(box, message, explanation);
        QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::AcceptRole);
        QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.exec();
        if (box.clickedButton() == yes)
            return QStringLiteral("Y");
        if (box.clickedButton() == no)
            return QStringLiteral("N");
        return QString();
    }

    QString TwoChoice(const QString& message, const QString& explanation, const QString& firstCaption,
                      const QString& secondCaption) override
    {
        QMessageBox box(QApplication::activeWindow());
        SetTexts(box, message, explanation);
        QPushButton* first = box.addButton(firstCaption, QMessageBox::AcceptRole);
        QPushButton* second = box.addButton(secondCaption, QMessageBox::RejectRole);
        box.setDefaultButton(first);
        box.setEscapeButton(second);
        box.exec();
        if (box.clickedButton() == first)
            return firstCaption;
        if (box.clickedButton() == second)
            return secondCaption;
        return QString();
    }

    QString SaveFile(const QString& extension, const QString& title, const QString& prompt,
                     const QString& suggestedName, const QString& initialFolder) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title, initialFolder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (!prompt.isEmpty())
            dialog.setLabelText(QFileDialog::FileName, prompt);
        dialog.setNameFilter(QStringLiteral("%1 (*.%2)").arg(prompt, extension));
        dialog.setDefaultSuffix(extension);
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }

    QStringList OpenFiles(const QString& extension, const QString& title, const QString& prompt,
                          const QString& initialFolder) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title, initialFolder);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(QStringLiteral("%1 (*.%2 *.%3)").arg(prompt, extension, extension.toUpper()));
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }

    bool PrinterDialog(QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    }
};

// The window manager's frame around the window: none before the window manager has framed and
// shown it. While it frames the window, the window stands for a moment in a frame not yet
// finished, and margins read then are not the frame's. Asked of the window itself: the widget
// keeps what it was told at its last move, which may be of a frame not yet finished.
QMargins FrameMargins(const QWidget* window)
{
    const QWindow* handle = window->isWindow() ? window->windowHandle() : nullptr;
    if (!handle || !handle->isExposed())
        return {};
    const QMargins frame = handle->frameMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return {};
    return frame;
}

QRect FrameOf(const QWidget* window)
{
    return window->geometry().marginsAdded(FrameMargins(window));
}

// The frame's title bar, the part the user needs on a screen to drag the window.
QRect TitleStrip(const QWidget* window)
{
    const QRect frame = FrameOf(window);
    const int bar = std::max(window->geometry().top() - frame.top(), 20);
    return QRect(frame.left(), frame.top(), frame.width(), bar);
}

// The frame the window manager puts around the window: its own once it is framed. Until then
// it is taken from a window the same manager has framed, first the one it opens over, as a
// window of its kind gets the same frame; none where no window has one.
QMargins ExpectedFrame(const QWidget* window, const QWidget* over)
{
    QMargins frame = FrameMargins(window);
    if (frame.isNull() && over)
        frame = FrameMargins(over);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto other = windows.cbegin(); frame.isNull() && other != windows.cend(); ++other)
        if (*other != window && (*other)->isVisible())
            frame = FrameMargins(*other);
    return frame;
}

bool Maximised(const QWidget* window)
{
    return window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

void PlaceOnMainScreen(QWidget* window, const QMargins& frame)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect placed = KVUtilsWindows::FirstPlacement(screen->availableGeometry(), window->size(), window->minimumSize(), frame);
    if (placed != window->geometry())
        window->setGeometry(placed);
}

// The screen whose free area holds most of the place given; none where no screen holds any.
const QScreen* ScreenHoldingMost(const StoredPlace& place)
{
    const QScreen* holding = nullptr;
    qint64 most = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qint64 shown = place.Overlap(screen->availableGeometry());
        if (shown > most) {
            most = shown;
            holding = screen;
        }
    }
    return holding;
}

const QScreen* ScreenHoldingMost(const QRect& area)
{
    return ScreenHoldingMost(StoredPlace(area));
}

// Brings the whole frame of the window onto the free area of the screen that holds most of it.
void BringWhollyOnScreen(QWidget* window, const QMargins& frame)
{
    const QScreen* holding = ScreenHoldingMost(window->geometry().marginsAdded(frame));
    if (!holding)
        return;
    const QRect placed = StoredPlace(window->geometry(), window->minimumSize()).Within(holding->availableGeometry(), frame);
    if (placed != window->geometry())
        window->setGeometry(placed);
}

// The screen of that name; none where no screen has it now.
const QScreen* ScreenNamed(const QString& name)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto named = std::find_if(screens.cbegin(), screens.cend(), [&](const QScreen* screen) { return screen->name() == name; });
    return named != screens.cend() ? *named : nullptr;
}

// Brings the whole title bar of a framed window onto the free area of the screen that holds
// most of it (or, with the bar off every screen, most of the window), moving the window as
// little as it can.
void BringTitleOnScreen(QWidget* window, const QMargins&)
{
    const QRect strip = TitleStrip(window);
    const QScreen* holding = ScreenHoldingMost(strip);
    if (!holding)
        holding = ScreenHoldingMost(FrameOf(window));
    if (!holding)
        return;
    const QRect placed = KVUtilsWindows::SheetPlacement(strip, strip, holding->availableGeometry(), QSize());
    if (placed.topLeft() != strip.topLeft())
        window->setGeometry(window->geometry().translated(placed.topLeft() - strip.topLeft()));
}

// A window placed before the window manager framed it is placed again, once, when its frame
// is known: only then does it show how tall the title bar is, and where it stands. That is
// once it shows, and once the program has read all the window system has told it so far: on a
// busy start the window shows before the program reads a word of it, and a move or resize the
// user makes then is kept, as far as the title bar stays on the screen.
class PlaceWhenFramed final : public QObject
{
public:
    using Placing = void (*)(QWidget*, const QMargins&);

    PlaceWhenFramed(QWidget* window, Placing place)
        : QObject(window)
        , window(window)
        , place(place)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The window system's first showing of the window is watched too: it comes before any
        // move made after it, where the widget's first paint may come after one.
        if (!handle && window->windowHandle()) {
            handle = window->windowHandle();
            handle->installEventFilter(this);
        }
        // The frame is known once the window shows: by the time it is exposed, first painted or
        // activated.
        const bool showing = watched == handle.data() ? type == QEvent::Expose
                                                      : type == QEvent::Move || type == QEvent::Resize
                                                            || type == QEvent::Paint || type == QEvent::WindowActivate;
        if (!showing || FrameMargins(window).isNull())
            return false;
        window->removeEventFilter(this);
        if (handle)
            handle->removeEventFilter(this);
        shown = window->geometry();
        // Not from within the event: reading the window system runs the event loop.
        QMetaObject::invokeMethod(this, &PlaceWhenFramed::Place, Qt::QueuedConnection);
        return false;
    }

private:
    void Place()
    {
        deleteLater();
        const QPointer<PlaceWhenFramed> alive(this);
        QGuiApplication::sync();
        if (!alive || Maximised(window))
            return;
        // Moved or resized since it showed: by the user, or the first report of where it stood
        // was of a frame still being built. Either way it stays, its title bar on the screen.
        (window->geometry() != shown ? &BringTitleOnScreen : place)(window, FrameMargins(window));
    }

    QWidget* window;
    Placing place;
    QPointer<QWindow> handle;   // the window's own, once it has one
    QRect shown;                // where the window stood as it first showed, framed
};

// Places the window now with the frame known so far, and again once it is framed where its
// frame is not known yet.
void PlaceNowAndWhenFramed(QWidget* window, PlaceWhenFramed::Placing place)
{
    const QMargins frame = FrameMargins(window);
    place(window, frame);
    if (frame.isNull())
        new PlaceWhenFramed(window, place);
}

// A window opened maximised or full screen was given its normal place before the window manager
// framed it, with no frame allowed for: a place as large as the screen would come back with its
// title bar above it. The first time the window is given back a place and stands there framed,
// its whole frame is brought onto the screen that holds most of it. The window manager may tell
// of the state before the place or after, and of the frame later still, by no more than showing
// the window again, or by nothing the window is sent at all where its place does not change:
// each event after the state is a chance to look, and while the frame is not known the window
// is looked at again a little later, for a while, until it stands framed somewhere else than it
// stood maximised, or where it was given back.
class PlaceWhenGivenBack final : public QObject
{
public:
    PlaceWhenGivenBack(QWidget* window, const QRect& normal)
        : QObject(window)
        , window(window)
        , normal(normal)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (!shown && window->windowHandle()) {
            shown = window->windowHandle();
            shown->installEventFilter(this);
        }
        if (watched == window && type == QEvent::WindowStateChange) {
            if (!givenBack && !Maximised(window))
                sinceGivenBack.start();
            givenBack = !Maximised(window);
        }
        if (!givenBack)
            asMaximised = window->geometry();
        const bool chance = watched == window ? type == QEvent::WindowStateChange || type == QEvent::Move
                                                    || type == QEvent::Resize || type == QEvent::Paint
                                              : type == QEvent::Expose;
        if (!chance || !givenBack || looking)
            return false;
        // Not from within the event: reading the window system runs the event loop.
        looking = true;
        QMetaObject::invokeMethod(this, &PlaceWhenGivenBack::Look, Qt::QueuedConnection);
        return false;
    }

private:
    void Look()
    {
        const QPointer<PlaceWhenGivenBack> alive(this);
        QGuiApplication::sync();
        if (!alive)
            return;
        looking = false;
        const QMargins frame = FrameMargins(window);
        if (Maximised(window))
            return;
        if (frame.isNull()) {
            if (sinceGivenBack.isValid() && !sinceGivenBack.hasExpired(kFrameWait.count())) {
                looking = true;
                QTimer::singleShot(kLookAgain, this, &PlaceWhenGivenBack::Look);
            }
            return;
        }
        const QRect framed = window->geometry().marginsAdded(frame);
        const QScreen* holding = ScreenHoldingMost(framed);
        const bool whollyOn = holding && holding->availableGeometry().contains(framed);
        if (whollyOn && window->geometry() != normal && window->geometry() == asMaximised)
            return;   // not given back yet: it still stands as it did maximised or full screen
        if (!whollyOn)
            BringWhollyOnScreen(window, frame);
        window->removeEventFilter(this);
        if (shown)
            shown->removeEventFilter(this);
        deleteLater();
    }

    // A window manager frames a window given back within moments; a platform that frames
    // nothing leaves the frame unknown, and the window is not looked at for ever.
    static constexpr std::chrono::milliseconds kLookAgain{50};
    static constexpr std::chrono::milliseconds kFrameWait{10000};

    QWidget* window;
    QPointer<QWindow> shown;        // the window as the window system shows it, once it has one
    QRect normal;                   // the place it was given to go back to
    QRect asMaximised;              // where it last stood maximised or full screen
    QElapsedTimer sinceGivenBack;   // since it was last given back
    bool givenBack = false;         // neither maximised nor full screen since its state last changed
    bool looking = false;
};

// Keeps a sheet placed whenever it is shown or resized: over its window when it first shows,
// and on the screen and over its window after, until the user moves it: then only on the
// screen. A sheet shown before the window manager framed it is placed with the frame its
// window has, and placed again once framed, with its own frame, from where it was put.
class SheetPlacer final : public QObject
{
public:
    explicit SheetPlacer(QWidget* sheet)
        : QObject(sheet)
    {
        setObjectName(QStringLiteral("SheetPlacer"));
        sheet->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* sheet = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            Place(sheet, stage == Stage::Unshown && !sheet->testAttribute(Qt::WA_Moved));
            break;
        case QEvent::Resize:
            Place(sheet, false);
            break;
        case QEvent::Move:
            // The program's own moves reach the sheet at once; the window manager's come later, and
            // one to a place the program never asked for, of a sheet on the screen, is the user's.
            if (!event->spontaneous()) {
                put = sheet->geometry().topLeft();
                if (!asked.contains(put))
                    asked.append(put);
            } else if (sheet->windowHandle() && sheet->windowHandle()->isExposed()
                       && !asked.contains(sheet->geometry().topLeft())) {
                stage = Stage::MovedByUser;
            }
            break;
        default:
            break;
        }
        if (stage == Stage::Unframed && !FrameMargins(sheet).isNull())
            Place(sheet, false);
        return false;
    }

private:
    // Each event moves the sheet on through these, never back.
    enum class Stage {
        Unshown,
        Unframed,       // placed before the window manager framed it, with another window's frame or none
        Placed,         // placed with its own frame
        MovedByUser,    // where the user put it: kept but for the screen's edges
    };

    void Place(QWidget* sheet, bool opening)
    {
        const QWidget* parent = sheet->parentWidget();
        const QWidget* over = parent && parent->window() != sheet ? parent->window() : nullptr;
        // The screen of the window it opens over, wherever the sheet was first put.
        const QScreen* screen = over ? over->screen() : sheet->screen();
        if (!screen || !sheet->isVisible() || Maximised(sheet))
            return;
        // Until it is framed the sheet stands where the program put it: a place the window system
        // tells of it meanwhile can be of the window manager's frame still being built, at the
        // screen's corner, and is never the user's.
        const QRect from = stage == Stage::Unframed ? QRect(put, sheet->size()) : sheet->geometry();
        const QMargins assumed = ExpectedFrame(sheet, over);
        if (stage != Stage::MovedByUser)
            stage = FrameMargins(sheet).isNull() ? Stage::Unframed : Stage::Placed;
        QRect frame = from.marginsAdded(assumed);
        const QRect overFrame = over ? FrameOf(over) : frame;
        if (opening && over)
            frame.moveCenter(overFrame.center());
        const QRect placed = KVUtilsWindows::SheetPlacement(frame, stage == Stage::MovedByUser ? frame : overFrame,
                                                            screen->availableGeometry(), sheet->minimumSize().grownBy(assumed));
        const QRect client = placed.marginsRemoved(assumed);
        put = client.topLeft();
        if (client != sheet->geometry())
            sheet->setGeometry(client);
    }

    Stage stage = Stage::Unshown;
    QList<QPoint> asked;   // where the program put the sheet's client area
    QPoint put;            // the last of them
};

} // namespace

KVUtils::DialogHandler& QtDialogHandler()
{
    static QtDialogs dialogs;
    return dialogs;
}

void KVUtilsWindows::SavePrefsPosition(QWidget* window, AldricPrefs* prefs)
{
    if (!window || !prefs)
        return;
    const QString header = QString::fromLatin1(window->metaObject()->className());
    const bool fullScreen = window->windowState() & Qt::WindowFullScreen;
    const bool maximised = window->windowState() & Qt::WindowMaximized;
    // Maximised or full screen, the place kept is the one it goes back to.
    const QRect normal = (fullScreen || maximised) && window->normalGeometry().isValid() ? window->normalGeometry()
                                                                                          : window->geometry();
    prefs->SetBooleanValue(header, QStringLiteral("Fullscreen"), fullScreen);
    prefs->SetIntegerValue(header, QStringLiteral("Top"), normal.top());
    prefs->SetIntegerValue(header, QStringLiteral("Left"), normal.left());
    prefs->SetIntegerValue(header, QStringLiteral("Width"), normal.width());
    prefs->SetIntegerValue(header, QStringLiteral("Height"), normal.height());
    prefs->SetBooleanValue(header, QStringLiteral("Maximised"), maximised);
    prefs->SetStringValue(header, QStringLiteral("Screen"), window->screen() ? window->screen()->name() : QString());
}

void KVUtilsWindows::GetPrefsPosition(QWidget* window, AldricPrefs* prefs)
{
    if (!window || !prefs)
        return;
    const QString header = QString::fromLatin1(window->metaObject()->className());
    Qt::WindowStates leftIn;
    leftIn.setFlag(Qt::WindowFullScreen, prefs->BooleanValue(header, QStringLiteral("Fullscreen"), false));
    leftIn.setFlag(Qt::WindowMaximized, prefs->BooleanValue(header, QStringLiteral("Maximised"), false));
    window->setWindowState(window->windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
    const auto value = [&](const char* key) { return prefs->IntegerValue(header, QString::fromLatin1(key), 0); };
    const qint64 top = value("Top");
    const qint64 left = value("Left");
    const qint64 width = value("Width");
    const qint64 height = value("Height");
    const bool stored = top || left || width || height;
    // Read whole, at whatever end of the range a damaged file holds them: the place is brought
    // onto a screen before the window is given any of it.
    const StoredPlace normal = StoredPlace(window->geometry(), window->minimumSize()).Over(left, top, width, height);
    const QScreen* holding = ScreenHoldingMost(normal);

    if (leftIn == Qt::WindowNoState) {
        if (!stored) {
            PlaceNowAndWhenFramed(window, &PlaceOnMainScreen);
            return;
        }
        // A place stored on a screen since unplugged would leave the window out of reach.
        if (const QScreen* screen = holding ? holding : QGuiApplication::primaryScreen())
            window->setGeometry(normal.Within(screen->availableGeometry(), FrameMargins(window)));
        PlaceNowAndWhenFramed(window, holding ? &BringWhollyOnScreen : &PlaceOnMainScreen);
        return;
    }
    // Maximised or full screen on the screen it was left on, which its normal place is moved to
    // where it lies elsewhere: that screen's window manager maximises it, and gives it back there.
    const QScreen* screen = ScreenNamed(prefs->StringValue(header, QStringLiteral("Screen"), QString()));
    if (!screen)
        screen = holding;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QMargins frame = ExpectedFrame(window, nullptr);
        const QRect available = screen->availableGeometry();
        const QRect within = normal.Within(available, frame);
        window->setGeometry(stored && holding == screen ? within
                                                       : FirstPlacement(available, within.size(), window->minimumSize(), frame));
    }
    new PlaceWhenGivenBack(window, window->geometry());
    window->setWindowState(window->windowState() | leftIn);
}

QRect KVUtilsWindows::FirstPlacement(const QRect& available, const QSize& size, const QSize& least, const QMargins& frame)
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const QSize client(std::max(least.width(), std::min(size.width(), available.width() - frameWidth)),
                       std::max(least.height(), std::min(size.height(), available.height() - frameHeight)));
    const int left = available.left() + std::max(0, (available.width() - client.width() - frameWidth) / 2);
    const int top = available.top() + std::max(0, (available.height() - client.height() - frameHeight) / 2);
    return QRect(QPoint(left + frame.left(), top + frame.top()), client);
}

QRect KVUtilsWindows::SheetPlacement(const QRect& sheet, const QRect& over, const QRect& available, const QSize& least)
{
    QRect placed(sheet.topLeft(), QSize(std::max(least.width(), std::min(sheet.width(), available.width())),
                                        std::max(least.height(), std::min(sheet.height(), available.height()))));
    if (placed.width() <= over.width()) {
        if (placed.right() > over.right())
            placed.moveRight(over.right());
        if (placed.left() < over.left())
            placed.moveLeft(over.left());
    } else {
        placed.moveLeft(over.left() + (over.width() - placed.width()) / 2);
    }
    // On the screen's free area, its top left corner first where it cannot fit.
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    return placed;
}

void KVUtilsWindows::KeepSheetPlaced(QWidget* sheet)
{
    if (sheet && !sheet->findChild<QObject*>(QStringLiteral("SheetPlacer"), Qt::FindDirectChildrenOnly))
        new SheetPlacer(sheet);
}

void KVUtilsWindows::SetWindowOnTop(QWidget* parent, QWidget* child)
{
    if (!parent || !child)
        return;
    // A transient child stays above its parent without changing who owns it.
    parent->window()->winId();
    child->window()->winId();
    if (QWindow* childWindow = child->window()->windowHandle())
        childWindow->setTransientParent(parent->window()->windowHandle());
}
