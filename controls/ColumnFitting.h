#pragma once

#include <QVector>

class ListBoxHeading;
class SpecialListbox;

// The one rule for a list's column widths. A list gives way by its own room alone, in one
// order, whatever the size of its window: a wider list never gives a column fewer pixels, and
// each pixel more or less moves one column by one pixel.
// Its readable least:
//  1. Figures and dates (and pop-ups but those of codes, yes/no boxes, centred or right-aligned
//     columns and texts the caller wants whole) show their widest cell whole; a pop-up is judged
//     on its widest choice (and its arrows) and a yes/no box on its wider word, not on what they
//     show, so that a pick or a tick moves no column (a shown text that is none of the choices, a
//     stored value no longer offered, shows whole too).
//  2. Codes (ids, types, references) show the ends that tell their rows apart ("INV-…0012"),
//     4 characters of each at the least: a code the same on every row shows its 8 ("BANK",
//     "DIRE…EBIT"). An account's id (a code the caller names among the names: the account a
//     statement's line is of) reads by its first 8 characters beside its last 4, at the least
//     ("CURRENTA…UNT1", "GB29NWBK…6819"): an id of up to 13 characters, which that would not
//     shorten, shows whole ("CURRENTACC1"). Where two ids show alike so, each end shows one
//     character more until none do. A pop-up of codes (one the caller names among the codes; a
//     pop-up of accounts' ids, among the names too) is judged likewise on every choice it offers
//     and every shown text none of them, not on its picks, so that a pick moves no column: each
//     shows by the ends that tell the choices apart ("GB29NWBK6…26819" beside
//     "GB29NWBK6…36819"), between its arrows.
//  3. Texts (payees, descriptions, memos, names) show their first 12 characters, or the whole
//     text when shorter; a column the same on every row (blank rows apart), a letter.
// With it the leading titles show whole: those of the columns of 1 (a ledger's Date, Debit,
// Credit and Balance) and of the names (its Payee). They say what the columns are, whichever
// of them the rows fill, and give way only short of room, below.
// A column of texts or codes empty on every row (of a filled list: a statement that gives no
// references) gives up its room before any text, cell or title of a column that shows
// something, is cut: it keeps its cells' margins, its title in its tool tip, and shows its title
// only once every other column shows whole, titles and cells. A figure or date column is never
// empty so: its title leads, whichever of a ledger's Debit and Credit the rows fill.
// Every other title keeps its first letter (whole in its tool tip). Room beyond the readable
// least goes first to those titles of the columns that show something: each to its first four
// characters, then whole, the longest last, so that where the room cannot hold every title
// the longest gives way first. Between the first four characters and whole, the amounts the
// list keeps room for take theirs (SpecialListbox::SetFiguresRoom: a ledger's figures of every
// account of the picked one's type), the least lacking first: a pick moves no column where the
// room holds them, and none of the readable least is cut for a band its rows leave blank. Then,
// a step at a time and each column of a step all the way before the next (the least lacking
// first), to the codes whole (a pop-up of codes its widest choice whole), the columns whose
// value is the same on every row whole and the names' most rows whole, the names whole, the
// other texts' most rows whole and the other texts whole; then the titles of the columns empty
// on every row (a letter, four, whole); the flexible column takes the rest.
// Short of room for 1-3, the columns between the first (which names the row, unless it is the
// same on every row) and the figures give way, each step sharing what lacks by what its columns
// can give: the codes that tell each row apart (line ids, references) to the one end that tells
// their rows apart ("…200"), then the codes that repeat a few values (types: no more values than
// half the rows that show one), till then whole or by 8 characters at the least, to theirs (a
// code the same on every row, which tells none apart, to a letter), the column with the most to
// give first and each all the way before the next, so that short codes stay whole while a longer
// one gives way. Only then do the titles of 1 give way, the longest first, to their first
// letter: a figure's title is cut only where no code shows more than its telling end and no
// text more than its first characters. Then the texts to a letter (a name to its title): a
// pop-up of accounts' ids shows them by their first 8 and last 4 characters at the least until
// then. Then the pop-ups (but those the caller wants whole) to a letter beside their arrows,
// those of codes all first to the end that tells their choices apart ("…26819"); then those
// codes to a letter. An account's id in a column of them shows whole or by its first 8 and
// last 4 characters through all of that, never by its end alone while another code, a text or
// a pop-up has more than its least; only then does it go to the end that tells its rows apart
// (the column with the most to give first, each all the way before the next) and to a letter,
// a pop-up's beside its arrows.
// Last the names' titles give way, the longest first, to their first letter: a Payee keeps its
// title while any code has more than a letter.
// Only then does the list scroll. The view opens, refills and is resized at its first column:
// only the user scrolls it sideways. A cut text shows whole in its tool tip. An empty list
// shows its titles whole.
class ColumnFitting
{
public:
    // Fits the list now and keeps it fitted when it is resized or refilled (the heading's
    // `Resize` and the grid's `ResizeCols` refit a fitted list with the same choices).
    // `flexColumn` -1 picks the widest text column. `wholeTexts` are shown whole like figures;
    // `nameColumns` are names, given room before the other texts, their titles leading; a code
    // among them is an account's id; `codeColumns` are codes. A pop-up among the codes offers
    // codes (among the names too, accounts' ids).
    static void Fit(SpecialListbox* list, ListBoxHeading* heading, int flexColumn,
                    const QVector<int>& wholeTexts = {}, const QVector<int>& nameColumns = {},
                    const QVector<int>& codeColumns = {});
    // Fits again a list fitted before, measuring what it shows now; false when it never was.
    static bool Refit(SpecialListbox* list);
    // The widths of a fitted list, frame and vertical scroll bar included, 0 before its first
    // fitting: every column whole; its names and every title whole and the rest at their
    // readable least; every title whole and every column at its readable least (1-3, below
    // it the other titles give way first; a column of texts or codes empty on every row at its
    // cells' margins); its codes at the one end that tells their rows apart (an account's id at
    // its first 8 and last 4 characters), its texts at a letter (a name at its title), its pop-ups whole (those
    // of accounts' ids by their 8 and 4) and the titles at their least (below it the pop-ups, the
    // codes, the accounts and the names' titles give way, then the list scrolls).
    static int WholeWidth(const SpecialListbox* list);
    static int NamesWidth(const SpecialListbox* list);
    static int ReadableWidth(const SpecialListbox* list);
    static int FloorWidth(const SpecialListbox* list);
};
