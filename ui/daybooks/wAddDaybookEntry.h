#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class OKCancel;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// The sheet of one simple sales or expenses entry: a gross amount on one account, split
// by a daybook definition when it is posted. The variant gives the captions, the lists
// offered and the posting rule.
class wAddDaybookEntry : public QDialog
{
    Q_OBJECT

public:
    using Posting = std::function<bool(const QString& definition, const QString& accountID, Currency amount,
                                       const QDate& date, const QString& payee, const QString& reference)>;
    struct Variant
    {
        QString title;
        QString heading;
        std::function<QStringList()> definitions;
        std::function<QString()> accountQuery;   // selects acName and acctID
        Posting post;
    };

    wAddDaybookEntry(const Variant& variant, QWidget* parent);

    QLabel* Label1() const { return m_Label1; }
    QDateEdit* trDate() const { return m_trDate; }
    QComboBox* puJSON() const { return m_puJSON; }
    QComboBox* puAccount() const { return m_puAccount; }
    QLineEdit* txtPayee() const { return m_txtPayee; }
    QLineEdit* txtRef() const { return m_txtRef; }
    QLineEdit* txtAmt() const { return m_txtAmt; }
    OKCancel* btnOKCancel() const { return m_btnOKCancel; }

    void btnOKCancel_CancelClick();
    void btnOKCancel_OKClick();
    // Fills the sheet and shows it modally within `parent`; returns when it has closed.
    void ShowWindow(QWidget* parent);
    // Today's date and both lists refilled, nothing chosen.
    void Update();
    // True once the sheet has been shown and closed; the next opening needs a new one.
    bool Finished() const { return m_finished; }

private:
    Variant m_variant;
    bool m_finished = false;
    QLabel* m_Label1 = nullptr;
    QDateEdit* m_trDate = nullptr;
    QComboBox* m_puJSON = nullptr;
    QComboBox* m_puAccount = nullptr;
    QLineEdit* m_txtPayee = nullptr;
    QLineEdit* m_txtRef = nullptr;
    QLineEdit* m_txtAmt = nullptr;
    OKCancel* m_btnOKCancel = nullptr;
};
