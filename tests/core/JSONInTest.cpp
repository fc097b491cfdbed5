#include "support/DialogRecorder.h"
#include "support/PipeWatch.h"
#include "core/JSONIn.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <cmath>
#include <ctime>
#include <limits>
#include <gtest/gtest.h>

namespace {

// A reader that records what its Process event was given.
class ProbeReader : public JSONIn
{
public:
    int processed = 0;
    bool hadBody = false;
    nlohmann::ordered_json seen;

protected:
    void Event_Process(const nlohmann::ordered_json* body) override
    {
        ++processed;
        hadBody = body != nullptr;
        if (body)
            seen = *body;
    }
};

class JSONInTest : public ::testing::Test
{
protected:
    QString Write(const QByteArray& text, const QString& name = QStringLiteral("control.json"))
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QString Envelope(const QString& copyright, const QString& extraInfo = QString(), const QString& body = "{\"k\":1}")
    {
        return QStringLiteral(R"({"FileInfo":{"FileName":"VATRates","FileType":"VAT","FileAuthor":"Someone",%1"Copyright":"%2"},"Body":%3})")
            .arg(extraInfo, copyright, body);
    }

    QTemporaryDir dir;
    DialogRecorder dialogs;
};

} // namespace

TEST_F(JSONInTest, OriginTestNeedsBothWordsInAnyCaseAndOrder)
{
    struct Case { const char* notice; bool passes; };
    const Case cases[] = {
        {"Copyright \xC2\xA9 Aldric Software 2025", true},
        {"SOFTWARE made by ALDRIC, all rights reserved", true},
        {"aldricsoftware", true},
        {"Software", false},
        {"Aldric", false},
        {"", false},
        {"Aldrich Soft ware", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JSONIn::PassesOriginTest(QString::fromUtf8(c.notice)), c.passes) << c.notice;
    EXPECT_TRUE(JSONIn::PassesOriginTest(JSONIn::CopyrightNotice(2025)));
    EXPECT_TRUE(JSONIn::CopyrightNotice(987).endsWith(" 0987"));
}

TEST_F(JSONInTest, PassingFileTakesFileInfoAndRaisesProcessWithTheBody)
{
    ProbeReader reader;
    EXPECT_TRUE(reader.InvalidCopyright);
    EXPECT_TRUE(reader.FileDate.isNull());
    const QString path = Write(Envelope("SOFTWARE of aldric", R"("FileDate":" 2017-04-05 ",)").toUtf8());
    reader.InFile(path);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(reader.InvalidCopyright);
    EXPECT_EQ(reader.processed, 1);
    EXPECT_TRUE(reader.hadBody);
    EXPECT_EQ(reader.seen, nlohmann::ordered_json::parse(R"({"k":1})"));
    EXPECT_EQ(reader.FileName, "VATRates");
    EXPECT_EQ(reader.FileType, "VAT");
    EXPECT_EQ(reader.FileAuthor, "Someone");
    EXPECT_EQ(reader.Copyright, "SOFTWARE of aldric");
    EXPECT_EQ(reader.FileDate, QDateTime(QDate(2017, 4, 5), QTime(0, 0)));
    EXPECT_EQ(reader.InFile(), path);
}

TEST_F(JSONInTest, FileDateWithTimeAndWithoutDate)
{
    ProbeReader withTime;
    withTime.InFile(Write(Envelope("Aldric Software", R"("FileDate":"2017-04-05 13:45:00",)").toUtf8()));
    EXPECT_EQ(withTime.FileDate, QDateTime(QDate(2017, 4, 5), QTime(13, 45, 0)));

    ProbeReader without;
    without.InFile(Write(Envelope("Aldric Software").toUtf8()));
    EXPECT_EQ(without.processed, 1);
    EXPECT_TRUE(without.FileDate.isNull());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// In a zone whose summer time starts at midnight that midnight never shows on the clock;
// the file's date is still good and the file is read.
TEST_F(JSONInTest, FileDateOnADayWhoseMidnightTheClockSkips)
{
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    ProbeReader dateOnly;
    dateOnly.InFile(Write(Envelope("Aldric Software", R"("FileDate":"2018-11-04",)").toUtf8()));
    ProbeReader withTime;
    withTime.InFile(Write(Envelope("Aldric Software", R"("FileDate":"2018-11-04 00:30:00",)").toUtf8()));
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();

    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(dateOnly.processed, 1);
    EXPECT_EQ(withTime.processed, 1);
    EXPECT_TRUE(dateOnly.FileDate.isValid());
    EXPECT_EQ(dateOnly.FileDate.date(), QDate(2018, 11, 4));
    EXPECT_EQ(withTime.FileDate.date(), QDate(2018, 11, 4));
}

TEST_F(JSONInTest, FailingOriginTestShowsTheMessageAndRaisesNothing)
{
    ProbeReader surnameOnly;
    surnameOnly.InFile(Write(Envelope("Copyright Software 2025").toUtf8()));
    EXPECT_EQ(surnameOnly.processed, 0);
    EXPECT_TRUE(surnameOnly.InvalidCopyright);
    EXPECT_EQ(surnameOnly.FileName, "VATRates");   // what was read stays
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], "Invalid Copyright notice for JSON File.\n\nFile: VATRates");

    ProbeReader noInfo;
    noInfo.InFile(Write(R"({"Body":{"k":1}})"));
    EXPECT_EQ(noInfo.processed, 0);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1], "Invalid Copyright notice for JSON File.\n\nFile: ");

    ProbeReader noCopyright;
    noCopyright.InFile(Write(R"({"FileInfo":{"FileName":"Layout"},"Body":{}})"));
    EXPECT_EQ(noCopyright.processed, 0);
    ASSERT_EQ(dialogs.messages.size(), 3);
    EXPECT_EQ(dialogs.messages[2], "Invalid Copyright notice for JSON File.\n\nFile: Layout");
}

TEST_F(JSONInTest, PassingFileWithoutBodyRaisesProcessWithNone)
{
    ProbeReader reader;
    reader.InFile(Write(R"({"FileInfo":{"Copyright":"Aldric Software"}})"));
    EXPECT_EQ(reader.processed, 1);
    EXPECT_FALSE(reader.hadBody);
}

TEST_F(JSONInTest, UnreadableFilesAreReportedByNameAndLeaveTheReaderEmpty)
{
    struct Case { const char* name; QByteArray text; bool create; const char* message; };
    const Case cases[] = {
        {"missing.json", {}, false, "Unable to open JSON File."},
        {"broken.json", "{\"FileInfo\": {", true, "Unable to read JSON File."},
        {"list.json", "[1,2]", true, "Unable to read JSON File."},
        // 200,000 levels (400 KB) once overflowed the stack; anything past the limit is damaged.
        {"deep.json", "{\"FileInfo\":{\"Copyright\":\"Aldric Software\"},\"Body\":" + QByteArray(200000, '[')
                          + QByteArray(200000, ']') + "}", true, "Unable to read JSON File."},
        {"deep65.json", "{\"FileInfo\":{\"Copyright\":\"Aldric Software\"},\"Body\":{\"k\":" + QByteArray(63, '[')
                            + QByteArray(63, ']') + "}}", true, "Unable to read JSON File."},
        {"baddate.json", R"({"FileInfo":{"FileDate":"5 April 2017","Copyright":"Aldric Software"},"Body":{}})", true,
         "Invalid FileDate in JSON File."},
        {"baddatetime.json", R"({"FileInfo":{"FileDate":"2017-04-05 25:61:00","Copyright":"Aldric Software"},"Body":{}})", true,
         "Invalid FileDate in JSON File."},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(c.name));
        if (c.create)
            Write(c.text, QString::fromLatin1(c.name));
        ProbeReader reader;
        reader.InFile(path);
        EXPECT_EQ(reader.InFile(), path) << c.name;
        EXPECT_EQ(reader.processed, 0) << c.name;
        ASSERT_EQ(dialogs.messages.size(), 1) << c.name;
        EXPECT_EQ(dialogs.messages[0], QString::fromLatin1(c.message) + "\n\nFile: " + path) << c.name;
    }
}

// What stands where a control file belongs and is no plain file is named, never opened: a pipe
// would keep the reader waiting for ever. A link to a plain file is read as the file.
TEST_F(JSONInTest, WhatIsNoPlainFileIsNamedAndNeverOpened)
{
    const QString folder = QDir(dir.path()).filePath("Folder.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipePath = QDir(dir.path()).filePath("Pipe.json");
    PipeWatch pipe(pipePath);
    ASSERT_TRUE(pipe.Made());
    const QString linkToPipe = QDir(dir.path()).filePath("LinkToPipe.json");
    ASSERT_TRUE(QFile::link(pipePath, linkToPipe));
    QLocalServer socket;
    const QString socketPath = QDir(dir.path()).filePath("Socket.json");
    ASSERT_TRUE(socket.listen(socketPath));
    const QString linkToFile = QDir(dir.path()).filePath("LinkToFile.json");
    ASSERT_TRUE(QFile::link(Write(Envelope("Aldric Software").toUtf8()), linkToFile));

    struct Case { QString path; QString what; int processed; };
    const Case cases[] = {
        {folder, "a folder", 0}, {pipePath, "a named pipe", 0}, {linkToPipe, "a named pipe", 0},
        {socketPath, "a socket", 0}, {linkToFile, "", 1},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        ProbeReader reader;
        reader.InFile(c.path);
        EXPECT_EQ(reader.processed, c.processed) << c.path.toStdString();
        EXPECT_EQ(dialogs.messages, c.what.isEmpty() ? QStringList()
                                                     : QStringList{"Unable to open JSON File. It is " + c.what
                                                                   + ", not a file.\n\nFile: " + c.path});
        // Telling of it once reads nothing from it either.
        JSONIn::ReportOnce(c.path, "said");
        JSONIn::ReportOnce(c.path, "said");
    }
    EXPECT_FALSE(pipe.Opened());
    EXPECT_TRUE(pipe.StillAPipe());
}

TEST_F(JSONInTest, NestingIsCountedOutsideStringsOnly)
{
    // 64 levels in all is the limit: the envelope and body count too.
    const QByteArray within = "{\"FileInfo\":{\"Copyright\":\"Aldric Software\"},\"Body\":{\"k\":" + QByteArray(62, '[')
                              + QByteArray(62, ']') + ",\"s\":\"" + QByteArray(500, '[') + "\\\"{\"}}";
    EXPECT_FALSE(JSONIn::NestsTooDeep(within));
    ProbeReader reader;
    reader.InFile(Write(within));
    EXPECT_EQ(reader.processed, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(reader.seen["s"].get<std::string>(), std::string(500, '[') + "\"{");
    EXPECT_TRUE(JSONIn::NestsTooDeep(QByteArray(65, '{')));
    EXPECT_TRUE(JSONIn::Parse(QByteArray(65, '[') + QByteArray(65, ']')).is_discarded());
    EXPECT_FALSE(JSONIn::Parse(QByteArray(64, '[') + QByteArray(64, ']')).is_discarded());
}

// A number no double holds is valid JSON: the parser alone refuses the whole text at it, the
// envelope reads it as an infinity of its sign, which every reader refuses, and shows it as the
// file writes it. Text that is no JSON stays unreadable.
TEST_F(JSONInTest, NumbersNoDoubleHoldsAreReadAsInfinitiesAndShownAsWritten)
{
    const QByteArray digits(400, '9');
    const QString path = Write(R"({"FileInfo":{"FileName":1e400,"Copyright":"Aldric Software"},"Body":{"a":1e400,)"
                               R"("b":[-1E+400,1e-400,)" + digits + R"(],"c":{"d":-2.5e999999},"s":"1e400","e":1e308}})");
    ProbeReader reader;
    reader.InFile(path);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    ASSERT_EQ(reader.processed, 1);
    EXPECT_EQ(reader.FileName, "1e400");
    const double infinity = std::numeric_limits<double>::infinity();
    const nlohmann::ordered_json& body = reader.seen;
    EXPECT_EQ(body["a"].get<double>(), infinity);
    EXPECT_EQ(body["b"][0].get<double>(), -infinity);
    EXPECT_EQ(body["b"][1].get<double>(), infinity);   // too small for a double: judged on its text alike
    EXPECT_EQ(body["b"][2].get<double>(), infinity);
    EXPECT_EQ(body["c"]["d"].get<double>(), -infinity);
    EXPECT_EQ(body["s"], "1e400");
    EXPECT_EQ(body["e"].get<double>(), 1e308);

    struct Case { const char* key; const nlohmann::ordered_json& value; QString shown; };
    const Case cases[] = {
        {"a", body["a"], "1e400"},
        {"group.d", body["c"]["d"], "-2.5e999999"},
        {"b", body["b"], ("[-1E+400,1e-400," + QString(digits)).left(59) + QChar(0x2026)},
        {"c", body["c"], R"({"d":-2.5e999999})"},
        {"e", body["e"], "1e308"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JSONIn::WrongValueMessage(path, c.key, c.value, "x"), "control.json: " + QString(c.key) + " " + c.shown
                                                                             + " is not x.");

    // Written back, each stands where and as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray read = file.readAll();
    const nlohmann::ordered_json root = JSONIn::Parse(read);
    EXPECT_EQ(JSONIn::Dump(root, read, -1),
              R"({"FileInfo":{"FileName":1e400,"Copyright":"Aldric Software"},"Body":{"a":1e400,"b":[-1E+400,1e-400,)"
                  + digits.toStdString() + R"(],"c":{"d":-2.5e999999},"s":"1e400","e":1e+308}})");

    for (const QByteArray& broken : {QByteArray("[1e400"), QByteArray("[01e400]"), QByteArray("[1e400true]"),
                                     QByteArray("{\"a\":1e400,}"), QByteArray("[1.e400]"), QByteArray("[-]")})
        EXPECT_TRUE(JSONIn::Parse(broken).is_discarded()) << broken.toStdString();
}

// A wrong value of one member of a list names that member, by its name and place, before the
// key, in the one form: the value shown as ever, the name as written.
TEST_F(JSONInTest, AWrongValueOfAListMemberNamesTheMember)
{
    const QString path = Write(R"({"FileInfo":{"Copyright":"Aldric Software"},"Body":{"Logins":[{},{"Port":1e400}]}})");
    struct Case
    {
        QString which;
        nlohmann::ordered_json value;
        QString message;
    };
    const Case cases[] = {
        {JSONIn::ListMember("the postgres login", "Logins", 1), std::numeric_limits<double>::infinity(),
         R"(control.json: the postgres login (number 2 in "Logins"): Port 1e400 is not x.)"},
        {JSONIn::ListMember("the %2 login", "Logins", 0), std::string(70, 'p'),
         R"(control.json: the %2 login (number 1 in "Logins"): Port ")" + QString(58, u'p') + QChar(0x2026) + " is not x."},
        {QString(), 5, "control.json: Port 5 is not x."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JSONIn::WrongValueMessage(path, "Port", c.value, "x", c.which), c.message);
}

// A reader's message about a value at its place shows numbers as the file writes them, found in
// one reading however many are told, as the message of the file's path does; a text's control
// and direction characters stand escaped.
TEST_F(JSONInTest, AValueToldAtItsPlaceIsShownAsWritten)
{
    class PlacedReader : public ProbeReader
    {
    public:
        using JSONIn::WrongValueMessage;
    };
    const QString path = Write(QByteArray(R"({"FileInfo":{"Copyright":"Aldric Software"},"Body":{"a":1e400,)"
                                          R"("b":[-1E+400,0.50],"c":{"d":-2.5e999999},"e":1e308,"f":[1.5,1.50],)"
                                          R"("t":"x)") + "\u202e" + R"(y\u0007"}})");
    PlacedReader reader;
    reader.InFile(path);
    ASSERT_EQ(reader.processed, 1);
    const nlohmann::ordered_json& body = reader.seen;
    using Pointer = nlohmann::ordered_json::json_pointer;
    struct Case
    {
        const char* at;
        const char* key;
        const nlohmann::ordered_json& value;
        QString shown;
        bool asByPath;   // the message of the file's path says the same
    };
    const Case cases[] = {
        {"/Body/a", "a", body["a"], "1e400", true},
        {"/Body/b", "b", body["b"], "[-1E+400,0.50]", true},
        {"/Body/b/1", "b", body["b"][1], "0.50", true},
        {"/Body/c", "c", body["c"], R"({"d":-2.5e999999})", true},
        {"/Body/c/d", "d", body["c"]["d"], "-2.5e999999", true},
        {"/Body/e", "e", body["e"], "1e308", true},
        // Two numbers of one value in one list: each as its own place writes it.
        {"/Body/f/0", "f", body["f"][0], "1.5", true},
        {"/Body/f/1", "f", body["f"][1], "1.50", false},
        {"/Body/t", "t", body["t"], R"("x\u202ey\u0007")", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const QString message = "control.json: " + QString(c.key) + " " + c.shown + " is not x.";
        EXPECT_EQ(reader.WrongValueMessage(Pointer(c.at), c.key, c.value, "x").toStdString(), message.toStdString());
        if (c.asByPath) {
            EXPECT_EQ(JSONIn::WrongValueMessage(path, c.key, c.value, "x").toStdString(), message.toStdString());
        }
    }
}

// A number too small for a double, which the parser alone reads as 0 (or as a subnormal), is read
// as one too large is: an infinity of its sign, shown and written back as the file writes it. A
// zero written as such, and the smallest normal double, are read as they are.
TEST_F(JSONInTest, NumbersTooSmallForADoubleAreJudgedOnTheirText)
{
    const QString tiny = "0." + QString(399, u'0') + "1";
    struct Case { QString written; double read; };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"1e-400", infinity}, {"-1E-400", -infinity}, {tiny, infinity}, {"-" + tiny + "e+3", -infinity},
        {"1e-310", infinity}, {"4.9e-324", infinity}, {"2.5e-999999", infinity},
        {"0.0", 0.0}, {"0e5", 0.0}, {"-0", 0.0}, {"-0.0e-400", 0.0}, {"0.000", 0.0},
        {"2.2250738585072014e-308", 2.2250738585072014e-308}, {"1e-5", 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.left(20).toStdString());
        const QByteArray text = R"({"FileInfo":{"Copyright":"Aldric Software"},"Body":{"StartMonth":)" + c.written.toUtf8()
                                + R"(,"k":"x"}})";
        const QString path = Write(text);
        ProbeReader reader;
        reader.InFile(path);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
        ASSERT_EQ(reader.processed, 1);
        EXPECT_EQ(reader.seen["StartMonth"].get<double>(), c.read);
        EXPECT_EQ(reader.seen["k"], "x");
        if (!std::isfinite(c.read)) {
            EXPECT_EQ(JSONIn::WrongValueMessage(path, "StartMonth", reader.seen["StartMonth"], "a month from 1 to 12"),
                      "control.json: StartMonth " + (c.written.size() > 60 ? c.written.left(59) + QChar(0x2026) : c.written)
                          + " is not a month from 1 to 12.");
            EXPECT_EQ(JSONIn::Dump(JSONIn::Parse(text), text, -1), text.toStdString());
        }
    }
}
