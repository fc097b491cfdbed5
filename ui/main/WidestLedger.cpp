#include "ui/main/WidestLedger.h"

#include "controls/ColumnFitting.h"
#include "controls/TellingCodes.h"
#include "controls/WorkProgress.h"
#include "controls/list/TextBound.h"
#include "controls/list/TypedListGrid.h"
#include "controls/list/TypedListGridFiller.h"
#include "core/kvExtendsDate.h"
#include "db/DBModule.h"
#include "db/KeptBook.h"
#include "db/imDB.h"

#include <QFontMetrics>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace {

// The rows of the balance brought forward and carried on, which a month shows whatever its
// account: their texts stand in the payee's column.
const QStringList kBalanceRows = {QStringLiteral("Opening Balance"), QStringLiteral("Closing Balance")};

// The rows an account's figures take: each extent's lowest, its highest and one beyond the range.
constexpr qsizetype kFigureRows = 3;

// Widens `into` by each end of `from` and each side beyond the range.
void Widen(KeptLedgers::Extent& into, const KeptLedgers::Extent& from)
{
    for (qsizetype end = 0; end < 2; ++end)
        if (const std::optional<Currency> value = from.End(end))
            into.Take(SignedAmount(*value));
    into.beyondBelow = into.beyondBelow || from.beyondBelow;
    into.beyondAbove = into.beyondAbove || from.beyondAbove;
}

// A text of the book as a list shows it: its controls and invisible characters escaped.
QString AsShown(const QString& text)
{
    QString scratch;
    SpecialListbox::AsShown(text, scratch);
    return scratch.isEmpty() ? text : scratch;
}

// Codes as a list shows them (AsShown), side by side in one text, each read where it stands: a
// ledger's hundreds of thousands of references take no text each of their own.
class ShownCodes
{
public:
    void Reserve(qsizetype codes, qsizetype chars)
    {
        m_ends.reserve(codes);
        m_text.reserve(chars);
    }
    void Add(QStringView code)
    {
        const qsizetype from = m_text.size();
        m_text.append(code);
        Shown(from);
    }
    // A code of the book as written, in UTF-8.
    void Add(QByteArrayView utf8)
    {
        const qsizetype from = m_text.size();
        // Most are ASCII, whose bytes are their characters.
        if (std::all_of(utf8.cbegin(), utf8.cend(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
            m_text.append(QLatin1StringView(utf8.data(), utf8.size()));
        else
            m_text.append(QString::fromUtf8(utf8));
        Shown(from);
    }
    qsizetype size() const { return m_ends.size(); }
    QStringView operator[](qsizetype at) const
    {
        const qsizetype from = at > 0 ? m_ends[at - 1] : 0;
        return QStringView(m_text).sliced(from, m_ends[at] - from);
    }
    // Each code, in the order added: take(code).
    template <typename Take>
    void Each(Take&& take) const
    {
        qsizetype from = 0;
        for (const qsizetype end : m_ends) {
            take(QStringView(m_text).sliced(from, end - from));
            from = end;
        }
    }

private:
    // The code that stands from `from` to the end, escaped where a list escapes it.
    void Shown(qsizetype from)
    {
        QString scratch;
        SpecialListbox::AsShown(QStringView(m_text).sliced(from), scratch);
        if (!scratch.isEmpty()) {
            m_text.truncate(from);
            m_text.append(scratch);
        }
        m_ends.append(m_text.size());
    }

    QString m_text;
    QList<qsizetype> m_ends;   // where each code ends in the text
};

// The payees that read widest in a list's font: the widest at the readable least of a name (its
// first characters, as the column fitting measures them) and the widest whole.
struct WidestNames
{
    static constexpr int kReadableChars = 12;   // as the column fitting reads names

    QString readable;
    int readableWidth = -1;
    QString whole;
    int wholeWidth = -1;
    qsizetype seen = 0;   // of the texts kept

    void Take(const QString& text, TextBound& bound, int ellipsis)
    {
        if (text.isEmpty())
            return;
        const int wholeNeed = bound.Width(text) + SpecialListbox::kColumnPadding;
        if (wholeNeed > wholeWidth) {
            wholeWidth = wholeNeed;
            whole = text;
        }
        int need = wholeNeed;
        if (text.size() > kReadableChars) {
            // Shaped with its ellipsis, as the column fitting measures it: only where the sum of
            // the advances (never below the shaped width) could be wider than the widest so far.
            const QStringView beginning = QStringView(text).left(kReadableChars);
            if (bound.Width(beginning) + ellipsis + 1 + SpecialListbox::kColumnPadding + 2 <= readableWidth)
                return;
            need = bound.Exact(beginning.toString() + QChar(0x2026)) + SpecialListbox::kColumnPadding + 2;
        }
        if (need > readableWidth) {
            readableWidth = need;
            readable = text;
        }
    }
};

// Some codes as a column shows them, taken as they are added: from all of them at first and
// whenever one added shows alike another, else only those added.
struct CodeSet
{
    TellingCodes codes;
    qsizetype taken = 0;   // of the texts kept
    bool counted = false;  // from all of its codes, once

    // The codes added since, in the order they are to be taken; `all` hands every code over when
    // the set is to be counted from all of them.
    void Take(const ShownCodes& added, const TellingCodes::EachCode& all, const TellingCodes::Measure& measure)
    {
        if (counted) {
            qsizetype i = 0;
            while (i < added.size() && codes.Add(added[i], measure))
                ++i;
            if (i == added.size())
                return;
        }
        counted = true;
        codes.Recount(all, measure);
    }

    // The texts kept, from the one it stopped at.
    void Take(const KeptLedgers::TextList& texts, const TellingCodes::Measure& measure)
    {
        if (taken == texts.size())
            return;
        const qsizetype from = std::exchange(taken, texts.size());
        ShownCodes added;
        for (qsizetype i = from; i < texts.size(); ++i)
            added.Add(QStringView(texts[i]));
        // Counted from all: each read once, and not again where those added are all.
        std::optional<ShownCodes> every;
        Take(
            added,
            [&](const std::function<void(QStringView)>& take) {
                if (!every && from > 0) {
                    every.emplace();
                    for (qsizetype i = 0; i < texts.size(); ++i)
                        every->Add(QStringView(texts[i]));
                }
                (from > 0 ? *every : added).Each(take);
            },
            measure);
    }
};

// An account's references from the byte `from` on, as a list shows them, by month.
QMap<int, ShownCodes> ReferencesByMonth(const KeptLedgers::References& references, qsizetype from,
                                        const std::function<bool(int month)>& wanted = {})
{
    QMap<int, ShownCodes> months;
    // Most of an account's movements follow one another in a month: it is looked up once for them.
    int last = -1;
    ShownCodes* codes = nullptr;
    references.Each(from, [&](int month, QByteArrayView reference) {
        if (!codes || month != last) {
            last = month;
            codes = !wanted || wanted(month) ? &months[month] : nullptr;
        }
        if (codes)
            codes->Add(reference);
    });
    return months;
}

// An account's references from the byte `from` on, as a list shows them, in the months' order
// (those of one month in the order kept), in one list. A book is mostly posted in the order of
// its dates: then they are kept in that order already, and are only shown, one after another.
ShownCodes ReferencesInMonthsOrder(const KeptLedgers::References& references, qsizetype from)
{
    qsizetype count = 0;
    qsizetype bytes = 0;
    int last = std::numeric_limits<int>::min();
    bool ordered = true;
    references.Each(from, [&](int month, QByteArrayView reference) {
        ordered = ordered && last <= month;
        last = month;
        ++count;
        bytes += reference.size();
    });
    ShownCodes shown;
    shown.Reserve(count, bytes);   // as many characters at most as UTF-8 bytes, where none is escaped
    if (ordered) {
        references.Each(from, [&shown](int, QByteArrayView reference) { shown.Add(reference); });
        return shown;
    }
    std::vector<std::pair<int, QByteArrayView>> dated;
    dated.reserve(size_t(count));
    references.Each(from, [&dated](int month, QByteArrayView reference) { dated.emplace_back(month, reference); });
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [month, reference] : dated)
        shown.Add(reference);
    return shown;
}

// What the fills measured of one account's references and of its id, as far as its movements
// were taken for either list.
struct AccountMeasures
{
    qint64 monthsTaken = -1;
    qsizetype monthsFrom = 0;     // of its references' bytes, those taken for the months' list
    QMap<int, CodeSet> months;    // for the months' list, by month
    // Its months whose references take the most room told apart (one alone tells nothing apart)
    // and whole; -1 where none.
    int tellingMonth = -1;
    int wholeMonth = -1;
    qint64 rangesTaken = -1;
    qsizetype rangesFrom = 0;     // likewise for the ranges' list
    CodeSet all;                  // for the ranges' list: every month's
    CodeSet ids;                  // its id as its movements write it
};

} // namespace

// What the fills measured, in one font, of one keeping of the book.
struct WidestLedger::Measured
{
    QString font;
    quint64 epoch = 0;
    WidestNames payees;
    CodeSet types;
    CodeSet originators;
    QHash<QString, AccountMeasures> accounts;   // by the id as the look-ups compare it
    // The room of each shape of figures (Figures::Shape and its way), in either list.
    QHash<QString, int> monthShapes;
    QHash<QString, int> rangeShapes;
};

QString WidestLedger::Figures::Shape() const
{
    QString shape;
    for (const Extent* extent : {&amounts, &balances}) {
        for (qsizetype end = 0; end < kFigureRows; ++end) {
            const std::optional<Currency> value = extent->End(end);
            if (!value) {
                shape += u'.';
                continue;
            }
            // Beyond the range it shows the same words whatever it stood for, in the column of its side.
            if (!value->InRange()) {
                shape += u'!';
                if (extent->beyondBelow)
                    shape += u'-';
                if (extent->beyondAbove)
                    shape += u'+';
                continue;
            }
            shape += value->IsNegative() ? u'-' : u'+';
            qint64 units = (value->IsNegative() ? -*value : *value).Raw() / Currency::Scale;
            int digits = 1;
            while (units >= 10) {
                units /= 10;
                ++digits;
            }
            shape += QString::number(digits);
        }
    }
    return shape;
}

void WidestLedger::BringUp(QWidget* shownOver)
{
    if (!imDB::db)
        return;
    // Only a read of every movement of a big book runs long enough to show.
    WorkProgress progress(shownOver, QStringLiteral("Reading the book's movements"));
    imDB::db->Kept().Update(KeptBook::ForLedgers, [&progress](qint64 done, qint64 total) {
        progress.SetTotal(total);
        progress.Tick(done);
    });
}

WidestLedger WidestLedger::Read(const QStringList& accountTypes, QWidget* shownOver)
{
    if (!accountTypes.isEmpty())
        BringUp(shownOver);
    return Kept(accountTypes);
}

bool WidestLedger::Reread(const QStringList& accountTypes, QWidget* shownOver)
{
    if (!accountTypes.isEmpty())
        BringUp(shownOver);
    return Retake(accountTypes);
}

bool WidestLedger::Retake(const QStringList& accountTypes)
{
    WidestLedger read = Kept(accountTypes);
    if (m_thisYear != 0 && read == *this)
        return false;
    // What was measured serves the next fill, for what was added since.
    read.m_measures = std::move(m_measures);
    *this = std::move(read);
    return true;
}

WidestLedger WidestLedger::Kept(const QStringList& accountTypes)
{
    WidestLedger widest;
    widest.m_thisYear = kvExtendsDate::Today().year();
    if (imDB::db && !accountTypes.isEmpty())
        widest.Take(imDB::db->Kept().Ledgers(), accountTypes);
    return widest;
}

bool WidestLedger::operator==(const WidestLedger& other) const
{
    if (m_figures != other.m_figures || m_typeBalances != other.m_typeBalances || m_typeOf != other.m_typeOf
        || m_years != other.m_years || m_thisYear != other.m_thisYear
        || m_ledgers.size() != other.m_ledgers.size() || m_types.Digest() != other.m_types.Digest()
        || m_originators.Digest() != other.m_originators.Digest() || m_payees.Digest() != other.m_payees.Digest())
        return false;
    for (qsizetype i = 0; i < m_ledgers.size(); ++i) {
        const KeptLedgers::Ledger& ours = m_ledgers[i];
        const KeptLedgers::Ledger& theirs = other.m_ledgers[i];
        if (ours.caseless != theirs.caseless || ours.movements != theirs.movements || ours.digest != theirs.digest
            || ours.ids.Digest() != theirs.ids.Digest()
            || !ours.months.Alike(theirs.months, std::equal_to<Extent>()))
            return false;
    }
    return true;
}

void WidestLedger::Take(const KeptLedgers& kept, const QStringList& accountTypes)
{
    m_types = kept.Types();
    m_originators = kept.Originators();
    m_payees = kept.Payees();
    m_epoch = kept.Epoch();
    // Three letters are compared: the last given stands in for those not given.
    QStringList letters;
    for (int i = 0; i < 3; ++i)
        letters << accountTypes.value(i, accountTypes.last()).toUpper();
    QHash<QString, Currency> openings;   // by the id as the look-ups compare it; the last of an id stands
    QStringList chart;                   // those ids in the chart's order
    for (const WidestReader::Account& account : kept.Chart()) {
        if (account.type.isNull() || !letters.contains(account.type))
            continue;
        const QString caseless = DBModule::CaselessID(account.id);
        if (!openings.contains(caseless))
            chart << caseless;
        openings.insert(caseless, account.opening);
        m_typeOf.insert(caseless, account.type);
    }
    int firstYear = 0;
    int lastYear = 0;
    for (const QString& caseless : std::as_const(chart)) {
        const Currency opening = openings.value(caseless);
        Figures account;
        const KeptLedgers::Ledger* ledger = kept.LedgerOf(caseless);
        if (!ledger) {
            // An account without movements shows its opening balance alone.
            account.balances.Take(opening);
        } else {
            account.amounts = ledger->amounts;
            const Extent reached = ledger->Reached();
            for (qsizetype end = 0; end < kFigureRows; ++end)
                if (const std::optional<Currency> balance = reached.End(end))
                    account.balances.Take(opening + *balance);
            m_ledgers << *ledger;
            if (ledger->firstYear) {
                firstYear = firstYear ? std::min(firstYear, ledger->firstYear) : ledger->firstYear;
                lastYear = std::max(lastYear, ledger->lastYear);
            }
        }
        m_figures << account;
        Widen(m_typeBalances[m_typeOf.value(caseless)], account.balances);
    }
    for (const int year : {firstYear, lastYear})
        if (year && !m_years.contains(year))
            m_years << year;
}

QList<QDate> WidestLedger::Dates() const
{
    // The years' digits are alike wide in most fonts; the months' names are not.
    QList<int> years = m_years;
    if (!years.contains(m_thisYear))
        years << m_thisYear;
    QList<QDate> dates;
    for (const int year : std::as_const(years))
        for (int month = 1; month <= 12; ++month)
            dates << QDate(year, month, 28);
    return dates;
}

WidestLedger::Measured& WidestLedger::MeasuredFor(SpecialListbox* list, bool ranges)
{
    const QFont font = list->font();
    // Measured anew in another font, or once the book was read whole again.
    std::shared_ptr<Measured>& measures = m_measures.measured;
    if (!measures || measures->font != font.key() || measures->epoch != m_epoch) {
        measures = std::make_shared<Measured>();
        measures->font = font.key();
        measures->epoch = m_epoch;
    }
    Measured& measured = *measures;
    // Measured as the list's cells are: by the sums of their characters' advances it keeps.
    TextBound& bound = list->MeasuringBound(font);
    const TellingCodes::Measure measure{bound, QFontMetrics(font).horizontalAdvance(QChar(0x2026))};
    for (; measured.payees.seen < m_payees.size(); ++measured.payees.seen)
        measured.payees.Take(AsShown(m_payees[measured.payees.seen]), bound, measure.ellipsis);
    measured.types.Take(m_types, measure);
    if (ranges)
        measured.originators.Take(m_originators, measure);
    // An account whose movements were all taken is passed over: most are, after a posting. The
    // references added since are taken month by month, in the months' order.
    for (const KeptLedgers::Ledger& ledger : std::as_const(m_ledgers)) {
        AccountMeasures& account = measured.accounts[ledger.caseless];
        const KeptLedgers::References& references = ledger.references;
        if (ranges) {
            if (account.rangesTaken == ledger.movements)
                continue;
            const qsizetype from = std::exchange(account.rangesFrom, references.End());
            const ShownCodes added = ReferencesInMonthsOrder(references, from);
            // Counted from all: each read once from what is kept, and not again where those
            // added are all (as at the first fill).
            std::optional<ShownCodes> every;
            account.all.Take(
                added,
                [&](const std::function<void(QStringView)>& take) {
                    if (!every && from > 0)
                        every = ReferencesInMonthsOrder(references, 0);
                    (from > 0 ? *every : added).Each(take);
                },
                measure);
            account.ids.Take(ledger.ids.Kept(), measure);
            account.rangesTaken = ledger.movements;
            continue;
        }
        if (account.monthsTaken == ledger.movements)
            continue;
        const qsizetype from = std::exchange(account.monthsFrom, references.End());
        const QMap<int, ShownCodes> added = ReferencesByMonth(references, from);
        // The months to be counted from all their references: read once for all of them, and not
        // again where those added are all (as at the first fill).
        std::optional<QMap<int, ShownCodes>> every;
        for (auto month = added.cbegin(); month != added.cend(); ++month) {
            account.months[month.key()].Take(
                *month,
                [&](const std::function<void(QStringView)>& take) {
                    if (from == 0) {
                        month->Each(take);
                        return;
                    }
                    if (!every)
                        every = ReferencesByMonth(references, 0, [&added](int number) { return added.contains(number); });
                    if (const auto all = every->constFind(month.key()); all != every->cend())
                        all->Each(take);
                },
                measure);
        }
        account.tellingMonth = -1;
        account.wholeMonth = -1;
        for (auto it = account.months.cbegin(); it != account.months.cend(); ++it) {
            const TellingCodes& codes = it->codes;
            if (codes.Apart() && (account.tellingMonth < 0 || codes.Room() > account.months[account.tellingMonth].codes.Room()))
                account.tellingMonth = it.key();
            if (account.wholeMonth < 0 || codes.Whole() > account.months[account.wholeMonth].codes.Whole())
                account.wholeMonth = it.key();
        }
        account.monthsTaken = ledger.movements;
    }
    return measured;
}

namespace {

// The references a column is to hold so that it needs as much room as the widest of `sets`
// does: those of the set that takes the most room to tell them apart (one alone tells nothing
// apart), and the widest whole of any.
QStringList WidestReferences(const QList<const TellingCodes*>& sets)
{
    const TellingCodes* telling = nullptr;
    const TellingCodes* whole = nullptr;
    for (const TellingCodes* codes : sets) {
        if (codes->Apart() && (!telling || codes->Room() > telling->Room()))
            telling = codes;
        if (!whole || codes->Whole() > whole->Whole())
            whole = codes;
    }
    QStringList references = telling ? telling->Witnesses() : QStringList();
    if (whole && !whole->WidestWhole().isEmpty() && !references.contains(whole->WidestWhole()))
        references << whole->WidestWhole();
    return references;
}

// The payees that read widest, beside the rows every ledger shows in their column.
QStringList WidestPayees(const WidestNames& names, const QStringList& balanceRows)
{
    QStringList payees;
    for (const QString& payee : {names.readable, names.whole})
        if (!payee.isEmpty() && !payees.contains(payee))
            payees << payee;
    return payees + balanceRows;
}

} // namespace

qsizetype WidestLedger::Rows(const TextColumns& texts) const
{
    qsizetype rows = std::max(Dates().size(), kFigureRows);
    for (const auto& [column, values] : texts)
        rows = std::max(rows, values.size());
    return rows;
}

template <typename Row>
void WidestLedger::FillWidest(SpecialListbox* list, int dateColumn, const TextColumns& texts, int ways, Row row,
                              QHash<QString, int>& shapeWidths) const
{
    const QList<QDate> dates = Dates();
    const qsizetype rows = Rows(texts);
    // With `all`, the dates and texts too; else the figures alone.
    const auto write = [&](const Figures* figures, int way, bool all) {
        list->DeleteAllRows();
        {
            SpecialListbox::Filler fill(*list, list->ColType().join(QString()));   // the types it was given
            for (qsizetype r = 0; r < (all ? rows : kFigureRows); ++r) {
                fill.AddRow();
                if (all && r < dates.size())
                    fill.Date(dateColumn, dates[r]);
                for (const auto& [column, values] : texts)
                    if (all && r < values.size())
                        fill.Text(column, values[r]);
                if (figures)
                    row(fill, r, *figures, way);
            }
        }
        ColumnFitting::Refit(list);
        return ColumnFitting::ReadableWidth(list);
    };
    // The widest of one account, not each column's widest of any: no ledger shows those. Its
    // columns take their room whatever the texts beside them: each shape is measured alone, once.
    qsizetype widest = -1;
    int widestWidth = -1;
    for (qsizetype i = 0; i < m_figures.size() * ways; ++i) {
        const Figures& figures = m_figures[i / ways];
        const QString shape = figures.Shape() + QString::number(i % ways);
        auto found = shapeWidths.constFind(shape);
        if (found == shapeWidths.constEnd())
            found = shapeWidths.insert(shape, write(&figures, int(i % ways), false));
        if (*found > widestWidth) {
            widest = i;
            widestWidth = *found;
        }
    }
    write(widest < 0 ? nullptr : &m_figures[widest / ways], int(std::max<qsizetype>(widest, 0) % ways), true);
}

void WidestLedger::FillMonth(SpecialListbox* list)
{
    Measured& measured = MeasuredFor(list, false);
    QList<const TellingCodes*> months;
    for (const KeptLedgers::Ledger& ledger : std::as_const(m_ledgers)) {
        AccountMeasures& account = measured.accounts[ledger.caseless];
        for (const int month : {account.tellingMonth, account.wholeMonth})
            if (month >= 0)
                months << &account.months[month].codes;
    }
    const TextColumns texts = {{1, measured.types.codes.Witnesses()},
                               {2, WidestReferences(months)},
                               {3, WidestPayees(measured.payees, kBalanceRows)}};
    FillWidest(
        list, 0, texts, 1,
        [](SpecialListbox::Filler& fill, qsizetype r, const Figures& figures, int) {
            if (const std::optional<Currency> amount = figures.amounts.End(r))
                fill.Amount(4, *amount);
            if (const std::optional<Currency> balance = figures.balances.End(r))
                fill.Amount(5, *balance);
        },
        measured.monthShapes);
}

void WidestLedger::FillRange(SpecialListbox* list, const QString& accountID)
{
    Measured& measured = MeasuredFor(list, true);
    // An account whose movements write its id in more than one way shows them apart.
    QStringList ids;
    const TellingCodes* variants = nullptr;
    QList<const TellingCodes*> accounts;
    for (const KeptLedgers::Ledger& ledger : std::as_const(m_ledgers)) {
        const AccountMeasures& account = measured.accounts[ledger.caseless];
        const TellingCodes& written = account.ids.codes;
        if (written.Apart() && (!variants || written.Room() > variants->Room()))
            variants = &written;
        accounts << &account.all.codes;
    }
    if (variants)
        ids = variants->Witnesses();
    TextColumns texts = {{1, measured.originators.codes.Witnesses()},
                         {2, measured.types.codes.Witnesses()},
                         {4, WidestReferences(accounts)},
                         {5, WidestPayees(measured.payees, kBalanceRows.mid(0, 1))}};
    if (ids.isEmpty() && !accountID.isEmpty())
        ids = QStringList(Rows(texts), accountID);   // one account's: the same on every row
    texts.append({0, ids});
    // The balance brought forward shows as a debit where it is below zero (the first way) or as
    // a credit where it is above (the second), never both in one range.
    FillWidest(
        list, 3, texts, 2,
        [](SpecialListbox::Filler& fill, qsizetype r, const Figures& figures, int way) {
            // A movement below zero shows as a debit without its sign, one above as a credit: the
            // movements on the first row, the balance brought forward on the second. One beyond
            // the range shows its words in the column of its side, on the third: a movement's side
            // as it was stored, the balance brought forward's as the way stands it.
            const Extent& amounts = figures.amounts;
            const Extent& balances = figures.balances;
            const Extent& shown = r == 0 ? amounts : balances;
            if ((r == 0 || (r == 1 && way == 0)) && shown.any && shown.lowest.IsNegative())
                fill.Amount(6, -shown.lowest);
            if ((r == 0 || (r == 1 && way == 1)) && shown.any && Currency() < shown.highest)
                fill.Amount(7, shown.highest);
            if (r == 2 && (amounts.beyondBelow || (way == 0 && balances.Beyond())))
                fill.Amount(6, Currency::OutOfRange());
            if (r == 2 && (amounts.beyondAbove || (way == 1 && balances.Beyond())))
                fill.Amount(7, Currency::OutOfRange());
            if (const std::optional<Currency> balance = balances.End(r))
                fill.Amount(8, *balance);
        },
        measured.rangeShapes);
}

void WidestLedger::HoldRange(SpecialListbox* list, const QString& accountID, const QDate& from, const QDate& to) const
{
    // As a range shows them: a movement below zero as a debit without its sign, one above as a
    // credit, one beyond the range as its words in the column of its side as it was stored. The
    // balance brought forward shows in either as a row of the range's own, measured with them.
    QList<Currency> debits;
    QList<Currency> credits;
    QList<Currency> balances;
    const QString type = m_typeOf.value(DBModule::CaselessID(accountID));
    if (!type.isNull()) {
        Extent amounts;
        const int first = from.year() * 12 + from.month() - 1;
        const int last = to.year() * 12 + to.month() - 1;
        for (const KeptLedgers::Ledger& ledger : m_ledgers) {
            if (m_typeOf.value(ledger.caseless) != type)
                continue;
            ledger.months.EachWithin(first, last, [&amounts](int, const Extent& month) { Widen(amounts, month); });
        }
        if (amounts.any && amounts.lowest.IsNegative())
            debits << -amounts.lowest;
        if (amounts.any && Currency() < amounts.highest)
            credits << amounts.highest;
        if (amounts.beyondBelow)
            debits << Currency::OutOfRange();
        if (amounts.beyondAbove)
            credits << Currency::OutOfRange();
        for (qsizetype end = 0; end < kFigureRows; ++end)
            if (const std::optional<Currency> balance = m_typeBalances.value(type).End(end))
                balances << *balance;
    }
    list->SetFiguresRoom(6, debits);
    list->SetFiguresRoom(7, credits);
    list->SetFiguresRoom(8, balances);
}
