#include "support/TestHttpServer.h"
#include "updater/Kvup.h"
#include "updater/KvupLocale.h"
#include "updater/UpdateInformation.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace Kvup;
using json = nlohmann::ordered_json;

namespace {

const QString kForms = QStringLiteral(
    "Version must be in one of these forms: 1, 1.2, 1.2.3, 1.2d4, 1.2a4, 1.2b4, 1.2.4b4, 1.3.4 (232), etc.");

UpdateInformation Record(const char* text)
{
    return UpdateInformation(json::parse(text));
}

} // namespace

TEST(KvupRecords, PlainRecordTakesItsDefaults)
{
    UpdateInformation record = Record(R"({"AppName": "X", "Version": "1.2"})");
    EXPECT_EQ(record.InvalidReason(), QString());
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(record.StageCode(), 3);
    EXPECT_TRUE(record.UseTransparency);
    EXPECT_FALSE(record.RequiresPayment);
    EXPECT_FALSE(record.MacBinary || record.WindowsBinary || record.LinuxBinary);
    EXPECT_EQ(record.PlatformBinary(), nullptr);
    EXPECT_NEAR(record.VersionAsDouble(), 1002000.4, 1e-7);
}

TEST(KvupRecords, VersionFormsAndReasons)
{
    for (const char* version : {"1", "1.2.3", "1.2d4", "1.2B4", "1.2.4b4", "1.3.4 (232)"}) {
        UpdateInformation record;
        record.AppName = "X";
        record.Version = version;
        EXPECT_TRUE(record.IsValid()) << version;
    }
    for (const char* version : {"", "1.2.3.4", "1.2b", "1.2 b4", "1.3.4(232)", "V1.2", "1.2.3 "}) {
        UpdateInformation record;
        record.AppName = "X";
        record.Version = version;
        EXPECT_FALSE(record.IsValid()) << version;
        EXPECT_EQ(record.InvalidReason(), kForms) << version;
    }
    UpdateInformation both;
    both.Version = "x";
    EXPECT_FALSE(both.IsValid());
    EXPECT_EQ(both.InvalidReason(), kForms);
    both.Version = "1.2";
    both.AppName = "  ";
    EXPECT_FALSE(both.IsValid());
    EXPECT_EQ(both.InvalidReason(), QStringLiteral("Missing app name"));
}

TEST(KvupRecords, DownloadRecordReasons)
{
    const struct { const char* element; const char* reason; } cases[] = {
        {R"({"AppName": "X", "Version": "1.2", "MacBinary": {}})", "Mac Binary information is not valid: Missing Hash"},
        {R"({"AppName": "X", "Version": "1.2", "MacBinary": {"Hash": "ab"}})",
         "Mac Binary information is not valid: Missing URL"},
        {R"({"AppName": "X", "Version": "1.2", "MacBinary": {"Hash": "ab", "URL": "u"}})", ""},
        {R"({"AppName": "X", "Version": "1.2", "WindowsBinary": {"Hash": "ab", "URL": "u"}})",
         "Windows Binary information is not valid: Missing Executable Name"},
        {R"({"AppName": "X", "Version": "1.2", "LinuxBinary": {"Hash": "ab", "URL": "u"}})",
         "Linux Binary information is not valid: Missing Executable Name"},
        // The packet cannot lift the requirement of an executable name.
        {R"({"AppName": "X", "Version": "1.2", "LinuxBinary": {"Hash": "ab", "URL": "u", "IsExecutableNameRequired": false}})",
         "Linux Binary information is not valid: Missing Executable Name"},
        {R"({"AppName": "X", "Version": "1.2", "LinuxBinary": {"Hash": "ab", "URL": "u", "ExecutableName": "Kelvora"}})", ""},
    };
    for (const auto& c : cases) {
        UpdateInformation record = Record(c.element);
        EXPECT_EQ(record.IsValid(), QString::fromUtf8(c.reason).isEmpty()) << c.element;
        EXPECT_EQ(record.InvalidReason(), QString::fromUtf8(c.reason)) << c.element;
    }
    EXPECT_NE(Record(R"({"LinuxBinary": {}})").PlatformBinary(), nullptr);
}

TEST(KvupRecords, ValuesOfAnotherTypeAreBadData)
{
    for (const char* element : {R"({"Version": 1.2})", R"({"AppName": null})", R"({"RequiresPayment": "yes"})",
                                R"({"MacBinary": "x"})", R"({"LinuxBinary": {"URL": 5}})"}) {
        EXPECT_ANY_THROW(Record(element)) << element;
    }
    // Unknown keys are passed over.
    EXPECT_NO_THROW(Record(R"({"Colour": 3, "Version": "1"})"));
}

TEST(KvupRecords, StageCodesAndFileNames)
{
    const struct { const char* version; qint64 stage; } stages[] = {
        {"2.0d2", 0}, {"2.0a1", 1}, {"2.0b3", 2}, {"2.0B3", 2}, {"2.0", 3}, {"2.0 (17)", 3}};
    for (const auto& c : stages) {
        UpdateInformation record;
        record.Version = c.version;
        EXPECT_EQ(record.StageCode(), c.stage) << c.version;
    }
    const struct { const char* url; const char* name; } names[] = {
        {"https://example.org/dl/App%20Update.zip", "App Update.zip"},
        {"https://example.org/file.zip?x=1", "file.zip?x=1"},
        {"https://example.org/dl/", ""},
        {"", ""},
        {"plain.zip", "plain.zip"},
    };
    for (const auto& c : names) {
        BinaryInformation binary(true);
        binary.URL = c.url;
        EXPECT_EQ(binary.FileName(), QString::fromUtf8(c.name)) << c.url;
    }
}

TEST(KvupRecords, JSONFormGivesTheSameKeysBack)
{
    UpdateInformation record = Record(
        R"({"AppName": "Kelvora", "Version": "1.0.1", "LinuxBinary": {"URL": "u", "Hash": "h", "ExecutableName": "Kelvora"},
            "MacBinary": {"URL": "m", "Hash": "mh"}, "Extra": 1})");
    const json expected = json::parse(
        R"({"AppName": "Kelvora", "ImageURL": "", "LinuxBinary": {"Hash": "h", "URL": "u", "ExecutableName": "Kelvora"},
            "MacBinary": {"Hash": "mh", "URL": "m"}, "MinimumRequiredVersion": "", "ReleaseNotes": "",
            "RequiresPayment": false, "UseTransparency": true, "Version": "1.0.1"})");
    EXPECT_EQ(record.ToJSON(), expected);
    // What the JSON form says builds the same record again.
    EXPECT_EQ(UpdateInformation(record.ToJSON()).ToJSON(), expected);
}

TEST(KvupRecords, PictureFetchedOnceAfterSuccessAndAgainAfterFailure)
{
    TestHttpServer server;
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server.Set("/pic.png", 200, png);

    UpdateInformation good;
    good.ImageURL = "  " + server.Url("/pic.png") + " ";
    EXPECT_EQ(good.Image().size(), QSize(4, 3));
    EXPECT_EQ(good.Image().size(), QSize(4, 3));
    EXPECT_EQ(server.Count("/pic.png"), 2);   // one HEAD and one GET

    UpdateInformation missing;
    missing.ImageURL = server.Url("/none.png");
    EXPECT_TRUE(missing.Image().isNull());
    EXPECT_TRUE(missing.Image().isNull());
    EXPECT_EQ(server.Count("/none.png"), 4);

    UpdateInformation none;
    EXPECT_TRUE(none.Image().isNull());
}

TEST(KvupRecords, CopyingByNameLeavesObjectsAndArrays)
{
    QString text = "keep";
    bool flag = false;
    const KvupProperties properties{TextProperty("Name", text), BooleanProperty("Flag", flag)};
    JSONToProperties(json::parse(R"({"Name": {"a": 1}, "Flag": true, "flag": false})"), properties);
    EXPECT_EQ(text, QStringLiteral("keep"));
    EXPECT_TRUE(flag);
}
