/*
 * Runs a modal sheet that edits one account record and saves it on OK. ShowWindow() stores the
 * mode and the account, Setup() makes a fresh record and fills the fields, and each field's change
 * handler writes into iAct, so the record follows the sheet as it is typed. OK checks the fields
 * in turn and then saves; Cancel closes without saving. Filling a field by code fires the same
 * handlers, so Setup() depends on its order of steps. A sheet serves a single opening and is then
 * dropped.
 */
#include "ui/main/wAddAccount.h"

#include "core/AmountText.h"

#include "core/KVUtils.h"
#include "core/NumberFormat.h"
#include "controls/kvExtendsOther.h"
#include "controls/ControlDrawing.h"
#include "controls/OKCancel.h"
#include "db/DBAccounts.h"
#include "db/DBModule.h"
#include "db/imDB.h"
#include "ui/main/SheetModal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// A QPointer turns null by itself when the sheet is destroyed, so Existing() cannot return a
// dangling pointer.
QPointer<wAddAccount> wAddAccount::instance;

const QString wAddAccount::kAmountMessage = QStringLiteral("The Opening Balance is not a readable amount.");
const QString wAddAccount::kIDExistsMessage = QStringLiteral("An Account with this Account ID already exists.");

namespace {

constexpr int kDesignWidth = 600;
constexpr int kDesignHeight = 420;

struct ModeDesign
{
    QString heading;
    QStringList types;
};

// The first type listed is the one a new account starts with, as Setup() selects item 0: mode "C"
// opens on Expense, which gives the letter E. Within a mode no two types share a first letter,
// which Setup() needs to match a stored type.
ModeDesign DesignOf(const QString& mode)
{
    if (mode == QLatin1String("C"))
        return {QStringLiteral("Add a new Category"),
                {QStringLiteral("Expense"), QStringLiteral("Revenue"), QStringLiteral("Liability")}};
    if (mode == QLatin1String("B"))
        return {QStringLiteral("Add a new Bank Account"), {QStringLiteral("Bank Account")}};
    if (mode == QLatin1String("M"))
        return {QStringLiteral("Modify Account"),
                {QStringLiteral("Asset"), QStringLiteral("Liability"), QStringLiteral("Bank Account"),
                 QStringLiteral("Revenue"), QStringLiteral("Expense")}};
    // "A", and any letter no caller passes.
    return {QStringLiteral("Add a new Account"),
            {QStringLiteral("Asset"), QStringLiteral("Liability"), QStringLiteral("Revenue")}};
}

// Each letter is also the first letter of its type's name. An unknown name gives an empty text,
// which puType_Change() takes as a sign to leave the record's type alone.
QString TypeLetter(const QString& typeName)
{
    if (typeName == QLatin1String("Asset")) return QStringLiteral("A");
    if (typeName == QLatin1String("Liability")) return QStringLiteral("L");
    if (typeName == QLatin1String("Bank Account")) return QStringLiteral("B");
    if (typeName == QLatin1String("Expense")) return QStringLiteral("E");
    if (typeName == QLatin1String("Revenue")) return QStringLiteral("R");
    return QString();
}

const QChar kNoteBreak(0x00B1);   // "±" stands for a line end in stored notes

} // namespace

wAddAccount* wAddAccount::Instance()
{
    // Made without a parent; ShowWindow() disposes of the sheet once it has closed.
    if (!instance)
        instance = new wAddAccount();
    return instance;
}

wAddAccount* wAddAccount::Existing()
{
    return instance;
}

wAddAccount::wAddAccount()
    : iAct(std::make_unique<DBAccounts>())
{
    setObjectName(QStringLiteral("wAddAccount"));
    setWindowTitle(QStringLiteral("Add Account"));
    setSizeGripEnabled(true);
    // The least size is what the layout needs to show every field beside its label.
    CreateControls();
}

wAddAccount::~wAddAccount()
{
    // ShowWindow() clears instance before the deferred deletion, so a newer sheet may be
    // registered by the time this runs; the test keeps that one in place.
    if (instance == this)
        instance = nullptr;
}

void wAddAccount::CreateControls()
{
    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    auto field = [this](const QString& name) {
        auto* f = new QLineEdit(this);
        f->setObjectName(name);
        return f;
    };

    lblAdd = label(QStringLiteral("lblAdd"), QString());
    lblAdd->setFont(ControlDrawing::Font(QStringLiteral("System"), 16));
    lblAdd->setMinimumHeight(25);
    QPalette blue = lblAdd->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblAdd->setPalette(blue);

    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Name"));
    txtName = field(QStringLiteral("txtName"));
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Description"));
    txtDescription = field(QStringLiteral("txtDescription"));
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Account ID"));
    txtAccountID = field(QStringLiteral("txtAccountID"));
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Account Type"));
    puType = new QComboBox(this);
    puType->setObjectName(QStringLiteral("puType"));
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("Opening Balance"));
    txtOpBal = field(QStringLiteral("txtOpBal"));
    txtOpBal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the largest balance, however narrow the sheet.
    txtOpBal->setMinimumWidth(126);
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("Notes:"));

    txtNotes = new QPlainTextEdit(this);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNotes->setFont(ControlDrawing::Font(QStringLiteral("Verdana"), 12));
    QPalette notes = txtNotes->palette();
    notes.setColor(QPalette::Text, QColor(0, 0, 255));
    txtNotes->setPalette(notes);

    btnOKCancel = new OKCancel(this);
    btnOKCancel->setObjectName(QStringLiteral("btnOKCancel"));

    // A field keeps its share of the row as the sheet is resized: the shares are the widths
    // the fields have at the sheet's first size, so that it opens as designed.
    auto row = [](QWidget* widget, int share, int room) {
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        line->addWidget(widget, share);
        if (room > 0)
            line->addStretch(room);
        return line;
    };
    // At the first size each row has 456 pixels for its fields: 600 less the two margins of 20,
    // the label column of 100 and the gap of 4. The shares in a row add up to that, as in 306 +
    // 150 for the name and 194 + 262 for the id.
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(4);
    fields->setVerticalSpacing(3);
    fields->setColumnMinimumWidth(0, 100);
    fields->addWidget(Label1, 0, 0);
    fields->addLayout(row(txtName, 306, 150), 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addLayout(row(txtDescription, 456, 0), 1, 1);
    fields->addWidget(Label3, 2, 0);
    fields->addLayout(row(txtAccountID, 194, 262), 2, 1);
    fields->setRowMinimumHeight(3, 12);
    fields->addWidget(Label4, 4, 0);
    // This row also comes to 456: 156 + 38 + 12 + 117 + 7 + 126. The 12 and the 7 are fixed gaps,
    // while the other four numbers are shares that grow with the sheet.
    auto* type = row(puType, 156, 38);
    type->addSpacing(12);
    type->addWidget(Label5, 117);
    type->addSpacing(7);
    type->addWidget(txtOpBal, 126);
    fields->addLayout(type, 4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOKCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(lblAdd);
    layout->addSpacing(21);
    layout->addLayout(fields);
    layout->addSpacing(10);
    layout->addWidget(Label6);
    layout->addSpacing(12);
    layout->addWidget(txtNotes, 1);
    layout->addSpacing(16);
    layout->addLayout(buttons);

    setTabOrder(txtName, txtDescription);
    setTabOrder(txtDescription, txtAccountID);
    setTabOrder(txtAccountID, puType);
    setTabOrder(puType, txtOpBal);
    setTabOrder(txtOpBal, txtNotes);
    setTabOrder(txtNotes, btnOKCancel);

    // These fire for changes made by code as well as by typing. The constructor has already made
    // an iAct, so the handlers have a record even before Setup() runs.
    connect(txtName, &QLineEdit::textChanged, this, [this] { txtName_TextChange(); });
    connect(txtDescription, &QLineEdit::textChanged, this, [this] { txtDescription_TextChange(); });
    connect(txtAccountID, &QLineEdit::textChanged, this, [this] { txtAccountID_TextChange(); });
    connect(puType, &QComboBox::currentIndexChanged, this, [this] { puType_Change(); });
    connect(txtOpBal, &QLineEdit::textChanged, this, [this] { txtOpBal_TextChange(); });
    connect(txtNotes, &QPlainTextEdit::textChanged, this, [this] { txtNotes_TextChange(); });
    connect(btnOKCancel, &OKCancel::OKClick, this, &wAddAccount::btnOKCancel_OKClick);
    connect(btnOKCancel, &OKCancel::CancelClick, this, &wAddAccount::btnOKCancel_CancelClick);

    resize(kDesignWidth, kDesignHeight);
}

void wAddAccount::ShowWindow(QWidget* parent, const QString& type, const QString& acctID)
{
    // Mode and id must be set before Setup(), which reads both. The upper case lets a caller pass
    // "m" for "M", since the later comparisons are case-sensitive.
    wType = type.toUpper();
    actid = acctID;
    Setup();
    SheetModal::Run(this, parent);
    // Every opening starts from the design: the sheet goes when it closes.
    instance = nullptr;
    // Deferred, because this method and ShowWindowForKey() are still running on the object. A
    // caller must not keep the pointer after the return.
    deleteLater();
}

void wAddAccount::ShowWindowForKey(QWidget* parent, const QString& type, qint64 key)
{
    // Setup() prefers a key to an id, so the empty id passed on does no harm. A key of -1 opens
    // the sheet for a new account.
    actKey = key;
    ShowWindow(parent, type, QString());
}

void wAddAccount::Setup()
{
    // The record first, so that the change handlers always have one to write into.
    iAct = std::make_unique<DBAccounts>();
    txtAccountID->clear();
    txtDescription->clear();
    txtName->clear();
    txtNotes->clear();
    txtOpBal->clear();
    txtAccountID->setEnabled(true);

    const ModeDesign design = DesignOf(wType);
    lblAdd->setText(design.heading);
    {
        // Without the blocker, clearing and refilling the list would run puType_Change() for
        // passing selections.
        const QSignalBlocker quiet(puType);
        puType->clear();
        puType->addItems(design.types);
    }
    puType->setCurrentIndex(0);
    // Called directly because adding items to an empty combo box already selects item 0:
    // setCurrentIndex(0) then changes nothing and sends no signal, and the new record would have
    // no type.
    puType_Change();

    if (actid.isEmpty() && actKey == -1)
        return;

    // An id that names no account leaves the sheet as for a new one.
    const qint64 key = actKey != -1 ? actKey : DBModule::AccountKeyFromID(actid);
    if (key == -1 || !iAct->mKey(key))
        return;
    // Loaded texts are shown as they are stored; the stored id stays as it is.
    const DBAccounts loaded = *iAct;
    // Each of these calls can run a handler that writes into iAct, so the values come from the
    // copy, which stays fixed meanwhile.
    txtAccountID->setText(loaded.acctID);
    txtAccountID->setEnabled(false);
    txtDescription->setText(loaded.acDesc);
    txtName->setText(loaded.acName);
    // The handler reads this text back into the record's balance, so the format must be one that
    // ReadAmount() understands.
    txtOpBal->setText(NumberFormat::Format(loaded.opBal, QStringLiteral("-#,##0.00")));
    // A stored "a±b" shows as two lines, and the change handler turns the line end back into the
    // mark.
    txtNotes->setPlainText(QString(loaded.Notes).replace(kNoteBreak, QLatin1Char('\n')));
    for (int i = 0; i < puType->count(); ++i) {
        // Just the first letters are compared, in any case: a stored "l" selects Liability. An
        // empty stored type matches no item.
        if (puType->itemText(i).left(1).compare(loaded.acType.left(1), Qt::CaseInsensitive) == 0) {
            puType->setCurrentIndex(i);
            // When the match is item 0 the index does not change and no signal comes, so the
            // letter is written by this call.
            puType_Change();
            return;
        }
    }
    // No item matches: the first stays selected and the record keeps its loaded type.
    iAct->acType = loaded.acType;
}

void wAddAccount::txtName_TextChange()
{
    iAct->acName = txtName->text();
}

void wAddAccount::txtDescription_TextChange()
{
    iAct->acDesc = txtDescription->text();
}

void wAddAccount::txtAccountID_TextChange()
{
    // A stored account keeps the id it was saved under.
    if (iAct->mKey() != -1)
        return;
    // Blanks around an id are no part of it: "cash " and "CASH" are one account.
    iAct->acctID = txtAccountID->text().trimmed().toUpper();
}

void wAddAccount::puType_Change()
{
    const QString letter = TypeLetter(puType->currentText());
    if (!letter.isEmpty())
        iAct->acType = letter;
}

void wAddAccount::txtOpBal_TextChange()
{
    // While the text is unreadable the record holds zero. That zero is not saved, because the OK
    // handler reads the text again and refuses it.
    iAct->opBal = ReadAmount(txtOpBal->text()).value_or(Currency());
}

void wAddAccount::txtNotes_TextChange()
{
    QString text = txtNotes->toPlainText();
    // The pair goes first: replaced one character at a time, "a\r\nb" would become "a±±b" and gain
    // an empty line.
    text.replace(QStringLiteral("\r\n"), QString(kNoteBreak));
    text.replace(QLatin1Char('\r'), kNoteBreak);
    text.replace(QLatin1Char('\n'), kNoteBreak);
    iAct->Notes = text;
}

std::optional<Currency> wAddAccount::ReadAmount(const QString& text)
{
    // An empty opening balance is zero; unreadable text is refused, never guessed at.
    const AmountText::Result amount = AmountText::Read(text);
    if (amount.outcome == AmountText::Outcome::Unreadable)
        return std::nullopt;
    return amount.value;
}

bool wAddAccount::IDTaken(const QString& accountID) const
{
    // With no database open the id counts as free and no lookup is made.
    return imDB::db && DBModule::AccountIDTaken(accountID);
}

void wAddAccount::btnOKCancel_OKClick()
{
    // The first check that fails shows its message, puts the focus in its field and leaves the
    // sheet open. Trimming serves the test alone: a name goes into the record with its blanks as
    // typed.
    if (txtName->text().trimmed().isEmpty()) {
        KVUtils::MsgBox(QStringLiteral("No Name entered."));
        txtName->setFocus();
        return;
    }
    if (txtDescription->text().trimmed().isEmpty()) {
        KVUtils::MsgBox(QStringLiteral("No Description entered."));
        txtDescription->setFocus();
        return;
    }
    if (txtAccountID->text().trimmed().isEmpty()) {
        KVUtils::MsgBox(QStringLiteral("No Account ID entered."));
        txtAccountID->setFocus();
        return;
    }
    // Asked for new accounts only, since a stored account would find its own id taken. The id
    // compared is the record's trimmed, upper-case form, not the text in the field.
    if (iAct->mKey() == -1 && IDTaken(iAct->acctID)) {
        KVUtils::MsgBox(kIDExistsMessage);
        txtAccountID->setFocus();
        return;
    }
    if (!ReadAmount(txtOpBal->text())) {
        KVUtils::MsgBox(kAmountMessage);
        txtOpBal->setFocus();
        return;
    }
    if (wType == QLatin1String("B"))
        iAct->acType = QStringLiteral("B");
    // A failed save has shown the engine's message; the entries stay for another try.
    if (!iAct->SaveData())
        return;
    accept();
}

void wAddAccount::btnOKCancel_CancelClick()
{
    // The edits live in iAct alone until SaveData(), so they go with the sheet.
    reject();
}
