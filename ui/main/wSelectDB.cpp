/*
 * Shows one modal sheet that lists the server's databases and opens the name typed or picked.
 * ShowWindow fills the list, runs the sheet until it closes and then retires it, so the shared
 * instance pointer holds a sheet for one showing at a time. OK and a double-click both end in
 * OpenName, which closes the sheet when that database is already open or the switch succeeds. A
 * refused name or a failed switch shows a message and leaves the sheet up for another try.
 */
#include "ui/main/wSelectDB.h"

#include "core/AldricPrefs.h"
#include "core/Common.h"
#include "core/KVUtils.h"
#include "core/ShownText.h"
#include "controls/ColumnFitting.h"
#include "controls/ListBoxHeading.h"
#include "controls/OKCancel.h"
#include "controls/list/TypedListGrid.h"
#include "db/DBHandling.h"
#include "db/imDB.h"
#include "ui/main/ListLook.h"
#include "ui/main/SheetModal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// A QPointer turns null by itself when its object is destroyed, so Existing() cannot hand out a
// dangling sheet.
QPointer<wSelectDB> wSelectDB::instance;

const QString wSelectDB::kNoneSelectedMessage = QStringLiteral("No Database selected.");

namespace {

constexpr int kDesignWidth = 340;
constexpr int kDesignHeight = 400;

// The writer lives in a function so that it is built on first use, whatever order the program's
// statics start in. It is returned by reference because SetStatusWriter assigns through it.
wSelectDB::StatusWriter& Writer()
{
    static wSelectDB::StatusWriter writer;
    return writer;
}

} // namespace

wSelectDB* wSelectDB::Instance()
{
    // The sheet is made without a parent, so no other widget deletes it; ShowWindow does that
    // through deleteLater.
    if (!instance)
        instance = new wSelectDB();
    return instance;
}

wSelectDB* wSelectDB::Existing()
{
    return instance;
}

void wSelectDB::SetStatusWriter(StatusWriter writer)
{
    Writer() = std::move(writer);
}

wSelectDB::wSelectDB()
{
    setObjectName(QStringLiteral("wSelectDB"));
    setWindowTitle(QStringLiteral("Select Database"));
    setMaximumSize(32000, 32000);
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    CreateControls();
}

wSelectDB::~wSelectDB()
{
    // ShowWindow clears the pointer before the deferred deletion runs, so by now it may already
    // name a newer sheet. Only a pointer to this very sheet is cleared.
    if (instance == this)
        instance = nullptr;
}

void wSelectDB::CreateControls()
{
    OC = new OKCancel(this);
    OC->setObjectName(QStringLiteral("OC"));

    lbD = new SpecialListbox(this);
    lbD->setObjectName(QStringLiteral("lbD"));
    lbD->InitialValue = QStringLiteral("Existing Databases");
    lbD->SetColumnCount(1);
    lbD->setSelectionMode(QAbstractItemView::SingleSelection);
    lbD->SetScrollBarVertical(true);
    lbD->setFrameShape(QFrame::StyledPanel);

    lbDH = ListLook::NewHeading(lbD, 14, QColor(0, 0, 255), QColor(255, 255, 102),
                                QColor(255, 255, 205), QColor(153, 153, 153));
    lbDH->setObjectName(QStringLiteral("lbDH"));
    ColumnFitting::Fit(lbD, lbDH, 0);

    TextField1 = new QLineEdit(this);
    TextField1->setObjectName(QStringLiteral("TextField1"));

    Label1 = new QLabel(QStringLiteral("New Database Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The list takes the room the sheet gives; the name and the buttons keep to the right,
    // below it.
    auto* name = new QHBoxLayout;
    name->setSpacing(12);
    // The stretch factors share out the row's width. At the design width of 340, two margins of 20
    // and one gap of 12 leave 288, which is also 22 + 139 + 127, so each factor is then roughly a
    // width in pixels.
    name->addStretch(22);
    name->addWidget(Label1, 139);
    name->addWidget(TextField1, 127);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OC);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(lbD, 1);
    layout->addLayout(name);
    layout->addLayout(buttons);

    setTabOrder(OC, lbD);
    setTabOrder(lbD, TextField1);

    connect(OC, &OKCancel::OKClick, this, &wSelectDB::OC_OKClick);
    connect(OC, &OKCancel::CancelClick, this, &wSelectDB::OC_CancelClick);
    connect(lbD, &SpecialListbox::DoubleClick, this, &wSelectDB::lbD_DoubleClick);

    resize(kDesignWidth, kDesignHeight);
}

void wSelectDB::FillList()
{
    // The rows go before the connection is tested, so with no database or a failed query the list
    // is empty rather than out of date.
    lbD->DeleteAllRows();
    if (!imDB::db)
        return;
    // The first column by position: the server names it as it likes.
    RecordSetPtr rs = imDB::db->SQLSelect(QStringLiteral("SHOW DATABASES"));
    if (!rs)
        return;
    while (!rs->AtEnd()) {
        lbD->AddRow({rs->IdxField(1).StringValue()});
        rs->MoveNext();
    }
    lbDH->Resize();
}

void wSelectDB::ShowWindow(QWidget* parent)
{
    FillList();
    SheetModal::Run(this, parent);
    // Every showing starts afresh: the sheet goes when it closes.
    instance = nullptr;
    // Deletion waits for the event loop because this method is still running on the object. Until
    // then Instance() already builds a new sheet.
    deleteLater();
}

QString wSelectDB::SelectedName() const
{
    // A negative index means no selection and gives an empty name, which both callers answer with
    // the "none selected" message.
    const int row = lbD->ListIndex();
    return row < 0 ? QString() : lbD->Cell(row, 0);
}

void wSelectDB::OpenName(const QString& name)
{
    // Choosing the database that is already open, in any letter case, just closes the sheet: no
    // switch, no status text, no preference written.
    if (name.compare(imDB::DBName, Qt::CaseInsensitive) == 0) {
        accept();
        return;
    }
    // The name goes into server commands as it stands.
    if (!imDB::IsPlainName(name)) {
        KVUtils::MsgBox(QStringLiteral("The database name \"%1\" is not allowed.").arg(ShownText::Name(name)),
                        QStringLiteral("Use letters, digits, \"_\", \"-\" and \".\" only."));
        return;
    }
    const DBHandling::struct_db login = DBHandling::LocalCubeSQLLogin();
    // Declared outside the block so that it outlives held, which is destroyed at the closing
    // brace, before the failure message is shown.
    bool switched = false;
    {
        // One message says it all: the server's reason and what stays open.
        const imDB::HeldReports held;
        switched = imDB::SwitchDatabase(3, name, login.dbHost, login.dbPort, login.dbUserName, login.dbPassword);
    }
    if (!switched) {
        QString open = imDB::DBName;
        open.remove(QStringLiteral(".db"), Qt::CaseInsensitive);
        // One arg call fills all three places in a single pass, so a "%1" inside the server's
        // reason is not taken for a placeholder.
        KVUtils::MsgBox(QStringLiteral("The database \"%1\" could not be opened.").arg(name),
                        QStringLiteral("%1 %2\nThe database %3 stays open.")
                            .arg(imDB::FailureLocation(), imDB::FailureReason(), open));
        return;
    }
    QString shown = imDB::DBName;
    shown.remove(QStringLiteral(".db"), Qt::CaseInsensitive);
    // Calling an empty std::function throws, so a missing writer is skipped.
    if (Writer())
        Writer()(shown);
    if (Common::Prefs)
        Common::Prefs->SetStringValue(QStringLiteral("Database"), QStringLiteral("LastDB"), shown);
    accept();
}

void wSelectDB::OC_OKClick()
{
    // A typed name wins over the selected row. "  Books " becomes "Books", while blanks alone
    // count as nothing typed and fall back to the list.
    QString name = TextField1->text().trimmed();
    if (name.isEmpty()) {
        name = SelectedName();
        if (name.isEmpty()) {
            KVUtils::MsgBox(kNoneSelectedMessage);
            return;
        }
    }
    OpenName(name);
}

void wSelectDB::OC_CancelClick()
{
    reject();
}

void wSelectDB::lbD_DoubleClick()
{
    // The double-clicked row counts here even when a name stands in the text field.
    const QString name = SelectedName();
    if (name.isEmpty()) {
        KVUtils::MsgBox(kNoneSelectedMessage);
        return;
    }
    OpenName(name);
}
