/*
 * Exercises the preferences store against a real file on disk: tests set values, save, then read
 * them back through a new AldricPrefs or straight from the JSON text. The file is loaded while
 * AldricPrefs is constructed, so content has to be planted before the object is built. For the
 * same reason a DialogRecorder is created ahead of it wherever messages are checked. Setters
 * change only memory until SaveData writes the file, and several tests compare the disk before and
 * after that call. The damaged-file, wrong-type and blocked-path tests check both what the user is
 * told and what is left on disk.
 */
#include "support/AppTestEnv.h"
#include "support/DialogRecorder.h"
#include "support/PipeWatch.h"
#include "core/AldricPrefs.h"

#include <functional>

#include <QFile>
#include <QFileInfo>

class AldricPrefsTest : public AppTestEnv
{
protected:
    // Built from UserFolder instead of being asked of AldricPrefs, so comparing it with FilePath()
    // checks one result against an independent one.
    QString PrefsFile() const { return QDir(UserFolder()).filePath("Kelvora.prefs"); }
    QByteArray FileText() const { return FileText(PrefsFile()); }
    static QByteArray FileText(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened gives the same empty array as an empty file, so existence
        // is asked separately with QFile::exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void WriteFile(const QByteArray& text) const
    {
        // WriteOnly creates a missing file but not a missing folder, and tests call this before
        // any AldricPrefs exists. mkpath also succeeds when the folder is already there.
        QDir().mkpath(UserFolder());
        QFile f(PrefsFile());
        // A failed ASSERT returns from this helper only, which is why it must return void; the
        // calling test is marked failed but runs on. WriteOnly truncates, so earlier content is
        // fully replaced, and the file is closed when f goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(AldricPrefsTest, FirstRunCreatesTheFolderButWritesNothingUntilSaved)
{
    AldricPrefs prefs;
    EXPECT_EQ(prefs.FilePath(), PrefsFile());
    EXPECT_TRUE(QFileInfo(UserFolder()).isDir());
    EXPECT_FALSE(QFile::exists(PrefsFile()));
    // Setting a value must touch memory only; the file may appear no earlier than SaveData.
    prefs.SetStringValue("Database", "LastDB", "Books");
    EXPECT_FALSE(QFile::exists(PrefsFile()));
    prefs.SaveData();
    EXPECT_TRUE(QFile::exists(PrefsFile()));
}

TEST_F(AldricPrefsTest, RoundTripKeepsTypesValuesAndMemberOrder)
{
    {
        // This object is gone before the second one is built, so the values read below can only
        // have come through the file.
        AldricPrefs prefs;
        // The pound sign lies outside ASCII, so the round trip also covers text encoding in both
        // directions.
        prefs.SetStringValue("Database", "LastDB", "Books \u00a3");
        prefs.SetIntegerValue("Splitters", "Sales", 240);
        prefs.SetIntegerValue("Splitters", "Banking", -7);
        prefs.SetBooleanValue("Main", "Fullscreen", true);
        prefs.SetDoubleValue("Main", "Zoom", 1.25);
        // Too large for 32 bits, where even the unsigned maximum is 4294967295, so narrowing
        // anywhere on the way would change the value.
        prefs.SetIntegerValue("Main", "Top", 5000000000LL);
        // Replacing an existing item keeps its place.
        prefs.SetIntegerValue("Splitters", "Sales", 300);
        prefs.SaveData();
    }
    AldricPrefs again;
    EXPECT_EQ(again.StringValue("Database", "LastDB", "x"), "Books \u00a3");
    EXPECT_EQ(again.IntegerValue("Splitters", "Sales", 0), 300);
    EXPECT_EQ(again.IntegerValue("Splitters", "Banking", 0), -7);
    EXPECT_TRUE(again.BooleanValue("Main", "Fullscreen", false));
    EXPECT_DOUBLE_EQ(again.DoubleValue("Main", "Zoom", 0.0), 1.25);
    EXPECT_EQ(again.IntegerValue("Main", "Top", 0), 5000000000LL);

    // ordered_json keeps members in file order. The default json type sorts its keys and would
    // give Database, Main, Splitters whatever the file held, making the order checks below
    // meaningless.
    const auto json = nlohmann::ordered_json::parse(FileText().toStdString());
    ASSERT_TRUE(json.is_object());
    ASSERT_EQ(json.size(), 1u);
    const auto& app = json.at("Kelvora");
    std::vector<std::string> headers;
    for (auto it = app.begin(); it != app.end(); ++it)
        headers.push_back(it.key());
    EXPECT_EQ(headers, (std::vector<std::string>{"Database", "Splitters", "Main"}));
    std::vector<std::string> items;
    for (auto it = app.at("Splitters").begin(); it != app.at("Splitters").end(); ++it)
        items.push_back(it.key());
    EXPECT_EQ(items, (std::vector<std::string>{"Sales", "Banking"}));
    // The types in the file matter too: 1.25 has to be a JSON number with a fraction and 300 an
    // integer, not quoted text.
    EXPECT_TRUE(app.at("Main").at("Zoom").is_number_float());
    EXPECT_TRUE(app.at("Splitters").at("Sales").is_number_integer());

    // A second save of what was read gives the same text again.
    const QByteArray before = FileText();
    // Nothing was set on this object, so loading and saving must reproduce the text byte for byte,
    // including order, spacing and number format.
    again.SaveData();
    EXPECT_EQ(FileText(), before);
}

TEST_F(AldricPrefsTest, ReadingMissingValuesGivesDefaultsAndAddsNothing)
{
    AldricPrefs prefs;
    EXPECT_EQ(prefs.StringValue("Database", "LastDB", "Kelvora"), "Kelvora");
    EXPECT_EQ(prefs.IntegerValue("Splitters", "Ledger", 0), 0);
    EXPECT_FALSE(prefs.BooleanValue("Main", "Fullscreen", false));
    EXPECT_DOUBLE_EQ(prefs.DoubleValue("Main", "Zoom", 2.5), 2.5);
    // Removing what does not exist must neither fail nor create the header; a stray "Nothing"
    // member would show in the comparison below.
    prefs.RemoveItem("Nothing", "Here");
    prefs.RemoveHeader("Nothing");
    prefs.SaveData();
    const auto json = nlohmann::ordered_json::parse(FileText().toStdString());
    // Comparing parsed values leaves spacing out of it. The application's member is written even
    // when it holds no headers.
    EXPECT_EQ(json, nlohmann::ordered_json::parse(R"({"Kelvora":{}})"));
}

TEST_F(AldricPrefsTest, RemoveKeepsTheOthersInOrder)
{
    AldricPrefs prefs;
    prefs.SetIntegerValue("A", "one", 1);
    prefs.SetIntegerValue("A", "two", 2);
    prefs.SetIntegerValue("A", "three", 3);
    prefs.SetIntegerValue("B", "x", 1);
    // Taken from the middle, so "one" and "three" must close up without changing places.
    prefs.RemoveItem("A", "two");
    prefs.RemoveItem("A", "missing");
    prefs.SetIntegerValue("C", "y", 1);
    prefs.RemoveHeader("B");
    prefs.SaveData();
    const auto json = nlohmann::ordered_json::parse(FileText().toStdString());
    // dump() without arguments gives compact text in member order, so one comparison covers the
    // values, the removals and the order: A, then C, with B gone.
    EXPECT_EQ(json.dump(), R"({"Kelvora":{"A":{"one":1,"three":3},"C":{"y":1}}})");
}

TEST_F(AldricPrefsTest, AnUnreadableFileIsKeptAsideWholeAndTheNewOneStartsEmpty)
{
    // Different ways to be unusable: no JSON, a root that is not an object, an empty file, a
    // trailing comma, an application member that is not an object, and nesting so deep that
    // recursive handling could exhaust the stack.
    const QByteArray files[] = {"not json at all", "[1, 2, 3]", "\"text\"", "",
                                R"({"Kelvora":{"Database":{"LastDB":"Books"}},})", R"({"Kelvora":5})",
                                QByteArray(200000, '[') + QByteArray(200000, ']')};
    for (const QByteArray& text : files) {
        // Names the failing input by its first 40 bytes, since the last one is 400000 bytes long.
        SCOPED_TRACE(text.left(40).constData());
        WriteFile(text);
        // Must exist before prefs, because the message comes while the constructor loads the file.
        // A new recorder in each pass keeps the messages of one input apart from the next.
        DialogRecorder dialogs;
        AldricPrefs prefs;
        const QString kept = PrefsFile() + ".unreadable";
        EXPECT_EQ(dialogs.messages, QStringList{"Kelvora.prefs could not be read. It was kept as Kelvora.prefs.unreadable "
                                                "beside the new preferences, which start empty.\n\nFile: " + kept});
        EXPECT_EQ(FileText(kept), text);
        // The damaged file is moved, not copied: its old name stays free until the first save.
        EXPECT_FALSE(QFile::exists(PrefsFile()));
        EXPECT_EQ(prefs.IntegerValue("h", "i", 9), 9);
        prefs.SetIntegerValue("h", "i", 4);
        prefs.SaveData();
        EXPECT_EQ(FileText(kept), text) << "never written over";
        // Frees the kept name for the next input; otherwise that one would be kept under a
        // numbered name such as ".unreadable-2" and the expected message would not match.
        QFile::remove(kept);
    }

    // Another program's member beside ours is read and kept.
    WriteFile(R"({"Other":{"h":{"i":1}}})");
    DialogRecorder dialogs;
    AldricPrefs prefs;
    // The file does hold h.i with 1, but under "Other". Lookups stay inside our own member, so the
    // default 9 comes back.
    EXPECT_EQ(prefs.IntegerValue("h", "i", 9), 9);
    prefs.SetIntegerValue("h", "i", 4);
    prefs.SaveData();
    // Pins the exact layout: two spaces per level, no newline at the end, and our member added
    // after the one already there.
    EXPECT_EQ(FileText(PrefsFile()), "{\n  \"Other\": {\n    \"h\": {\n      \"i\": 1\n    }\n  },\n  \"Kelvora\": {\n"
                                     "    \"h\": {\n      \"i\": 4\n    }\n  }\n}");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A folder where the file belongs: said once, nothing read from it, nothing saved over it.
TEST_F(AldricPrefsTest, AFolderWhereTheFileBelongsIsSaidAndLeftAlone)
{
    // mkpath makes a folder with the very name the file should have, along with any missing
    // parents.
    ASSERT_TRUE(QDir().mkpath(PrefsFile()));
    DialogRecorder dialogs;
    // Two objects meet the same folder one after the other, yet a single message is expected, so
    // the notice must be remembered beyond the life of one object.
    for (int run = 0; run < 2; ++run) {
        AldricPrefs prefs;
        EXPECT_EQ(prefs.StringValue("Database", "LastDB", "none"), "none");
        prefs.SetStringValue("Database", "LastDB", "Books");
        prefs.SaveData();
    }
    EXPECT_EQ(dialogs.messages, QStringList{"Kelvora.prefs could not be read: it is a folder, not a file. It is left as "
                                            "it was, and the preferences of this run are not saved.\n\nFile: "
                                            + PrefsFile()});
    EXPECT_TRUE(QFileInfo(PrefsFile()).isDir());
    // Being empty shows that the saves did not put a file inside the folder either.
    EXPECT_TRUE(QDir(PrefsFile()).isEmpty());
}

TEST_F(AldricPrefsTest, ARestartAfterAnUnreadableFileKeepsBothAndSaysWhereTheOldOneWent)
{
    // The last book, written by hand with a trailing comma; an earlier file already kept aside.
    const QByteArray broken = R"({"Kelvora":{"Database":{"LastDB":"Shop books"},}})";
    // WriteFile can write only to the normal path, so the older kept file is made there and then
    // renamed, which leaves the path free for the broken one.
    WriteFile("earlier");
    QFile::rename(PrefsFile(), PrefsFile() + ".unreadable");
    WriteFile(broken);
    DialogRecorder dialogs;
    {
        AldricPrefs prefs;
        EXPECT_EQ(prefs.StringValue("Database", "LastDB", "Kelvora"), "Kelvora");
        prefs.SetStringValue("Database", "LastDB", "New books");
        prefs.SaveData();
    }
    // The plain ".unreadable" name is taken, so the next kept file gets a number and the earlier
    // one is not replaced.
    const QString kept = PrefsFile() + ".unreadable-2";
    EXPECT_EQ(dialogs.messages, QStringList{"Kelvora.prefs could not be read. It was kept as Kelvora.prefs.unreadable-2 "
                                            "beside the new preferences, which start empty.\n\nFile: " + kept});
    EXPECT_EQ(FileText(kept), broken);
    EXPECT_EQ(FileText(PrefsFile() + ".unreadable"), "earlier");

    // The next start reads the new file and says nothing; the kept ones stay.
    dialogs.messages.clear();
    // Loads the file saved above, which is sound, so no further copy is put aside and no dialog
    // appears.
    AldricPrefs again;
    EXPECT_EQ(again.StringValue("Database", "LastDB", "Kelvora"), "New books");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(FileText(kept), broken);
}

TEST_F(AldricPrefsTest, ValuesOfTheWrongTypeAreRefusedByNameAndStayInTheFile)
{
    const QByteArray text = R"({"Kelvora":{"Main":{"Top":120.7,"Left":1e300,"Width":-1e300,"Height":"wide","Full":"yes",)"
                            R"("Zoom":"2","Items":[],"Nothing":null},"Database":{"LastDB":12},"Splitters":5}})";
    WriteFile(text);
    DialogRecorder dialogs;
    AldricPrefs prefs;
    // The reads are wrapped in functions so that each runs inside the loop, after the messages
    // have been cleared, and not while the table is built.
    struct Case { std::function<void()> read; QString message; };
    const Case cases[] = {
        {[&] { EXPECT_EQ(prefs.IntegerValue("Main", "Top", 0), 0); }, "Kelvora.prefs: Main.Top 120.7 is not a whole number."},
        {[&] { EXPECT_EQ(prefs.IntegerValue("Main", "Left", 5), 5); }, "Kelvora.prefs: Main.Left 1e300 is not a whole number."},
        {[&] { EXPECT_EQ(prefs.IntegerValue("Main", "Width", 6), 6); }, "Kelvora.prefs: Main.Width -1e300 is not a whole number."},
        {[&] { EXPECT_EQ(prefs.IntegerValue("Main", "Height", 7), 7); }, "Kelvora.prefs: Main.Height \"wide\" is not a whole number."},
        {[&] { EXPECT_FALSE(prefs.BooleanValue("Main", "Full", false)); }, "Kelvora.prefs: Main.Full \"yes\" is not true or false."},
        {[&] { EXPECT_EQ(prefs.DoubleValue("Main", "Zoom", 1.5), 1.5); }, "Kelvora.prefs: Main.Zoom \"2\" is not a number."},
        {[&] { EXPECT_EQ(prefs.IntegerValue("Main", "Items", 3), 3); }, "Kelvora.prefs: Main.Items [] is not a whole number."},
        {[&] { EXPECT_EQ(prefs.StringValue("Main", "Nothing", "x"), "x"); }, "Kelvora.prefs: Main.Nothing null is not a text."},
        {[&] { EXPECT_EQ(prefs.StringValue("Database", "LastDB", "Kelvora"), "Kelvora"); },
         "Kelvora.prefs: Database.LastDB 12 is not a text."},
        {[&] { EXPECT_EQ(prefs.IntegerValue("Splitters", "Ledger", 200), 200); },
         "Kelvora.prefs: Splitters 5 is not a group of values."},
    };
    // Each refusal returns the caller's default and quotes the value as the file has it. In the
    // last case the header itself is the number 5, so the message names Splitters and not the item
    // asked for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        dialogs.messages.clear();
        c.read();
        // The second read must give the default again without a second message.
        c.read();
        EXPECT_EQ(dialogs.messages, QStringList{c.message}) << "said once";
    }
    // Saving other values keeps the refused ones as they were, until a right value replaces one.
    prefs.SetIntegerValue("Main", "Left", 40);
    prefs.SaveData();
    const auto saved = nlohmann::ordered_json::parse(FileText(PrefsFile()).toStdString());
    EXPECT_EQ(saved["Kelvora"]["Main"]["Top"], 120.7);
    EXPECT_EQ(saved["Kelvora"]["Main"]["Height"], "wide");
    EXPECT_EQ(saved["Kelvora"]["Database"]["LastDB"], 12);
    EXPECT_EQ(saved["Kelvora"]["Main"]["Left"], 40);
    // A value of the wrong type does not make the file damaged, so nothing is put aside.
    EXPECT_FALSE(QFile::exists(PrefsFile() + ".unreadable"));

    // Whole numbers written with a point are whole numbers.
    WriteFile(R"({"Kelvora":{"Main":{"Top":120.0}}})");
    dialogs.messages.clear();
    // A new object is needed because prefs still holds the earlier content. 120.0 has no
    // fractional part and reads as 120, whereas 120.7 was refused.
    EXPECT_EQ(AldricPrefs().IntegerValue("Main", "Top", 0), 120);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A number that no double holds is valid JSON: refused by name and as written when it is read,
// and kept as written when the other preferences are saved, never put aside with the whole file.
TEST_F(AldricPrefsTest, NumbersNoDoubleHoldsAreRefusedByNameAndStayAsWritten)
{
    // The largest double is about 1.8e308, a number of 309 digits, so 400 digits cannot fit. At
    // the other end, 1e-400 is below the smallest positive double, about 4.9e-324.
    const QByteArray digits(400, '4');
    WriteFile(R"({"Kelvora":{"Main":{"Top":1e400,"Zoom":-1E+400,"Left":5,"Height":1e-400},"Kvup":{"UpdateURL":2e400},)"
              R"("Splitters":{"Ledger":)" + digits + R"(,"List":[1e400,"x"]}}})");
    DialogRecorder dialogs;
    AldricPrefs prefs;
    struct Case { std::function<void()> read; QString message; };
    // Messages quote the written text, so -1E+400 keeps its capital E and plus sign. Long values
    // are cut: the 400 digits appear as 59 digits and an ellipsis, 60 characters in all.
    const Case cases[] = {
        {[&] { EXPECT_EQ(prefs.IntegerValue("Main", "Top", 3), 3); }, "Kelvora.prefs: Main.Top 1e400 is not a whole number."},
        {[&] { EXPECT_EQ(prefs.DoubleValue("Main", "Zoom", 1.5), 1.5); }, "Kelvora.prefs: Main.Zoom -1E+400 is not a number."},
        {[&] { EXPECT_EQ(prefs.StringValue("Kvup", "UpdateURL", "none"), "none"); },
         "Kelvora.prefs: Kvup.UpdateURL 2e400 is not a text."},
        {[&] { EXPECT_EQ(prefs.IntegerValue("Splitters", "Ledger", 200), 200); },
         "Kelvora.prefs: Splitters.Ledger " + QString(59, u'4') + QChar(0x2026) + " is not a whole number."},
        {[&] { EXPECT_EQ(prefs.IntegerValue("Splitters", "List", 7), 7); },
         "Kelvora.prefs: Splitters.List [1e400,\"x\"] is not a whole number."},
        // Too small for a double: judged on its text, never read as 0.
        {[&] { EXPECT_EQ(prefs.DoubleValue("Main", "Height", 9.0), 9.0); },
         "Kelvora.prefs: Main.Height 1e-400 is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        dialogs.messages.clear();
        c.read();
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
    }
    // An ordinary number beside the refused ones still reads normally, so one such value does not
    // spoil its group.
    EXPECT_EQ(prefs.IntegerValue("Main", "Left", 0), 5);

    // Saved with another value: each stays in the file as written, and reads as before.
    prefs.SetIntegerValue("Main", "Left", 40);
    prefs.SaveData();
    EXPECT_FALSE(QFile::exists(PrefsFile() + ".unreadable"));
    // Searched as raw bytes because nlohmann's parser reports an error for numbers like 1e400, and
    // parsing 1e-400 to a double would lose how it was written.
    const QByteArray saved = FileText();
    for (const QByteArray& written : {QByteArray("\"Top\": 1e400"), QByteArray("\"Zoom\": -1E+400"),
                                      QByteArray("\"UpdateURL\": 2e400"), "\"Ledger\": " + digits, QByteArray("1e400,"),
                                      QByteArray("\"Height\": 1e-400")})
        EXPECT_TRUE(saved.contains(written)) << written.left(30).toStdString() << "\n" << saved.left(400).toStdString();
    dialogs.messages.clear();
    AldricPrefs again;
    EXPECT_EQ(again.IntegerValue("Main", "Left", 0), 40);
    EXPECT_EQ(again.IntegerValue("Main", "Top", 3), 3);
    // The first object already reported this item, yet the new one reports it again: for values,
    // once means once per object.
    EXPECT_EQ(dialogs.messages, QStringList{"Kelvora.prefs: Main.Top 1e400 is not a whole number."});
}

// A plain TEST without the fixture, since AppNameFrom is static and works on a string alone.
TEST(AldricPrefsName, DropsOneLastExeAppOrDebugPart)
{
    struct Case { const char* display; const char* name; };
    // Case is ignored, as .APP and .Debug show. Only one ending goes, so "Kelvora.app.debug"
    // becomes "Kelvora.app" and not "Kelvora", and an unlisted ending such as .v2 stays.
    const Case cases[] = {
        {"Kelvora", "Kelvora"},
        {"Kelvora.exe", "Kelvora"},
        {"Kelvora.APP", "Kelvora"},
        {"Kelvora.Debug", "Kelvora"},
        {"Kelvora.app.debug", "Kelvora.app"},
        {"Kelvora.v2", "Kelvora.v2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AldricPrefs::AppNameFrom(QString::fromLatin1(c.display)), QString::fromLatin1(c.name)) << c.display;
}

TEST_F(AldricPrefsTest, TheFileAndTheFoldersAreTheOwnersAlone)
{
    AldricPrefs prefs;
    prefs.SetStringValue("Database", "CubeSQLPassword", "secret");
    prefs.SaveData();
    // The User flags describe the access of whoever runs the test and would repeat the owner's
    // bits, so they are masked out. What remains must equal mode 0600 for the file and 0700 for
    // folders, which need the execute bit to be entered.
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    EXPECT_EQ(QFileInfo(PrefsFile()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), owner);
    EXPECT_EQ(QFileInfo(UserFolder()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              owner | QFile::ExeOwner);
    const QString data = mavaFolders().folderData();
    EXPECT_EQ(QFileInfo(data).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              owner | QFile::ExeOwner);

    // A file left readable by others becomes the owner's alone at the next save.
    QFile::setPermissions(PrefsFile(), owner | QFile::ReadGroup | QFile::ReadOther);
    AldricPrefs again;
    // No value was changed, yet the save must still tighten the mode from 0644 to 0600.
    again.SaveData();
    EXPECT_EQ(QFileInfo(PrefsFile()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), owner);
}

TEST_F(AldricPrefsTest, DeepOrOutOfRangeContentCountsAsDamaged)
{
    DialogRecorder dialogs;
    // Well-formed JSON, but 70 arrays inside 3 objects make 73 levels. That counts as damaged as a
    // whole, so even the plain Top of 5 is not read.
    const QByteArray deep = "{\"Kelvora\":{\"Main\":{\"Top\":5,\"x\":" + QByteArray(70, '[') + QByteArray(70, ']') + "}}}";
    WriteFile(deep);
    EXPECT_EQ(AldricPrefs().IntegerValue("Main", "Top", -1), -1);

    // Within the limit the file is read; numbers beyond the signed range count as missing.
    WriteFile("{\"Kelvora\":{\"Main\":{\"Top\":5,\"Huge\":10000000000000000000,\"Float\":1e19,\"Max\":9223372036854775807}}}");
    AldricPrefs prefs;
    EXPECT_EQ(prefs.IntegerValue("Main", "Top", -1), 5);
    // Ten to the nineteenth fits an unsigned 64-bit integer but exceeds the signed maximum of
    // 9223372036854775807; a bare cast would turn it negative.
    EXPECT_EQ(prefs.IntegerValue("Main", "Huge", -1), -1);
    EXPECT_EQ(prefs.IntegerValue("Main", "Float", -1), -1);
    // The largest signed value is still accepted. Reading it by way of a double would round it up
    // to 9223372036854775808, just out of range.
    EXPECT_EQ(prefs.IntegerValue("Main", "Max", -1), 9223372036854775807LL);
    // One recorder serves both objects, so the list holds the damaged file first and then the two
    // refused numbers in the order they were read. Top and Max add nothing.
    EXPECT_EQ(dialogs.messages, (QStringList{"Kelvora.prefs could not be read. It was kept as Kelvora.prefs.unreadable "
                                             "beside the new preferences, which start empty.\n\nFile: " + PrefsFile() + ".unreadable",
                                             "Kelvora.prefs: Main.Huge 10000000000000000000 is not a whole number.",
                                             "Kelvora.prefs: Main.Float 1e19 is not a whole number."}));
}

// A save whose file became a folder or a named pipe is said, naming the file and what stands
// there, once for the close however many times it saves; the pipe is never opened, and a later
// save that can be made is made.
TEST_F(AldricPrefsTest, ASaveThatFailsIsToldOnce)
{
    DialogRecorder dialogs;
    AldricPrefs prefs;
    prefs.SetStringValue("Database", "LastDB", "Books");
    prefs.SaveData();
    ASSERT_TRUE(dialogs.messages.isEmpty());

    // The saved file has to go first, because a folder cannot be made under a name that a file
    // holds.
    QFile::remove(PrefsFile());
    ASSERT_TRUE(QDir().mkpath(PrefsFile()));
    prefs.SaveData();
    // Fails for the same reason as the save before it and must add no second message.
    prefs.SaveData();
    EXPECT_EQ(dialogs.messages,
              QStringList{"Kelvora.prefs could not be saved: it is a folder, not a file.\n\nFile: " + PrefsFile()});
    EXPECT_TRUE(QFileInfo(PrefsFile()).isDir());
    ASSERT_TRUE(QDir(PrefsFile()).removeRecursively());

    dialogs.messages.clear();
    {
        PipeWatch pipe(PrefsFile());
        ASSERT_TRUE(pipe.Made());
        // No save has succeeded since the folder was reported, but a different kind of obstacle
        // now stands at the path, so a new message is expected.
        prefs.SaveData();
        // Opening a named pipe for writing can block until a reader appears, so the save has to
        // recognise the pipe without opening it.
        EXPECT_FALSE(pipe.Opened());
        EXPECT_TRUE(pipe.StillAPipe());
    }
    EXPECT_EQ(dialogs.messages,
              QStringList{"Kelvora.prefs could not be saved: it is a named pipe, not a file.\n\nFile: " + PrefsFile()});
    QFile::remove(PrefsFile());

    // Saved again once it can be; a later failure is said again.
    dialogs.messages.clear();
    // The value set at the start is still in memory after the failed saves, so this one writes
    // "Books" without it being set again.
    prefs.SaveData();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(FileText().contains("Books"));
    QFile::remove(PrefsFile());
    ASSERT_TRUE(QDir().mkpath(PrefsFile()));
    // The same folder message was given earlier in this test; the successful save in between is
    // what allows it to be given again.
    prefs.SaveData();
    EXPECT_EQ(dialogs.messages.size(), 1);
    QDir(PrefsFile()).removeRecursively();
}
