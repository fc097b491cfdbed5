#pragma once

#include <QDialog>

class ListBoxHeading;
class QLabel;
class QPushButton;
class SpecialListbox;

// A read-only sheet listing every account movement of one transaction, in saved order.
class wShowAcMov : public QDialog
{
    Q_OBJECT

public:
    explicit wShowAcMov(QWidget* parent = nullptr);

    // The open viewer, or a new one when none is open.
    static wShowAcMov* Instance();

    QLabel* Label1() const { return m_Label1; }
    SpecialListbox* lbA() const { return m_lbA; }
    ListBoxHeading* ListBoxHeading1() const { return m_ListBoxHeading1; }
    QPushButton* btnOK() const { return m_btnOK; }

    // Lists the movements of the transaction `key` once and shows them modally within
    // `parent`; returns when the viewer has closed.
    void ShowWindow(QWidget* parent, qint64 key);
    // The filling part of ShowWindow.
    void Fill();
    void btnOK_Action();
    bool Finished() const { return m_finished; }

    qint64 intID = 0;   // the transaction shown

private:
    QLabel* m_Label1 = nullptr;
    SpecialListbox* m_lbA = nullptr;
    ListBoxHeading* m_ListBoxHeading1 = nullptr;
    QPushButton* m_btnOK = nullptr;
    bool m_finished = false;
};
