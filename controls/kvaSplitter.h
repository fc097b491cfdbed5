#pragma once

#include <QSplitter>
#include <QString>

class QVBoxLayout;

// The draggable divider between two areas that remembers where the user left it:
// restored from the preferences ("Splitters" / NameForPrefs) at open, stored at close.
class kvaSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit kvaSplitter(QWidget* parent = nullptr);

    QString NameForPrefs;   // empty: the position is neither restored nor stored

    // Puts a control into the area before (left of) or after the divider; the
    // controls of one area are stacked top to bottom.
    void AddControl(QWidget* control, bool before);

    // The divider's x in pixels: the width of the area before it.
    int Position() const;
    // Places the divider as the user's choice: it is the place stored at close.
    void SetPosition(int position);
    // Places the divider where the program fits it for now; the place stored at close stays
    // the user's (the last one set, dragged or restored).
    void FitPosition(int position);
    // The user's place, 0 when none was set.
    int KeptPosition() const { return mKept; }

    // Open runs once, by itself when first shown; Close runs when the window closes.
    void Event_Open();
    void Event_Close();
    // Whether Open has run, so that a splitter never shown stores nothing.
    bool IsOpen() const { return mOpened; }

signals:
    void Open();
    void Close();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* mBefore;
    QWidget* mAfter;
    QVBoxLayout* mBeforeLayout;
    QVBoxLayout* mAfterLayout;
    QWidget* mWatchedWindow = nullptr;
    bool mOpened = false;
    bool mFitting = false;
    int mKept = 0;
};
