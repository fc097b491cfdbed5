#include "db/imDB_CubeSQL.h"

#include "app/KVUtils.h"
#include "db/SQLText.h"
#include "db/imDB.h"

namespace {

imDB_CubeSQL::ServerFactory& Factory()
{
    static imDB_CubeSQL::ServerFactory factory;
    return factory;
}

} // namespace

void imDB_CubeSQL::SetServerFactory(ServerFactory factory)
{
    Factory() = std::move(factory);
}

imDB_CubeSQL::~imDB_CubeSQL()
{
    Close();
}

void imDB_CubeSQL::Close()
{
    if (myDB)
        myDB->Close();
}

bool imDB_CubeSQL::Connect()
{
    m_ownError = false;
    myDB = Factory() ? Factory()() : std::make_unique<CubeSQLServer>();
    myDB->Host = imDB::Host;
    myDB->Port = imDB::Port;
    myDB->UserName = imDB::UserName;
    myDB->Password = imDB::Password;
    if (!myDB->Connect())
        return false;
    myDB->SQLExecute(QStringLiteral("SET AUTOCOMMIT TO ON"));
    if (Error()) {
        KVUtils::MsgBox(myDB->ErrorMessage());
        return false;
    }
    return true;
}

bool imDB_CubeSQL::Error() const
{
    return m_ownError || (myDB && myDB->Error());
}

qint64 imDB_CubeSQL::ErrorCode() const
{
    if (m_ownError)
        return -1;
    return myDB ? myDB->ErrorCode() : 0;
}

QString imDB_CubeSQL::ErrorMessage() const
{
    if (m_ownError)
        return m_ownMessage;
    return myDB ? myDB->ErrorMessage() : QString();
}

qint64 imDB_CubeSQL::LastInsertID(const QString&)
{
    RecordSetPtr rs = SQLSelect(QStringLiteral("SELECT Last_Insert_RowID() AS id"));
    if (Error() || !rs || rs->AtEnd())
        return 0;
    return rs->Field(QStringLiteral("id")).IntegerValue();
}

bool imDB_CubeSQL::Ready()
{
    m_ownError = false;
    if (!myDB) {
        m_ownError = true;
        m_ownMessage = QStringLiteral("No database is open.");
        return false;
    }
    return true;
}

std::optional<QString> imDB_CubeSQL::Inline(const QString& sql, const QVariantList& values)
{
    QString error;
    std::optional<QString> text = SQLText::InlineValues(sql, values, &error);
    if (!text) {
        m_ownError = true;
        m_ownMessage = error;
    }
    return text;
}

void imDB_CubeSQL::SQLExecute(const QString& sql)
{
    if (Ready())
        myDB->SQLExecute(sql);
}

void imDB_CubeSQL::SQLExecute(const QString& sql, const QVariantList& values)
{
    if (!Ready())
        return;
    if (!SQLText::IsSingleStatement(sql)) {
        m_ownError = true;
        m_ownMessage = QStringLiteral("Only one statement may be run at a time.");
        return;
    }
    if (const std::optional<QString> text = Inline(sql, values))
        myDB->SQLExecute(*text);
}

RecordSetPtr imDB_CubeSQL::SQLSelect(const QString& sql)
{
    return SQLSelect(sql, QVariantList());
}

RecordSetPtr imDB_CubeSQL::SQLSelect(const QString& sql, const QVariantList& values)
{
    if (!Ready())
        return nullptr;
    if (!SQLText::IsSingleStatement(sql)) {
        m_ownError = true;
        m_ownMessage = QStringLiteral("Only one statement may be run at a time.");
        return nullptr;
    }
    const std::optional<QString> text = Inline(sql, values);
    if (!text)
        return nullptr;
    RecordSetPtr rs = myDB->SQLSelect(*text);
    return myDB->Error() ? nullptr : rs;
}

QString imDB_CubeSQL::GetLastErrorMsg() const
{
    return Error() ? ErrorMessage() : QString();
}

bool imDB_CubeSQL::IsConnected() const
{
    return myDB && myDB->IsConnected();
}

QString imDB_CubeSQL::GetTypeName() const
{
    return QStringLiteral("C");
}
