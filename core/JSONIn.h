// Widget-free: needs no window and no database.
#pragma once

#include "core/PlainFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <string>

// Base of every JSON control-file reader. A control file is an object with
// "FileInfo" (FileName, FileType, FileAuthor, FileDate, Copyright) and "Body".
// Assigning InFile reads the file, takes the file information, makes the origin
// test and, when the file passes, hands the body to Event_Process.
//
// Usage: create a reader, assign InFile(path) once, read what Event_Process stored.
class JSONIn
{
public:
    JSONIn();
    virtual ~JSONIn();

    QString FileName;
    QString FileType;
    QString FileAuthor;
    QString Copyright;
    QDateTime FileDate;           // null (the zero date) until a file sets it
    bool InvalidCopyright = true; // false once the origin test has passed

    QString InFile() const { return mInfile; }
    // Reads the file. A file that cannot be opened or parsed, or whose "FileDate"
    // cannot be read, is reported by a message naming it and raises no Process.
    void InFile(const QString& path);

    // True when the notice names the product's maker (both words, any case, anywhere).
    static bool PassesOriginTest(const QString& notice);
    // The notice that writers put in "Copyright": the maker's notice and the year in four digits.
    static QString CopyrightNotice(int year);

    static const QString kInvalidCopyrightMessage;
    // "Unable to open JSON File." and "Unable to read JSON File.", each with the file's path:
    // what every control file says when it cannot be opened or is no JSON object (empty, in
    // another encoding than UTF-8, damaged). What stands in a file's place (a folder, a named
    // pipe) is named after the first sentence, and is never opened.
    static QString CannotOpenMessage(const QString& path, PlainFile::Kind found = PlainFile::Kind::Absent);
    static QString CannotReadMessage(const QString& path);

    // Nesting deeper than this is damaged input, never read: a file nested a few
    // hundred thousand levels deep would otherwise exhaust the stack.
    static constexpr int kMaxNesting = 64;
    // The text read as JSON; a discarded value when it is not JSON or nests too deep.
    // Every JSON reader of the program reads through here. A number that no double holds
    // (1e400, a whole number of 400 digits), which the parser alone refuses with the whole
    // text, and one too small for a double (1e-400), which it alone reads as 0, read as an
    // infinity of their sign: every reader refuses them as it refuses a number out of its
    // range, and WrongValueMessage shows them as written.
    static nlohmann::ordered_json Parse(const QByteArray& text);
    // A number written as text in a control file ("5432", " 1.5 "), judged on its digits as a JSON
    // number is: none when it is no number, or no double holds it (too large, or too small, which
    // would read as 0 or a subnormal).
    static std::optional<double> NumberText(const QString& text);
    // Runs a SAX reader over the text as Parse reads it: a number no double holds reaches
    // number_float as an infinity, with its digits as written. False when the text is no JSON,
    // is empty or nests too deep, or the reader stopped.
    static bool SaxParse(const QByteArray& text, nlohmann::json_sax<nlohmann::ordered_json>* reader);
    // The document as JSON text with this indent, each number no double holds written as in
    // readText, the text the document was parsed from, where it still stands at its place.
    static std::string Dump(const nlohmann::ordered_json& document, const QByteArray& readText, int indent);
    // True when the text nests deeper than the limit anywhere outside its strings.
    static bool NestsTooDeep(const QByteArray& text, int limit = kMaxNesting);   // "Invalid Copyright notice for JSON File."

    // The one text with which every control file refuses a value of the wrong type or out of
    // range: "<file>: <key> <value> is not <what>.", the value as it stands in the file. A value
    // of one member of a list names that member first, as ListMember gives it:
    // "<file>: <which>: <key> <value> is not <what>."; a member refused whole is named without
    // a key: "<file>: <which>: <value> is not <what>.". The file's name, the key and the value
    // are each one line, every control and direction character escaped (ShownText), the value
    // cut at ShownText::kLongest characters.
    static QString WrongValueMessage(const QString& path, const QString& key, const nlohmann::ordered_json& value,
                                     const QString& what, const QString& which = QString());
    // The same for a value whose text in the file says more than its parsed value: a number
    // as its digits stand ("1e308", "50.0000000000001"), a text in its quotes.
    static QString WrongValueMessage(const QString& path, const QString& key, const QString& written,
                                     const QString& what, const QString& which = QString());
    // One wrong value of a member: its key, the value as the file writes it, what it should be.
    struct WrongValue
    {
        QString key;
        QString written;
        QString what;
    };
    // Every wrong value of one member on its one line, in the order given, each in the words of
    // WrongValueMessage: "<file>: <which>: <key> <value> is not <what>; <key> <value> is not <what>.".
    static QString WrongValuesMessage(const QString& path, const QList<WrongValue>& values,
                                      const QString& which = QString());
    // One member of a list in a control file, as every message about it alone names it: the
    // name and its place, counted from 0, read from 1: "the postgres login (number 2 in "Logins")".
    // A name taken from the file stands in it as ShownText::Name shows it.
    static QString ListMember(const QString& name, const QString& list, qsizetype place);
    // The values of one control file as its text writes them, for its messages: WrongValueMessage
    // for a value at its place, a JSON pointer into the whole document ("/Body/Logins/1/Port"),
    // each number as the file writes it, all found in one reading of the text however many
    // values are told.
    class WrittenValues
    {
    public:
        WrittenValues(const QString& path, const QByteArray& text);
        // The value at its place as the file writes it, as WrongValueMessage shows it.
        QString Written(const nlohmann::ordered_json::json_pointer& at, const nlohmann::ordered_json& value) const;
        QString WrongValueMessage(const nlohmann::ordered_json::json_pointer& at, const QString& key,
                                  const nlohmann::ordered_json& value, const QString& what,
                                  const QString& which = QString()) const;

    private:
        QString m_path;
        QByteArray m_text;
        // Each fraction and number no double holds, as written, by its JSON pointer: read at
        // the first such value told.
        mutable std::optional<std::map<std::string, std::string>> m_places;
    };

    // Shows a control file's message once per file, content and text in a run: every page and
    // loader that reads the same file again keeps quiet; a file changed since is told again.
    static void ReportOnce(const QString& path, const QString& message);

protected:
    // The file's text as read, for a reader that needs a number exactly as it is written.
    const QByteArray& FileText() const { return mText; }
    // The values of this file as its text writes them, for its messages.
    const WrittenValues& FileValues() const;
    // WrongValueMessage for a value of this file at its place, as WrittenValues gives it.
    QString WrongValueMessage(const nlohmann::ordered_json::json_pointer& at, const QString& key,
                              const nlohmann::ordered_json& value, const QString& what,
                              const QString& which = QString()) const;
    // Says that the file is damaged ("Unable to read JSON File." and its name), for a
    // reader that finds a value out of its field's range.
    void ReportDamaged() const;
    // The Process event: body is nullptr when the file has no "Body".
    virtual void Event_Process(const nlohmann::ordered_json* body);

private:
    bool processFileInfo();

    std::optional<nlohmann::ordered_json> fInfo;
    std::optional<nlohmann::ordered_json> body;
    QString mInfile;
    QByteArray mText;
    // The values of mText as written: made at the first wrong value told.
    mutable std::optional<WrittenValues> mWritten;
};
