#pragma once

#include <QTimer>

class SpecialListbox;

// The one-shot timer behind SpecialListbox::ResetRow: selects RowID of LBox once it fires.
class SpecialListboxResetRow : public QTimer
{
    Q_OBJECT

public:
    explicit SpecialListboxResetRow(QObject* parent = nullptr);

    SpecialListbox* LBox = nullptr;
    qint64 RowID = 0;

private:
    void Action();
};
