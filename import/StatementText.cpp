#include "import/StatementText.h"

#include "core/LargeLists.h"
#include "core/MemoryRoom.h"
#include "core/PlainFile.h"
#include "core/RoomSetAside.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Code page 1252 from 0x80 to 0x9F; the five unassigned bytes keep their own value,
// as the system's converters do. From 0xA0 on the page equals Latin-1.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool AllAscii(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i) {
        if (p[i] & 0x80)
            return false;
    }
    return true;
}

// The file that ReadFile has read for the reader on this thread, while that reads it: the
// descriptor it was read from, its bytes (the file's from its first byte), and which of them
// have been let go of.
struct FileBytes
{
    int handle = -1;
    char* begin = nullptr;
    qsizetype size = 0;
    bool own = false;        // room of its own, whose pages can be let go of
    bool unread = false;     // bytes wanted again could not be read again
    std::vector<std::pair<qsizetype, qsizetype>> passed;   // whole pages let go of, [from, to)
    // Bytes told passed, up to `toldEnd`, and kept from `keptFrom` on, as they share a page
    // with bytes not yet passed.
    qsizetype toldEnd = -1;
    qsizetype keptFrom = 0;
};
thread_local FileBytes* t_file = nullptr;

bool InFile(QByteArrayView bytes)
{
    const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
    const auto begin = t_file ? reinterpret_cast<std::uintptr_t>(t_file->begin) : 0;
    return begin != 0 && at >= begin && at + std::uintptr_t(bytes.size()) <= begin + std::uintptr_t(t_file->size);
}

} // namespace

bool StatementText::TakeByteOrderMark(QByteArray& bytes)
{
    // Looked at through a view: the bytes of a long file are not copied.
    auto starts = [view = QByteArrayView(bytes)](std::initializer_list<unsigned char> mark) {
        if (view.size() < static_cast<qsizetype>(mark.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char c : mark) {
            if (static_cast<unsigned char>(view[i++]) != c)
                return false;
        }
        return true;
    };
    auto convert = [&bytes](QStringConverter::Encoding encoding, qsizetype markLength) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        const QString text = decoder(QByteArrayView(bytes).sliced(markLength));
        bytes = text.toUtf8();
    };
    if (starts({0xEF, 0xBB, 0xBF})) {
        // A file read by ReadFile loses its mark without being copied.
        if (InFile(bytes))
            bytes = QByteArray::fromRawData(bytes.constData() + 3, bytes.size() - 3);
        else
            bytes.remove(0, 3);
        return true;
    }
    // The UTF-32 marks first: the little-endian one begins like UTF-16's.
    if (starts({0xFF, 0xFE, 0x00, 0x00})) {
        convert(QStringConverter::Utf32LE, 4);
        return true;
    }
    if (starts({0x00, 0x00, 0xFE, 0xFF})) {
        convert(QStringConverter::Utf32BE, 4);
        return true;
    }
    if (starts({0xFF, 0xFE})) {
        convert(QStringConverter::Utf16LE, 2);
        return true;
    }
    if (starts({0xFE, 0xFF})) {
        convert(QStringConverter::Utf16BE, 2);
        return true;
    }
    return false;
}

bool StatementText::IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (!(word & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t minimum;
        char32_t value;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, minimum = 0x80, value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, minimum = 0x800, value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, minimum = 0x10000, value = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (p[i + k] & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString StatementText::Decode(QByteArrayView bytes, Codec codec)
{
    // A text is judged on its own bytes: one that is no UTF-8 is read in the code page, rather
    // than with a replacement character for each byte that does not decode.
    if (codec == Codec::Utf8 && IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    if (AllAscii(bytes))
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        out[i] = (c >= 0x80 && c < 0xA0) ? QChar(kHigh1252[c - 0x80]) : QChar(c);
    }
    return text;
}

QString StatementText::DecodeReferences(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'&') {
            out.append(text[i]);
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i + 1);
        if (semi < 0 || semi - i > 12) {
            out.append(text[i]);
            continue;
        }
        const QStringView name = QStringView(text).sliced(i + 1, semi - i - 1);
        std::optional<char32_t> ch;
        if (name == u"amp")
            ch = U'&';
        else if (name == u"lt")
            ch = U'<';
        else if (name == u"gt")
            ch = U'>';
        else if (name == u"quot")
            ch = U'"';
        else if (name == u"apos")
            ch = U'\'';
        else if (name.size() > 1 && name[0] == u'#') {
            bool ok = false;
            uint code = 0;
            if (name[1] == u'x' || name[1] == u'X')
                code = name.sliced(2).toUInt(&ok, 16);
            else
                code = name.sliced(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                ch = static_cast<char32_t>(code);
        }
        if (!ch) {
            out.append(text[i]);
            continue;
        }
        out.append(QString::fromUcs4(&*ch, 1));
        i = semi;
    }
    return out;
}

namespace {

inline char16_t At(QStringView text, qsizetype i)
{
    return text[i].unicode();
}
inline char16_t At(QByteArrayView text, qsizetype i)
{
    return static_cast<unsigned char>(text[i]);
}

template <typename View>
StatementText::AmountRead ReadAmountOf(View text, Currency& amount, StatementText::Kind kind)
{
    using AmountRead = StatementText::AmountRead;
    amount = Currency();
    text = text.trimmed();
    if (text.isEmpty())
        return AmountRead::Empty;
    qsizetype i = 0;
    bool negative = false;
    if (At(text, 0) == u'-' || At(text, 0) == u'+') {
        negative = At(text, 0) == u'-';
        ++i;
    }
    // Where the marks stand; anything but digits and the two marks is unreadable.
    qsizetype lastDot = -1;
    qsizetype lastComma = -1;
    int dots = 0;
    int commas = 0;
    int digits = 0;
    for (qsizetype k = i; k < text.size(); ++k) {
        const char16_t c = At(text, k);
        if (c == u'.') {
            lastDot = k;
            ++dots;
        } else if (c == u',') {
            lastComma = k;
            ++commas;
        } else if (c >= u'0' && c <= u'9') {
            ++digits;
        } else {
            return AmountRead::Unreadable;
        }
    }
    if (digits == 0)
        return AmountRead::Unreadable;
    qsizetype point = -1;        // the decimal mark, -1 for none
    char16_t group = 0;          // the group mark, 0 for none
    if (dots > 0 && commas > 0) {
        point = std::max(lastDot, lastComma);
        group = point == lastDot ? u',' : u'.';
        if ((point == lastDot ? dots : commas) != 1)
            return AmountRead::Unreadable;
    } else if (commas > 0 && kind == StatementText::Kind::QIF) {
        // One comma before one or two digits is the decimal mark; otherwise every comma
        // groups the digits, and the groups are checked below.
        const qsizetype after = text.size() - lastComma - 1;
        if (commas == 1 && (after == 1 || after == 2))
            point = lastComma;
        else
            group = u',';
    } else if (dots + commas > 1) {
        return AmountRead::Unreadable;
    } else if (dots + commas == 1) {
        point = dots ? lastDot : lastComma;
    }
    const qsizetype wholeEnd = point < 0 ? text.size() : point;
    if (group != 0) {
        // Groups of three: one to three digits first, then a mark before every three. No
        // grouped number starts with 0: "0,004" is no thousands but a decimal written wrongly.
        if (i < wholeEnd && At(text, i) == u'0')
            return AmountRead::Unreadable;
        qsizetype run = 0;
        bool first = true;
        for (qsizetype k = i; k < wholeEnd; ++k) {
            if (At(text, k) == group) {
                if (run < 1 || run > 3 || (!first && run != 3))
                    return AmountRead::Unreadable;
                first = false;
                run = 0;
            } else {
                ++run;
            }
        }
        if (run != 3)
            return AmountRead::Unreadable;
    }
    // The whole part: more significant digits than the largest amount has is too large,
    // so nothing below can overflow.
    constexpr int kMostWholeDigits = 13;
    qint64 whole = 0;
    int significant = 0;
    for (qsizetype k = i; k < wholeEnd; ++k) {
        if (At(text, k) == group)
            continue;
        const int d = At(text, k) - u'0';
        if (significant == 0 && d == 0)
            continue;
        if (++significant > kMostWholeDigits)
            return AmountRead::TooLarge;
        whole = whole * 10 + d;
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    for (qsizetype k = point + 1; point >= 0 && k < text.size(); ++k) {
        if (fractionDigits < 4)
            fraction = fraction * 10 + (At(text, k) - u'0');
        ++fractionDigits;
    }
    for (int d = fractionDigits; d < 4; ++d)
        fraction *= 10;
    // Lines are taken in whole cents. An amount written finer than the four places kept is
    // rounded to cents at once, from all its digits: rounding to four places first would
    // round twice (0.00499 would become 0.0050, then 0.01).
    if (fractionDigits > 4)
        fraction = (fraction / 100 + (fraction / 10 % 10 >= 5 ? 1 : 0)) * 100;
    const qint64 raw = whole * Currency::Scale + fraction;
    if (raw > Currency::LargestRaw)
        return AmountRead::TooLarge;
    amount = Currency::FromRaw(negative ? -raw : raw);
    return AmountRead::Ok;
}

} // namespace

StatementText::AmountRead StatementText::ReadAmount(QStringView text, Currency& amount, Kind kind)
{
    return ReadAmountOf(text, amount, kind);
}

StatementText::AmountRead StatementText::ReadAmount(QByteArrayView text, Currency& amount, Kind kind)
{
    return ReadAmountOf(text, amount, kind);
}

qint64 StatementText::LineOf(QByteArrayView text, qsizetype offset)
{
    // The line end just after the offset decides whether a CR before it ends a line.
    Again(text.first(std::clamp<qsizetype>(offset + 1, 0, text.size())));
    const QByteArrayView before = text.first(std::clamp<qsizetype>(offset, 0, text.size()));
    qint64 line = 1;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] == '\n' || (before[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

namespace {

const QString kChanged = QStringLiteral("the file changed while it was read");
const QString kUnreadable = QStringLiteral("the file cannot be read");

// The memory a whole import through the import page takes for each byte of a statement, beside
// the book's page cache: the file read, its lines held until they are written, the run, the
// payee rules and the lists filled after. Measured as the peak growth of the address space
// (which is at least the resident growth) of whole imports through the page into a fresh SQLite
// book, of statements of 100,000 to 800,000 lines: QIF records with a payee and a memo (44
// bytes a record) took at most 2.5 times the file beyond the cache, records each with a payee
// of its own (60 bytes) 2.5, records of a date and an amount alone (23 bytes) 3.9; OFX lines
// with identifiers (100 bytes) 1.7, and without (92 bytes, each keyed by a digest the reader
// keeps) 2.6. Kept with a margin; a statement of still shorter lines is judged again by its
// lines once read (ImportRun::RoomToWrite).
constexpr qint64 kQIFRoomPerByte = 5;
constexpr qint64 kOFXRoomPerByte = 4;

// A size as a bookkeeper reads it, the one form of every size told: "1.0 TB", "256.0 MB". A
// size is told only when it is too large, so it is rounded up at its last digit: a file a byte
// past a bound never reads as the bound ("256.1 MB", not "256.0 MB").
QString SizeInWords(qint64 bytes)
{
    // The unit the locale shows it in is 1024 to the power of its whole tens of bits; the bytes
    // are raised to the next tenth of that unit, which the locale then shows exactly.
    if (const int power = std::max(0, int(std::bit_width(quint64(std::max<qint64>(bytes, 0)))) - 1) / 10; power > 0) {
        const quint64 unit = quint64(1) << (10 * power);
        const quint64 tenths = (quint64(bytes) % unit * 10 + unit - 1) / unit;
        const quint64 raised = quint64(bytes) / unit * unit + (tenths * unit + 9) / 10;
        bytes = qint64(std::min<quint64>(raised, std::numeric_limits<qint64>::max()));
    }
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Whether the file is no longer the one that was there: of another size, or written since.
// Its change time is not asked: a name given to the file or taken from it changes that,
// and not one byte of the file.
bool Changed(const struct stat& before, const struct stat& after)
{
    return before.st_size != after.st_size || before.st_mtim.tv_sec != after.st_mtim.tv_sec
           || before.st_mtim.tv_nsec != after.st_mtim.tv_nsec;
}

// Reads `size` bytes of the file from `from` into `into`: false when fewer are there.
bool ReadAt(int handle, char* into, qsizetype from, qsizetype size, bool& failed)
{
    for (qsizetype got = 0; got < size;) {
        const ssize_t n = ::pread(handle, into + got, size_t(size - got), off_t(from + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed = n < 0;
            return false;
        }
        got += n;
    }
    return true;
}

} // namespace

std::optional<QString> StatementText::ReadFile(const QString& path, Kind kind, const std::function<void(QByteArray)>& read)
{
    // A named pipe or a device chosen in a file's place would keep the import waiting for ever:
    // the file is opened without waiting and judged by what was opened, so that a pipe put in
    // its place after the user chose it is named too, never read.
    QFile file;
    PlainFile::Kind opened = PlainFile::Kind::Absent;
    if (!PlainFile::Open(file, path, O_RDONLY, &opened)) {
        if (opened != PlainFile::Kind::Plain && opened != PlainFile::Kind::Absent)
            return QStringLiteral("the file cannot be opened: it is %1, not a file").arg(PlainFile::Described(opened));
        return QStringLiteral("the file cannot be opened");
    }
    // The bytes are copied into memory of the program's own: a file mapped in its place would
    // end the program the moment another one cut it short. Whether the file stayed as it was
    // is asked of the file opened when all is read.
    FileBytes bytes;
    bytes.handle = file.handle();
    struct stat began {};
    if (::fstat(bytes.handle, &began) != 0)
        return kUnreadable;
    if (const auto refused = SizeRefusal(qint64(began.st_size), kind))
        return refused;
    bytes.size = qsizetype(began.st_size);
    // Room refused at any step of the read ends the read, never the program: all it took is
    // handed back on the way out, and the file is told too large for the memory there is.
    try {
        // A long file takes room of its own, whose pages can be let go of behind the reader.
        struct Room
        {
            explicit Room(qsizetype size) : bytes(std::size_t(size)), data(size > 0 ? LargeLists::Take(bytes) : nullptr) {}
            ~Room() { LargeLists::HandBack(data, bytes); }
            std::size_t bytes;
            void* data;
        } room(bytes.size);
        bytes.begin = static_cast<char*>(room.data);
        bytes.own = room.bytes >= LargeLists::kRoomAtLeast;
        bool failed = false;
        if (!ReadAt(bytes.handle, bytes.begin, 0, bytes.size, failed))
            return failed ? kUnreadable : kChanged;
        struct Reading
        {
            FileBytes* before = t_file;
            ~Reading() { t_file = before; }
        } readingNow;
        t_file = &bytes;
        read(QByteArray::fromRawData(bytes.begin, bytes.size));
    } catch (const std::bad_alloc&) {
        RoomSetAside::LetGo();
        return NoRoom(qint64(began.st_size));
    }
    struct stat ended {};
    if (::fstat(bytes.handle, &ended) != 0)
        return kUnreadable;
    if (Changed(began, ended))
        return kChanged;
    if (bytes.unread)
        return kUnreadable;
    return std::nullopt;
}

std::optional<QString> StatementText::SizeRefusal(qint64 size, Kind kind)
{
    if (size > kLargest)
        return QStringLiteral("the file is %1, larger than a statement can be, so it is not a statement").arg(SizeInWords(size));
    if (RoomToImport(size, kind) > MemoryRoom::Left())
        return NoRoom(size);
    return std::nullopt;
}

qint64 StatementText::RoomToImport(qint64 size, Kind kind)
{
    return (kind == Kind::QIF ? kQIFRoomPerByte : kOFXRoomPerByte) * size + kBookCacheRoom;
}

QString StatementText::NoRoom(qint64 size)
{
    return QStringLiteral("the file is %1, more than the memory left to read it; close other programs and import it again")
        .arg(SizeInWords(size));
}

void StatementText::Passed(QByteArrayView bytes)
{
    if (!InFile(bytes) || !t_file->own)
        return;
    // Only whole large pages inside the bytes, as the room is made of them (LargeLists): a page
    // they share with bytes before or after them stays. A large page let go of in part is
    // split, and the reading of the bytes after it was measured the slower for it.
    constexpr auto page = qsizetype(LargeLists::kLargePage);
    qsizetype at = bytes.data() - t_file->begin;
    const qsizetype end = at + bytes.size();
    // Bytes kept at the last call for sharing a page with these go with them now.
    if (at == t_file->toldEnd)
        at = t_file->keptFrom;
    const qsizetype from = (at + page - 1) / page * page;
    const qsizetype to = end / page * page;
    t_file->toldEnd = end;
    t_file->keptFrom = to > from ? to : at;
    if (to <= from)
        return;
    if (::madvise(t_file->begin + from, size_t(to - from), MADV_DONTNEED) != 0)
        return;
    auto& passed = t_file->passed;
    if (!passed.empty() && passed.back().second == from)
        passed.back().second = to;
    else
        passed.emplace_back(from, to);
}

void StatementText::Again(QByteArrayView bytes)
{
    if (!InFile(bytes) || t_file->passed.empty())
        return;
    const qsizetype from = bytes.data() - t_file->begin;
    const qsizetype to = from + bytes.size();
    auto& passed = t_file->passed;
    for (auto range = passed.begin(); range != passed.end();) {
        if (range->second <= from || range->first >= to) {
            ++range;
            continue;
        }
        // A file cut short since reads fewer bytes: ReadFile then finds it changed.
        bool failed = false;
        ReadAt(t_file->handle, t_file->begin + range->first, range->first, range->second - range->first, failed);
        t_file->unread = t_file->unread || failed;
        range = passed.erase(range);
    }
}
