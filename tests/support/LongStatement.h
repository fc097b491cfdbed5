#pragma once

#include <QByteArray>
#include <QString>

// Statements of many lines, for reads that take long enough for another program to change
// the file meanwhile, and what such a program may do to it.
namespace LongStatement
{
// A QIF bank statement of at least `bytes` bytes.
QByteArray QIF(qsizetype bytes);
// A QIF bank statement of `records` records, each naming a payee of its own.
QByteArray QIFOfPayees(int records);
// An SGML OFX bank statement of at least `bytes` bytes, of the account "BANK". Without
// identifiers, its lines carry no FITID and each its own amount and payee: the reader makes a
// key for each, from a digest of its payee, and counts it, as it reads it.
QByteArray OFX(qsizetype bytes, bool identifiers = true);
// The same statement of exactly `lines` lines.
QByteArray OFXOfLines(int lines, bool identifiers = true);

// The file at `path` cut to `size` bytes, in place.
bool CutTo(const QString& path, qint64 size);
// The file at `path` written over in place (the same file, not another put at its name).
bool WriteOver(const QString& path, const QByteArray& text);
// More bytes after the end of the file at `path`.
bool Append(const QString& path, const QByteArray& text);
} // namespace LongStatement
