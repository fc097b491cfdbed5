#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

// The text of a statement file: byte-order marks, the two code pages that bank
// files are written in, character references and the amounts as written.
// Widget-free and database-free.
class StatementText
{
public:
    // How a file's texts are decoded. Utf8: text by text, each as UTF-8 when its bytes are
    // UTF-8 and as code page 1252 when they are not, so that one stray byte of code page 1252
    // garbles no other text. Windows1252: every text in code page 1252, as declared.
    enum class Codec { Utf8, Windows1252 };
    // The two kinds of statement file. Each writes its amounts its own way (ReadAmount), and
    // the import of each takes its own room (SizeRefusal).
    enum class Kind { OFX, QIF };

    // Removes a byte-order mark. Text in UTF-16 or UTF-32 is brought to UTF-8.
    // True when a mark was found: the text is then UTF-8 whatever it declares.
    static bool TakeByteOrderMark(QByteArray& bytes);
    static bool IsValidUtf8(QByteArrayView bytes);
    // One text of a file (one field's value) as the file's codec reads it.
    static QString Decode(QByteArrayView bytes, Codec codec);
    // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#n;" and "&#xh;" become their characters;
    // anything else after "&" stays as written.
    static QString DecodeReferences(const QString& text);

    // An amount as banks write it, read whole: blanks around it, an optional sign, digits
    // and "." or "," as the decimal mark. Where both marks appear, the last one is the
    // decimal mark and the other one groups the digits in threes ("1,234.56", "1.234,56").
    // Commas without a point are read as the format has them: in OFX a lone comma is the
    // decimal mark ("1,000" is 1.00); in QIF commas before groups of exactly three digits
    // group them ("1,000" is 1000), and one comma before one or two digits is the decimal
    // mark ("12,50"). Any other use of the marks is unreadable. Decimals past the fourth
    // round half away from zero.
    enum class AmountRead { Ok, Empty, Unreadable, TooLarge };
    static AmountRead ReadAmount(QStringView text, Currency& amount, Kind kind);
    static AmountRead ReadAmount(QByteArrayView text, Currency& amount, Kind kind);   // Latin-1

    // A statement line whose amount rounds to 0.00 carries nothing to the books: it is
    // skipped, whatever else it lacks.
    static bool IsZeroLine(Currency amount) { return amount.RoundedToCents().IsZero(); }

    // The line (from 1) that holds the byte at `offset`; a line ends at CR, LF or CR LF. Bytes
    // before it that a reader has let go of (Passed) are first read again.
    static qint64 LineOf(QByteArrayView text, qsizetype offset);

    // Hands the file's bytes to `read`, read whole into memory of the program's own (valid
    // only during the call), so that nothing another program does to the file meanwhile can
    // reach what is read. The reason in words when it cannot be read, when it changed while
    // it was read (cut short, emptied, written over or added to), when its size refuses it
    // (SizeRefusal for its kind, judged before any room is taken) or when room was refused
    // while it was read (NoRoom): what `read` made of it is then of no file as it ever stood,
    // and the caller throws it away.
    static std::optional<QString> ReadFile(const QString& path, Kind kind, const std::function<void(QByteArray)>& read);

    // The largest statement: twice one of a million lines (133 MB), far past any business's year.
    static constexpr qint64 kLargest = qint64(256) << 20;
    // Why a file of `size` bytes of that kind is not read: larger than a statement can be, or
    // than the memory this program can still have (MemoryRoom) for its import (RoomToImport).
    // None when it may be read.
    static std::optional<QString> SizeRefusal(qint64 size, Kind kind);
    // The book's page cache, which the lines written fill, counted whole: 64 MiB at most on a
    // SQLite book (its connection's cache_size), reached by a statement of some 400,000 lines.
    static constexpr qint64 kBookCacheRoom = qint64(64) << 20;
    // The memory the whole import of a statement of `size` bytes takes, at most: its reading,
    // its lines held until they are written, the book's page cache they fill, and the import
    // page's lists of them. `size` is at most kLargest.
    static qint64 RoomToImport(qint64 size, Kind kind);
    // Why a read of a file of `size` bytes was given up because room for it was refused: the
    // same words as for a file judged too large for the memory before it was read.
    static QString NoRoom(qint64 size);
    // Tells that bytes a reader was handed are read and not soon wanted again. Bytes of a file
    // read by ReadFile are then let go of: a long statement so takes no more of the program's
    // memory than the records read from it. Other bytes are left as they are.
    static void Passed(QByteArrayView bytes);
    // Brings back bytes let go of by Passed, for a reader that wants them again (to tell what
    // a refused file holds): they are read again from the file. Should it have changed since,
    // ReadFile refuses the read all the same.
    static void Again(QByteArrayView bytes);
    // How many bytes a reader lets go of at a time: few calls, and little kept at hand.
    static constexpr qsizetype kPassedAtOnce = qsizetype(4) << 20;
};
