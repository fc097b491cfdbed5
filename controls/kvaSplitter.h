#pragma once

#include <QSplitter>
#include <QString>

class QVBoxLayout;

// The draggable divider between two areas that remembers where the user left it:
// restored from the preferences ("Splitters" / NameForPrefs) at open, stored at close.
//
// It keeps the user's place for each arrangement apart: side by side (horizontal) the place
// is the width of the area before the divider, one above the other (vertical) its height.
// Only the side-by-side place is the one the preferences keep; a place given one above the
// other lasts for the run. Its container fits the divider through Place, which stands it at
// the user's place for the present arrangement, or where the container would fit it when the
// user gave none, within the room the container has for it: the user's place gives way while
// the room cannot hold it and comes back with the room, and no fitting is ever taken for it.
class kvaSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit kvaSplitter(QWidget* parent = nullptr);

    QString NameForPrefs;   // empty: the position is neither restored nor stored

    // Puts a control into the area before (left of) or after the divider; the
    // controls of one area are stacked top to bottom.
    void AddControl(QWidget* control, bool before);

    // The size of the area before the divider across the arrangement: its width side by
    // side, its height one above the other.
    int Position() const;
    // Places the divider as the user's choice in the present arrangement.
    void SetPosition(int position);
    // Places the divider where the program fits it for now; the user's places stay.
    void FitPosition(int position);
    // The one rule of a container's fitting: the user's place in the present arrangement,
    // else `fitted`; never short of `least` nor past `most`, and the room, `most`, wins.
    void Place(int fitted, int least, int most);
    // The user's place in the present arrangement or in the one given, 0 when none was set.
    int KeptPosition() const { return KeptPosition(orientation()); }
    int KeptPosition(Qt::Orientation arrangement) const;

    // Open runs once, by itself when first shown; Close runs when the window closes.
    void Event_Open();
    void Event_Close();
    // Whether Open has run, so that a splitter never shown stores nothing.
    bool IsOpen() const { return mOpened; }

signals:
    void Open();
    void Close();
    // The user moved the divider: the container fits it again, within its room.
    void Dragged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes where the divider stands as the user's place in `arrangement`.
    void Keep(Qt::Orientation arrangement);
    // Keeps the user's move, after the container has fitted it within its room.
    void UserMoved();

    QWidget* mBefore;
    QWidget* mAfter;
    QVBoxLayout* mBeforeLayout;
    QVBoxLayout* mAfterLayout;
    QWidget* mWatchedWindow = nullptr;
    bool mOpened = false;
    bool mFitting = false;
    int mBeside = 0;         // the user's place side by side: restored, stored
    int mAbove = 0;          // the user's place one above the other: this run only
    bool mGivenNow = false;  // the side-by-side place was given in this run, not only restored
};
