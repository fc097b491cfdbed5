#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <utility>

// Text-level helpers shared by the engines: where the "?" markers of a statement
// are, how a bound value is presented to an engine, and the one quoting function
// for an engine that only takes plain text.
class SQLText
{
public:
    enum class Kind { Null, Integer, Double, Amount, Text, Blob };

    // A bound value brought to one of the forms every engine understands.
    struct Value
    {
        Kind kind = Kind::Null;
        qint64 integer = 0;
        double number = 0.0;   // Double, and Amount as a double
        QString text;          // Text, and Amount as exact decimal text
        QByteArray blob;
    };

    static Value Normalise(const QVariant& value);

    // PostgreSQL ends text at a NUL and SQLite keeps it: no engine may be given text
    // holding one, so that every engine stores the same. The reason, or empty when
    // the statement and its values are fit to bind.
    static QString NulRefusal(const QString& sql, const QVariantList& values = {});

    // SQL date forms: "yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss" when the time of day is not midnight.
    static QString DateText(const QDate& date);
    static QString DateTimeText(const QDateTime& dateTime);

    // Offsets of the "?" markers that stand outside literals, quoted names and comments.
    static QList<qsizetype> MarkerPositions(const QString& sql);
    // "?" markers renumbered as "$1".."$n" (PostgreSQL).
    static QString NumberedMarkers(const QString& sql);
    // True when the text holds nothing but blanks, semicolons and comments.
    static bool IsBlank(const QString& text);
    // True when no second statement follows the first, ended as SplitStatements ends it.
    static bool IsSingleStatement(const QString& sql);
    // A script cut into its statements, each with its closing semicolon, as SQLite
    // itself ends them (literals, comments and trigger bodies kept whole); blank
    // pieces are left out.
    static QStringList SplitStatements(const QString& script);

    // SQLite keeps account ids in NOCASE columns, whose equality folds A-Z exactly as its
    // lower() does: an id matched as "a = b AND lower(a COLLATE "BINARY") = lower(b COLLATE
    // "BINARY")" (the form that makes PostgreSQL's citext fold A-Z only) is decided by the
    // equality alone there, and the fold would cost two calls per row. This is the statement
    // with every such fold left out that repeats the equality just before it, joined to it
    // by AND: the same rows, read at the engine's own speed.
    struct WithoutFolds
    {
        QString sql;                     // the text to prepare
        bool changed = false;            // false: the text as written, every value bound in order
        qsizetype markers = 0;           // markers of the text as written (when changed)
        QList<qsizetype> values;         // for each marker kept, the position of its value (when changed)
        // A fold of an id and a marker repeats the equality only while both markers carry
        // one value: these positions must hold equal values for the shorter text to stand.
        QList<std::pair<qsizetype, qsizetype>> sameValues;

        bool Holds(const QVariantList& given) const;
    };
    static WithoutFolds ImpliedFoldsLeftOut(const QString& sql);

    // A value as a SQLite literal: text quoted with every quote doubled, numbers in
    // plain decimal form. Empty when the value cannot be written (text holding NUL).
    static std::optional<QString> Literal(const QVariant& value);
    // The statement with each marker replaced by the literal of its value; empty
    // (and the reason in error) when the count differs or a value cannot be written.
    static std::optional<QString> InlineValues(const QString& sql, const QVariantList& values, QString* error);
};
