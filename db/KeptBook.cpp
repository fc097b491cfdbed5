#include "db/KeptBook.h"

#include "core/Common.h"
#include "db/WidestReader.h"
#include "db/imDBInterface.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <atomic>

namespace {

// Numbers each version anew: one number is never two, whichever book it is of.
std::atomic<quint64> g_versions{0};

// Added movements beyond this many are read a piece at a time: the engine then hands over the
// first while it reads the next, and never holds them all at once.
constexpr qint64 kManyAdded = 50000;

} // namespace

KeptBook::KeptBook(imDBInterface& engine) : m_engine(engine), m_balances(engine, m_accounts), m_ledgers(engine, m_accounts)
{
}

KeptBook::~KeptBook() = default;

void KeptBook::Update(int asked, const Progress& progress)
{
    if (m_updating)
        return;
    m_updating = true;
    const auto done = qScopeGuard([this] { m_updating = false; });
    WidestReader reader(m_engine);
    QList<WidestReader::Account> chart;
    const std::optional<WidestReader::Signature> now = reader.ReadSignature(chart);
    // A connection made again (the read above may have made it) may find a book that others
    // changed meanwhile in any way: what was kept is read anew. One made again during this
    // Update leaves nothing kept for the next.
    const quint64 connection = m_engine.ConnectionNumber();
    const auto sameConnection = qScopeGuard([this, connection] {
        if (m_engine.ConnectionNumber() != connection) {
            m_balances.Forget();
            m_ledgers.Forget();
        }
    });
    const bool reconnected = connection != m_connection;
    if (reconnected) {
        m_balances.Forget();
        m_ledgers.Forget();
        m_connection = connection;
    }
    const QDate yearStart = Common::YearStart;
    if (reconnected || !now || now != m_seen || chart != m_ledgers.m_chart || yearStart != m_yearStart)
        m_version = ++g_versions;
    m_seen = now;
    m_yearStart = yearStart;
    // The chart is read whole each time: its types and opening balances change no movement.
    m_balances.TakeChart(chart);
    m_ledgers.m_chart = chart;
    if (!now) {
        m_balances.Forget();
        m_ledgers.Forget();
        return;
    }
    if (reader.FoldDue())
        FoldLater();

    enum class Read { Nothing, Added, Whole };
    Read balances = !m_balances.Adds(*now, yearStart) ? Read::Whole
                    : m_balances.Signature() == *now  ? Read::Nothing
                                                      : Read::Added;
    Read ledgers = !(m_ledgers.Whole() && now->Adds(m_ledgers.Signature())) ? Read::Whole
                   : m_ledgers.Signature() == *now                          ? Read::Nothing
                                                                            : Read::Added;
    // Added since: postings of ours or of another program. Their number tells whether the keys
    // above the last read hold them all; one whose key was given before another's but
    // committed after it (on a server) lies below, and the book is read whole.
    const auto readAdded = [&](bool toBalances, bool toLedgers, const WidestReader::Signature& from) {
        const std::optional<qint64> added =
            reader.ReadAdded(from.lastMovement, now->lastMovement, yearStart, now->movements - from.movements > kManyAdded,
                             [&](const WidestReader::Movement& m) {
                const qsizetype account = m_accounts.Of(m.account);
                if (toBalances)
                    m_balances.Take(m, account);
                if (toLedgers)
                    m_ledgers.Take(m, account);
            });
        const bool all = added && from.movements + *added == now->movements;
        if (all && toBalances)
            m_balances.Took(*now);
        if (all && toLedgers)
            m_ledgers.Took(*now);
        return all ? Read::Nothing : Read::Whole;
    };
    if (balances == Read::Added && ledgers == Read::Added && m_balances.Signature() == m_ledgers.Signature())
        balances = ledgers = readAdded(true, true, m_balances.Signature());
    if (balances == Read::Added)
        balances = readAdded(true, false, m_balances.Signature());
    if (ledgers == Read::Added)
        ledgers = readAdded(false, true, m_ledgers.Signature());

    // Read whole where asked; one not asked keeps nothing it could not bring forward.
    if (balances == Read::Whole && (asked & ForBalances))
        m_balances.ReadWhole(*now, yearStart);
    else if (balances == Read::Whole && m_balances.Whole())
        m_balances.Forget();
    if (ledgers == Read::Whole && (asked & ForLedgers))
        m_ledgers.ReadWhole(*now, progress);
    else if (ledgers == Read::Whole && m_ledgers.Whole())
        m_ledgers.Forget();
}

void KeptBook::FoldLater()
{
    if (m_fold)
        return;   // one is on its way
    if (!QCoreApplication::instance()) {
        WidestReader(m_engine).Fold();
        return;
    }
    m_fold = std::make_unique<QObject>();
    QMetaObject::invokeMethod(
        m_fold.get(),
        [this] {
            m_fold.release()->deleteLater();
            WidestReader(m_engine).Fold();
        },
        Qt::QueuedConnection);
}
