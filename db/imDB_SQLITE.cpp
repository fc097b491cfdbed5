#include "db/imDB_SQLITE.h"

#include "core/Currency.h"
#include "db/RepeatedDates.h"
#include "db/SQLText.h"
#include "db/imDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <sqlite3.h>

imDB_SQLITE::~imDB_SQLITE()
{
    Close();
}

namespace {
constexpr int kCachedStatements = 32;

// Counts a statement as running for as long as it is: the text values bound for it keep
// their buffers until then.
class Running
{
public:
    explicit Running(int& running) : m_running(running) { ++m_running; }
    ~Running() { --m_running; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    int& m_running;
};

// The row a statement stands on, read straight from the library. Each read takes the
// column's value once and reads it in place: one call into the library for each column read,
// not one for its type and one for each of its text and length. The connection is used from
// one thread only, which reading a column's value so asks.
class SteppedRow final : public RowValues
{
public:
    SteppedRow(sqlite3_stmt* stmt, const QStringList& names) : m_stmt(stmt), m_names(names) {}

    int ColumnIndex(QLatin1StringView name) const override { return RecordSet::IndexOf(m_names, name); }
    bool IsNull(int column) const override { return sqlite3_value_type(Value(column)) == SQLITE_NULL; }
    qint64 Integer(int column) const override
    {
        sqlite3_value* value = Value(column);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return sqlite3_value_int64(value);
        case SQLITE_NULL:
            return 0;
        case SQLITE_FLOAT:
            // Rounded, as a record set's value is: the same row reads the same either way.
            return RecordField::IntegerOf(sqlite3_value_double(value));
        default:
            return RecordField::IntegerOf(TextOf(value));
        }
    }
    Currency Amount(int column) const override
    {
        sqlite3_value* value = Value(column);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return Currency::FromUnits(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return Currency::FromDouble(sqlite3_value_double(value));
        case SQLITE_NULL:
            return Currency();
        default:
            return RecordField::CurrencyOf(TextOf(value));
        }
    }
    QDate Date(int column) const override
    {
        sqlite3_value* value = Value(column);
        const int type = sqlite3_value_type(value);
        if (type != SQLITE_TEXT)
            return type == SQLITE_NULL ? QDate() : RecordField::DateOf(TextOf(value));
        if (const std::optional<QDate> date = m_dates.Of(Utf8Of(value)))
            return *date;
        return RecordField::DateOf(TextOf(value));
    }
    QString Text(int column) const override { return TextOf(Value(column)); }
    QByteArrayView Utf8(int column) const override { return Utf8Of(Value(column)); }
    Term SumTerm(int column) const override
    {
        // Total() adds the double of every value but a null, a text as far as it reads as a number.
        sqlite3_value* value = Value(column);
        if (sqlite3_value_type(value) == SQLITE_NULL)
            return {};
        return {Term::Kind::Binary, sqlite3_value_double(value), {}, {}};
    }

private:
    sqlite3_value* Value(int column) const { return sqlite3_column_value(m_stmt, column); }
    static QString TextOf(sqlite3_value* value)
    {
        switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_INTEGER:
            return QString::number(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(value)).toString();
        default:
            return QString::fromUtf8(Utf8Of(value));
        }
    }
    static QByteArrayView Utf8Of(sqlite3_value* value)
    {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QByteArrayView(text, text ? sqlite3_value_bytes(value) : 0);
    }

    sqlite3_stmt* m_stmt;
    const QStringList& m_names;
    mutable RepeatedDates m_dates;
};

// The number of the amounts' type, given when it is first asked for.
int CurrencyType()
{
    static const int type = QMetaType::fromType<Currency>().id();
    return type;
}

// Every posting binds dates: one of a four-digit year is written straight into `out`, the
// same "yyyy-MM-dd" as SQLText::DateText gives; false for any other, which goes the long way.
bool DateBytes(const QDate& date, char (&out)[10])
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 1000 || year > 9999)
        return false;
    const int digits[8] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10, month / 10, month % 10, day / 10, day % 10};
    int d = 0;
    for (int i = 0; i < 10; ++i)
        out[i] = (i == 4 || i == 7) ? '-' : char('0' + digits[d++]);
    return true;
}

} // namespace

void imDB_SQLITE::ClearCache()
{
    for (const auto& cached : m_cache)
        sqlite3_finalize(cached->stmt);
    m_cache.clear();
}

imDB_SQLITE::Cached* imDB_SQLITE::Find(const QString& sql)
{
    // A short list: a text of another length is passed over without reading it.
    // The callers mostly pass the one text they keep: the same storage is the same text.
    for (const auto& cached : m_cache) {
        if (cached->sql.size() == sql.size() && cached->sql.constData() == sql.constData())
            return cached.get();
    }
    for (const auto& cached : m_cache) {
        if (cached->sql.size() == sql.size() && cached->sql == sql)
            return cached.get();
    }
    return nullptr;
}

void imDB_SQLITE::Release(const QString& sql, sqlite3_stmt* stmt, Cached* entry, SQLText::WithoutFolds&& text)
{
    // Every marker is bound again at the next use, so the values stay: their room is
    // then reused instead of being freed and taken again.
    sqlite3_reset(stmt);
    if (entry) {
        entry->busy = false;
        entry->used = ++m_uses;
        return;
    }
    if (Find(sql)) {
        sqlite3_finalize(stmt);   // a second copy, made while the first was out
        return;
    }
    if (m_cache.size() >= kCachedStatements) {
        auto oldest = m_cache.end();
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if (!(*it)->busy && (oldest == m_cache.end() || (*it)->used < (*oldest)->used))
                oldest = it;
        }
        if (oldest != m_cache.end()) {
            sqlite3_finalize((*oldest)->stmt);
            m_cache.erase(oldest);
        }
    }
    auto cached = std::make_unique<Cached>();
    cached->sql = sql;
    cached->text = std::move(text);
    cached->stmt = stmt;
    cached->used = ++m_uses;
    m_cache.push_back(std::move(cached));
}

QStringList imDB_SQLITE::ColumnNames(sqlite3_stmt* stmt, Cached* entry)
{
    const int columns = sqlite3_column_count(stmt);
    // A changed schema prepares the statement anew, which the library counts: while the
    // count stands the names read last stand too; otherwise they are compared.
    const int reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (entry && entry->namesRead && entry->reprepared == reprepared && entry->utf8Names.size() == columns)
        return entry->names;
    if (entry && entry->utf8Names.size() == columns) {
        bool same = true;
        for (int c = 0; same && c < columns; ++c)
            same = qstrcmp(entry->utf8Names.at(c), sqlite3_column_name(stmt, c)) == 0;
        if (same) {
            entry->namesRead = true;
            entry->reprepared = reprepared;
            return entry->names;
        }
    }
    QStringList names;
    QByteArrayList utf8Names;
    for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(stmt, c);
        utf8Names.append(QByteArray(name));
        names.append(QString::fromUtf8(name));
    }
    if (entry) {
        entry->utf8Names = utf8Names;
        entry->names = names;
        entry->namesRead = true;
        entry->reprepared = reprepared;
    }
    return names;
}

void imDB_SQLITE::Close()
{
    static std::atomic<quint64> closings{0};
    m_opened = ++closings;
    ConnectionClosed();
    ClearCache();
    if (myDB) {
        sqlite3_close_v2(myDB);
        myDB = nullptr;
    }
}

bool imDB_SQLITE::Connect()
{
    ClearError();
    const QString name = imDB::DBName;
    // The name is a file name inside the data folder, never a path.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral(".."))) {
        imDB::Report(QStringLiteral("The database name \"%1\" is not allowed.").arg(name));
        SetError(SQLITE_MISUSE, QStringLiteral("The database name is not allowed."));
        return false;
    }
    const QString folder = imDB::fData();
    if (folder.isEmpty()) {
        SetError(SQLITE_CANTOPEN, QStringLiteral("The data folder could not be found."));
        return false;
    }
    Close();
    dbFile = QDir(folder).filePath(name);
    const QFileInfo info(dbFile);
    const bool exists = info.exists();
    // A file marked read-only would open and then fail at the first posting: refuse it
    // now. The mode is read as well as the access test, which passes for root.
    if (exists && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
        SetError(SQLITE_READONLY, QStringLiteral("%1 is read-only.").arg(dbFile));
        return false;
    }
    const QByteArray path = QFile::encodeName(dbFile);
    // The books are used from the one thread that opened them: a connection of its own
    // needs no lock of the library's around every call (Qt's painting starts threads of
    // its own, which make each such lock cost a locked instruction). The library's count of
    // the memory it holds, which nothing here reads, goes too: it locks at every allocation.
    // That can be set only before the library's first use; later it is left as it is.
    static const bool unlocked = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(unlocked);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        SetError(rc, handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory"));
        if (handle)
            sqlite3_close_v2(handle);
        if (!exists) {
            QFile::remove(dbFile);
            imDB::Report(QStringLiteral("Database could not be created."), ErrorMessage());
        }
        return false;
    }
    myDB = handle;
    ConnectionMade(false);   // a file has no server to lose
    // Another connection's hold on the file is waited for through a LockWait: bounded, and told.
    sqlite3_busy_handler(myDB, &imDB_SQLITE::BusyWait, this);
    sqlite3_extended_result_codes(myDB, 1);
    sqlite3_exec(myDB, kConnectionSettings, nullptr, nullptr, nullptr);
    EndBusyWait();
    if (sqlite3_db_readonly(myDB, "main") == 1) {
        Close();
        SetError(SQLITE_READONLY, QStringLiteral("%1 is read-only.").arg(dbFile));
        return false;
    }
    // Opening reads nothing yet: a damaged file or one that is no database shows itself
    // only on the first read, so read now and leave such a file closed and untouched.
    // The read also rolls back what an interrupted write left in a journal.
    qint64 tables = 0;
    bool ours = false;
    {
        RecordSetPtr rs = SQLSelect(QStringLiteral(
            "SELECT COUNT(*) AS n, COALESCE(SUM(lower(name) = 'dbinfo'), 0) AS d FROM sqlite_master"));
        if (!rs || rs->AtEnd()) {
            const qint64 code = ErrorCode();
            const QString message = ErrorMessage();
            Close();
            SetError(code, message);
            return false;
        }
        tables = rs->Field(QStringLiteral("n")).IntegerValue();
        ours = rs->Field(QStringLiteral("d")).IntegerValue() > 0;
    }
    if (tables > 0 && !ours) {
        Close();
        SetError(SQLITE_ERROR, QStringLiteral("%1 holds tables of another program and no books of Kelvora; "
                                              "nothing in it was changed.").arg(dbFile));
        return false;
    }
    if (tables == 0) {
        // A new file, or one with nothing in it (an interrupted first start), gets the
        // whole schema at once; a failed creation leaves no half-made file behind.
        if (!imDB::CreateBook(*this, QStringLiteral("CreateDB"), QStringLiteral("Update"))) {
            Close();
            if (!exists)
                QFile::remove(dbFile);
            SetError(SQLITE_ERROR, QStringLiteral("The database could not be created."));
            return false;
        }
    }
    return true;
}

qint64 imDB_SQLITE::LastInsertID(const QString&)
{
    return LastRowID();
}

qint64 imDB_SQLITE::LastRowID()
{
    ClearError();
    if (!myDB) {
        SetError(SQLITE_MISUSE, QStringLiteral("No database is open."));
        return 0;
    }
    return sqlite3_last_insert_rowid(myDB);
}

void imDB_SQLITE::SQLExecute(const QString& sql)
{
    m_changed = -1;
    if (!Settled())
        return;
    ClearError();
    if (!myDB || m_inBusyWait) {
        SetError(SQLITE_MISUSE, myDB ? WaitingWords() : QStringLiteral("No database is open."));
        return;
    }
    if (const QString refusal = SQLText::NulRefusal(sql); !refusal.isEmpty()) {
        SetError(SQLITE_MISMATCH, refusal);
        return;
    }
    if (AnsweredEndedUnder(sql))
        return;
    const bool wasOpen = !sqlite3_get_autocommit(myDB);
    const sqlite3_int64 before = sqlite3_total_changes64(myDB);
    const bool failed = sqlite3_exec(myDB, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK;
    EndBusyWait();
    if (failed) {
        SetStepError(sql, wasOpen);
        return;
    }
    NoteChanges(before);
}

void imDB_SQLITE::NoteChanges(sqlite3_int64 before)
{
    // The library's count of the last change stays as it was across a statement that changed
    // nothing (a BEGIN, a table made): the count of all changes tells whether this one did.
    m_changed = sqlite3_total_changes64(myDB) == before ? 0 : sqlite3_changes64(myDB);
}

int imDB_SQLITE::BusyWait(void* engine, int tries)
{
    auto* self = static_cast<imDB_SQLITE*>(engine);
    // Nothing may leave the library's call by an exception: one ends the wait.
    try {
        if (tries == 0 || !self->m_busyWait)
            self->m_busyWait = std::make_unique<LockWait>();
        // Most writes of another connection end within milliseconds: the first tries come soon.
        QThread::msleep(std::min(1 << std::min(tries, 6), LockWait::kPauseMs));
        self->m_inBusyWait = true;
        const bool goOn = self->m_busyWait->GoOn();
        self->m_inBusyWait = false;
        return goOn ? 1 : 0;
    } catch (...) {
        self->m_inBusyWait = false;
        return 0;
    }
}

sqlite3_stmt* imDB_SQLITE::Prepare(const QString& sql, const QVariantList& values, Cached*& entry,
                                   SQLText::WithoutFolds& text)
{
    entry = nullptr;
    if (!Settled())
        return nullptr;
    ClearError();
    if (!myDB || m_inBusyWait) {
        SetError(SQLITE_MISUSE, myDB ? WaitingWords() : QStringLiteral("No database is open."));
        return nullptr;
    }
    if (AnsweredEndedUnder(sql))
        return nullptr;
    Cached* cached = Find(sql);
    const bool ready = cached && !cached->busy && cached->text.Holds(values);
    // A text already prepared was looked at then: only the values are now, each text as
    // it is narrowed for binding rather than read once more beforehand. A value left out
    // with its fold equals one that is bound (Holds), so the bound ones tell for it too.
    if (!ready) {
        if (const QString refusal = SQLText::NulRefusal(sql, values); !refusal.isEmpty()) {
            SetError(SQLITE_MISMATCH, refusal);
            return nullptr;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    if (ready) {
        cached->busy = true;
        stmt = cached->stmt;
        entry = cached;
    } else {
        // The id folds that NOCASE already makes are left out, unless the values they
        // compare differ; then the statement runs as written.
        text = SQLText::ImpliedFoldsLeftOut(sql);
        if (!text.Holds(values)) {
            text = SQLText::WithoutFolds();
            text.sql = sql;
        }
        const QByteArray utf8 = text.sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(myDB, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail) != SQLITE_OK) {
            SetEngineError();
            return nullptr;
        }
        if (tail && !SQLText::IsBlank(QString::fromUtf8(tail))) {
            sqlite3_finalize(stmt);
            SetError(SQLITE_MISUSE, QStringLiteral("Only one statement may be run at a time."));
            return nullptr;
        }
        if (!stmt) {
            if (!values.isEmpty())
                SetError(SQLITE_RANGE, QStringLiteral("Values were given for an empty statement."));
            return nullptr;
        }
    }
    const SQLText::WithoutFolds& prepared = entry ? entry->text : text;
    const int markers = sqlite3_bind_parameter_count(stmt);
    const qsizetype bound = prepared.changed ? prepared.values.size() : values.size();
    if (markers != bound || (prepared.changed && prepared.markers != values.size())) {
        // Read before the cached entry, which `prepared` may be, is discarded.
        const qsizetype written = prepared.changed ? prepared.markers : markers;
        Discard(stmt, entry);
        SetError(SQLITE_RANGE, QStringLiteral("The statement has %1 markers but %2 values were given.")
                                   .arg(written).arg(values.size()));
        return nullptr;
    }
    std::vector<std::string>& buffers = Buffers(bound);
    for (int i = 0; i < bound; ++i) {
        const QVariant& value = values.at(prepared.changed ? prepared.values.at(i) : i);
        // One look at the type's number: the record classes' own value types are bound at
        // once, as Normalise would give them.
        const int type = value.typeId();
        int rc = SQLITE_OK;
        if (type == QMetaType::QString) {
            bool nul = false;
            rc = BindText(stmt, i + 1, *static_cast<const QString*>(value.constData()), buffers[size_t(i)],
                          ready ? &nul : nullptr);
            if (nul) {
                // Nothing has run: the statement stays kept, to be bound whole at its next use.
                entry->busy = false;
                entry = nullptr;
                SetError(SQLITE_MISMATCH, SQLText::NulRefusal(QString(), values));
                return nullptr;
            }
        } else if (type == QMetaType::LongLong) {   // qint64
            rc = sqlite3_bind_int64(stmt, i + 1, *static_cast<const qint64*>(value.constData()));
        } else if (type == CurrencyType()) {
            rc = sqlite3_bind_double(stmt, i + 1, static_cast<const Currency*>(value.constData())->ToDouble());
        } else if (char date[10]; type == QMetaType::QDate
                                  && DateBytes(*static_cast<const QDate*>(value.constData()), date)) {
            std::string& bytes = buffers[size_t(i)];
            bytes.assign(date, 10);
            rc = sqlite3_bind_text(stmt, i + 1, bytes.data(), 10, SQLITE_STATIC);
        } else {
            rc = Bind(stmt, i + 1, SQLText::Normalise(value), buffers[size_t(i)]);
        }
        if (rc != SQLITE_OK) {
            SetEngineError();
            Discard(stmt, entry);
            return nullptr;
        }
    }
    return stmt;
}

int imDB_SQLITE::Bind(sqlite3_stmt* stmt, int position, const SQLText::Value& v, std::string& buffer)
{
    switch (v.kind) {
    case SQLText::Kind::Null:
        return sqlite3_bind_null(stmt, position);
    case SQLText::Kind::Integer:
        return sqlite3_bind_int64(stmt, position, v.integer);
    case SQLText::Kind::Double:
    case SQLText::Kind::Amount:
        return sqlite3_bind_double(stmt, position, v.number);
    case SQLText::Kind::Text:
        return BindText(stmt, position, v.text, buffer);
    case SQLText::Kind::Blob:
        return sqlite3_bind_blob(stmt, position, v.blob.constData(), static_cast<int>(v.blob.size()), SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
}

std::vector<std::string>& imDB_SQLITE::Buffers(qsizetype markers)
{
    if (m_bound.size() <= size_t(m_running))
        m_bound.resize(size_t(m_running) + 1);
    std::vector<std::string>& buffers = m_bound[size_t(m_running)];
    if (buffers.size() < size_t(markers))
        buffers.resize(size_t(markers));
    return buffers;
}

int imDB_SQLITE::BindText(sqlite3_stmt* stmt, int position, const QString& text, std::string& bytes, bool* nul)
{
    // Most values are plain ASCII: narrowed into the buffer kept for this marker of this
    // statement, which the engine then reads in place until the statement is bound anew.
    // The loop never stops early and does only loads, ors and stores on two buffers that do
    // not overlap, so that the compiler narrows many characters at once (a minimum, or a
    // store that might change the text, keeps it to one at a time); what it saw on the way
    // tells whether any was beyond ASCII, or a NUL.
    const qsizetype n = text.size();
    bytes.resize(size_t(n));
    const char16_t* __restrict in = reinterpret_cast<const char16_t*>(text.constData());
    char* __restrict out = bytes.data();
    char16_t any = 0;
    char16_t nuls = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        any |= c;
        nuls |= char16_t(c == 0);
        out[i] = static_cast<char>(c);
    }
    if (nul && nuls != 0) {
        *nul = true;
        return SQLITE_OK;
    }
    if (any >= 0x80) {
        const QByteArray utf8 = text.toUtf8();
        bytes.assign(utf8.constData(), size_t(utf8.size()));
    }
    return sqlite3_bind_text(stmt, position, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

void imDB_SQLITE::Discard(sqlite3_stmt* stmt, Cached*& entry)
{
    if (entry) {
        m_cache.erase(std::find_if(m_cache.begin(), m_cache.end(),
                                   [entry](const std::unique_ptr<Cached>& cached) { return cached.get() == entry; }));
    }
    entry = nullptr;
    sqlite3_finalize(stmt);
}

void imDB_SQLITE::SQLExecute(const QString& sql, const QVariantList& values)
{
    m_changed = -1;
    Cached* entry = nullptr;
    SQLText::WithoutFolds text;
    sqlite3_stmt* stmt = Prepare(sql, values, entry, text);
    if (!stmt)
        return;
    const Running running(m_running);
    const bool wasOpen = !sqlite3_get_autocommit(myDB);
    const sqlite3_int64 before = sqlite3_total_changes64(myDB);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    EndBusyWait();
    if (rc != SQLITE_DONE)
        SetStepError(sql, wasOpen);
    else
        NoteChanges(before);
    Release(sql, stmt, entry, std::move(text));
}

RecordSetPtr imDB_SQLITE::SQLSelect(const QString& sql, const QVariantList& values)
{
    Cached* entry = nullptr;
    SQLText::WithoutFolds text;
    sqlite3_stmt* stmt = Prepare(sql, values, entry, text);
    if (!stmt)
        return Error() ? nullptr : std::make_shared<RecordSet>();
    const Running running(m_running);
    const bool wasOpen = !sqlite3_get_autocommit(myDB);
    // The columns are read after the first step, which prepares the text again when
    // the schema has changed since it was kept.
    int rc = sqlite3_step(stmt);
    EndBusyWait();
    const int columns = sqlite3_column_count(stmt);
    QStringList names = ColumnNames(stmt, entry);
    QVector<QVector<QVariant>> rows;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        QVector<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row.append(QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                             sqlite3_column_bytes(stmt, c)));
                break;
            case SQLITE_BLOB:
                row.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                      sqlite3_column_bytes(stmt, c)));
                break;
            default:
                row.append(QVariant());
                break;
            }
        }
        rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        SetStepError(sql, wasOpen);
        Release(sql, stmt, entry, std::move(text));
        return nullptr;
    }
    Release(sql, stmt, entry, std::move(text));
    return std::make_shared<RecordSet>(std::move(names), std::move(rows));
}

bool imDB_SQLITE::SQLEach(const QString& sql, const QVariantList& values, const RowTaker& take)
{
    Cached* entry = nullptr;
    SQLText::WithoutFolds text;
    sqlite3_stmt* stmt = Prepare(sql, values, entry, text);
    if (!stmt)
        return !Error();
    const Running running(m_running);
    const bool wasOpen = !sqlite3_get_autocommit(myDB);
    int rc = sqlite3_step(stmt);
    EndBusyWait();
    const QStringList names = ColumnNames(stmt, entry);
    const SteppedRow row(stmt, names);
    const quint64 opened = m_opened;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        const bool more = take(row);
        if (m_opened != opened) {
            // The reader let the user close the database meanwhile: the statement went with it.
            SetError(SQLITE_MISUSE, QStringLiteral("The database was closed during a read."));
            return false;
        }
        if (!more) {
            rc = SQLITE_DONE;
            break;
        }
    }
    if (rc != SQLITE_DONE) {
        SetStepError(sql, wasOpen);
        Release(sql, stmt, entry, std::move(text));
        return false;
    }
    Release(sql, stmt, entry, std::move(text));
    return true;
}

bool imDB_SQLITE::IsConnected() const
{
    if (myDB == nullptr)
        return false;
    // While a transaction is open the file is held open and locked since its start,
    // so the file test (a system call) is made between transactions only.
    return !sqlite3_get_autocommit(myDB) || QFileInfo::exists(dbFile);
}

imDBInterface::TransactionState imDB_SQLITE::InTransaction() const
{
    return IsEndedUnder() || (myDB && !sqlite3_get_autocommit(myDB)) ? TransactionState::Open : TransactionState::None;
}

bool imDB_SQLITE::ParkedLinesWrittenElsewhere(QByteArray& mark)
{
    // The library counts the commits that other connections made to the file since this one
    // opened it, whatever they wrote; this connection's own never move it. A commit of anything
    // counts: the answer is then "may have". The count is read as a read of the file begins,
    // so it tells every commit made before this statement.
    const QByteArray was = mark;
    mark.clear();
    qint64 version = -1;
    if (!myDB
        || !SQLEach(QStringLiteral("PRAGMA data_version"), {}, [&version](const RowValues& row) {
               version = row.Integer(0);
               return false;
           })
        || version < 0)
        return true;
    // The opening is part of the mark: another one, of this connection or another, counts from
    // another start.
    mark = QByteArray::number(m_opened) + ' ' + QByteArray::number(version);
    return was.isEmpty() || was != mark;
}

QString imDB_SQLITE::GetTypeName() const
{
    return QStringLiteral("S");
}

void imDB_SQLITE::SetEngineError()
{
    const int code = sqlite3_extended_errcode(myDB);
    const QString message = QString::fromUtf8(sqlite3_errmsg(myDB));
    // The wait for another connection's hold on the file ended before the hold did.
    if ((code & 0xff) == SQLITE_BUSY)
        SetError(kLockNotTaken, GaveUpWords() + QStringLiteral(" (") + message + u')');
    else
        SetError(code, message);
}

const QString& imDB_SQLITE::GaveUpWords()
{
    static const QString words =
        QStringLiteral("Another user's work on the book held it, and the wait for that work to end was given up");
    return words;
}

const QString& imDB_SQLITE::WaitingWords()
{
    static const QString words = QStringLiteral("The book is waiting for another user's work to end; nothing else "
                                                "is read or written meanwhile.");
    return words;
}

void imDB_SQLITE::SetStepError(const QString& sql, bool wasOpen)
{
    // Marked before the words are read, which may be refused room in their turn.
    if (wasOpen && sqlite3_get_autocommit(myDB))
        EndedUnder(sql);
    SetEngineError();
}
