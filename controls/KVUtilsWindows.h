#pragma once

#include "core/KVUtils.h"

#include <QRect>

class AldricPrefs;
class QMargins;
class QSize;
class QWidget;

// Qt's message boxes, questions, file and printer dialogs: the handler the application
// installs as KVUtils' default at start-up.
KVUtils::DialogHandler& QtDialogHandler();

// KVUtils' window functions: where windows stand, and which stays above which.
class KVUtilsWindows
{
public:
    // The window's state and the place it has when neither maximised nor full screen, under its
    // class name as header: "Fullscreen", "Top", "Left", "Width", "Height" (the normal place's
    // client area), "Maximised" and "Screen" (the name of the screen it stands on); written to
    // disk only by SaveData.
    static void SavePrefsPosition(QWidget* window, AldricPrefs* prefs);
    // Maximised or full screen when stored so, on the screen it was left on (else the one holding
    // its normal place, else the main screen), its normal place there to go back to. Otherwise
    // each stored value that is not 0 is applied, read whole as 64-bit and brought onto a screen
    // before any sum is made of it. With nothing stored the window is centred on the main screen;
    // a stored place off every screen is brought back there, and one that runs past its screen's
    // free area is brought wholly onto it, smaller where it is larger (never below its least
    // size), and again once the window is framed, its frame included. Once framed, a window the
    // user has already moved or resized is left where the user put it, its title bar on the screen.
    // Opened maximised or full screen, the window is given back its normal place, the first time,
    // with its whole frame on the screen.
    static void GetPrefsPosition(QWidget* window, AldricPrefs* prefs);
    // Where a window whose client area is `size` first stands on a screen whose free area is
    // `available`, the window manager's frame around it `frame`: the frame, title bar included,
    // centred in the area, the client area made smaller (never below `least`) where the frame
    // would not fit. A frame that cannot fit even then starts at the area's top left corner.
    // The client area's geometry.
    static QRect FirstPlacement(const QRect& available, const QSize& size, const QSize& least, const QMargins& frame);

    // Where a sheet whose frame is `sheet` stands over the window whose frame is `over`, on a
    // screen whose free area is `available`: no larger than the area (never below `least`, the
    // frame of its least size), inside the window's edges when it is no wider than the window
    // and else centred over it, and on the area.
    static QRect SheetPlacement(const QRect& sheet, const QRect& over, const QRect& available, const QSize& least);
    // Keeps the sheet placed so whenever it is shown or resized, its frame and title bar as the
    // window manager draws them: it opens centred over its window, and a sheet that grows does
    // not leave the screen, nor pass its window's edge while the other side has room. Once the
    // user has moved it, it is only kept on the screen.
    static void KeepSheetPlaced(QWidget* sheet);

    // Keeps the child window above the parent window.
    static void SetWindowOnTop(QWidget* parent, QWidget* child);
};
