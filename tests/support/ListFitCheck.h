#pragma once

#include <QStringList>
#include <QVector>

#include <functional>

class ListBoxHeading;
class QWidget;
class SpecialListbox;

// Checks of a laid-out list against the column rule, for the layout tests of each page.

// The room a cell's text takes as the grid draws it: 6 pixels in when left-aligned (4
// otherwise) and 4 pixels clear of the right edge.
int DrawnCellWidth(const SpecialListbox* list, int row, int column);

// The least a text column may be given: a word, or its widest text when that is shorter.
int WordCellRoom(const SpecialListbox* list);

// The least a text beside names may be given: a letter and an ellipsis.
int LeastCellRoom(const SpecialListbox* list);

// What is wrong with the codes a column shows (the cells `isCode` picks; all by default): each
// shows whole, or at least its first and last 4 characters around an ellipsis, within its
// column, and no two rows holding different codes show the same text. A column whose rows all
// hold one value (blank rows apart) tells nothing apart and may show less.
QStringList CodeFaults(const SpecialListbox* list, int column, const std::function<bool(const QString&)>& isCode = {});

// Whether an account's id shows whole, or by its first `head` characters and its last `tail` at
// the least around an ellipsis ("CURRENTA…UNT1"); never by its end alone ("…CC1") nor by fewer
// of its first characters ("CURR…ACC1").
bool ShownByItsCharacters(const QString& shown, const QString& whole, int head = 8, int tail = 4);

// The rows of `column` (the cells `isCode` picks; all by default) that show the same text as a
// row above holding a different code, whatever the column's width.
QStringList AlikeCodeFaults(const SpecialListbox* list, int column, const std::function<bool(const QString&)>& isCode = {});

// Every cell of `wholeColumns` (figures, codes, types, dates), and every name in `names` of 30
// characters or less, fits its column; no column is hidden, and none is narrower than its
// minimum: a word, or beside names or codes, a letter and an ellipsis, or what shows more than
// half of its rows whole when that is less; a name or other text a letter where those do not
// fit, whether or not the list scrolls all the same. The cells of `codes`
// show what tells them apart (`CodeFaults`). With `namesWhole` false the names may be cut,
// down to a word. The list must hold rows and be shown.
void ExpectColumnsFit(const char* name, const SpecialListbox* list, const QVector<int>& wholeColumns,
                      const QVector<int>& names = {}, const QVector<int>& codes = {}, bool namesWhole = true);

// What is wrong with the payees, descriptions and memos a list shows (its columns so titled):
// each column lies whole in the view, and each row shows its first 12 characters at least, or
// its whole text.
QStringList ReadableTextFaults(const SpecialListbox* list);

// The title `heading` draws over `column` of `list`, shortened as its painter shortens it.
QString ShownTitle(const ListBoxHeading* heading, const SpecialListbox* list, int column, const QString& title);

// The titles of `columns` show whole, whether the list holds rows or not.
void ExpectTitlesWhole(const char* name, const SpecialListbox* list, const ListBoxHeading* heading,
                       const QVector<int>& columns);

// Saves a picture of `page` as <name>.png in the folder KELVORA_LIST_SHOTS names, for
// looking at by eye; does nothing when it names none.
void SaveListShot(QWidget* page, const QString& name);
