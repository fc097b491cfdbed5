#pragma once

#include <QWidget>

class QPushButton;

// The Cancel / OK pair of the modal sheets: two picture buttons whose clicks become
// OKClick and CancelClick. Neither button answers Return or Escape.
class OKCancel : public QWidget
{
    Q_OBJECT
public:
    explicit OKCancel(QWidget* parent = nullptr);

    QPushButton* btnOK() const { return mOK; }
    QPushButton* btnCancel() const { return mCancel; }

    // Puts Cancel at the left and OK at the right and fixes the size at 224 x 32;
    // runs once, by itself when first shown.
    void Event_Open();

signals:
    void OKClick();
    void CancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void btnOK_Action();
    void btnCancel_Action();

private:
    QPushButton* mOK;
    QPushButton* mCancel;
    bool mOpened = false;
};
