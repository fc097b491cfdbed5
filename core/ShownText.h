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
    // DEL and the rest) and every direction mark, embedding, override and isolate, and the line
    // and paragraph separators, written as a JSON text escapes them: "\n", "\r", "\t", "\b",
    // "\f", else "\u" and four hex digits ("\u202e"). Every other character stays as it is.
    // One longer than `longest` characters (when given) is cut, no escape split, and ends in "…".
    static QString Visible(const QString& text, int longest = -1);
    // Whether Visible leaves the text as it is: no character of it needs escaping.
    static bool IsPlain(QStringView text);
    // A name inside a message (a type, a key, a file's name): as a JSON text writes it between
    // its quotes, a quote and a backslash escaped too, with Visible's escapes; one longer than
    // `longest` characters is cut, no escape split, and ends in "…".
    static QString Name(const QString& name, int longest = kLongest);
    // A tool tip that shows the text as written, never as markup, its blanks and line ends
    // kept. Empty for an empty text: no tip.
    static QString ToolTip(const QString& text);
};
