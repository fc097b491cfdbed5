// Widget-free: needs no window and no database.
#pragma once

#include <QString>

// Text from a file, a statement or the book, made fit to show as written: in a message it
// stays one line and reads in the order it is stored, and in a tool tip it is never taken
// for markup.
class ShownText
{
public:
    // The longest a name or a value stands in a message, in characters; one cut shorter ends in "…".
    static constexpr int kLongest = 60;

    // The text with every control character (line end, carriage return, tab, NUL, ESC, bell,
    // DEL and the rest), the line and paragraph separators, and every character of no width of
    // its own (a direction mark, embedding, override or isolate, a zero-width blank or joiner,
    // a soft hyphen, a byte-order mark, a tag character, every other format character and
    // default-ignorable code point) written as a JSON text escapes them: "\n", "\r", "\t",
    // "\b", "\f", else "\u" and four hex digits ("\u202e"), twice beyond the first plane
    // ("\udb40\udc01"). Every other character stays as it is: a letter's accents, the
    // variation selectors that pick a glyph, and a joiner where its script needs it (IsKeptJoiner).
    // One longer than `longest` characters (when given) is cut between whole characters (a letter
    // with its accents, a character beyond the first plane each count one, a kept joiner none),
    // no escape split and no kept joiner parted from either neighbour, and ends in "…".
    static QString Visible(const QString& text, int longest = -1);
    // Whether Visible leaves the text as it is: no character of it needs escaping.
    static bool IsPlain(QStringView text);
    // Whether the character at `at` is a zero-width non-joiner or joiner (U+200C, U+200D) that
    // the text's script needs there, so that it stays as written: either one right after a
    // virama; the non-joiner between two letters that would join without it (one joining to the
    // next, then one joining to the one before, with only marks between); the joiner between two
    // pictographic characters of an emoji sequence, the first perhaps with its skin tone or form.
    // Never at the text's start, nor between Latin letters.
    static bool IsKeptJoiner(QStringView text, qsizetype at);
    // A name inside a message (a type, a key, a file's name): as a JSON text writes it between
    // its quotes, a quote and a backslash escaped too, with Visible's escapes; one longer than
    // `longest` characters is cut as Visible cuts it and ends in "…".
    static QString Name(const QString& name, int longest = kLongest);
    // A tool tip that shows the text as written, never as markup, with Visible's escapes but its
    // line ends and tabs kept: a tip has room for the lines a cell shows as "\n". Empty for an
    // empty text: no tip.
    static QString ToolTip(const QString& text);
};
