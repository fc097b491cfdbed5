#include "updater/Kvup.h"
#include "updater/KvupException.h"
#include "updater/KvupLocale.h"

#include <gtest/gtest.h>

using namespace Kvup;

TEST(KvupVersion, TextsBecomeComparableNumbers)
{
    const struct { const char* text; double number; } cases[] = {
        {"", 0},
        {"2", 2000000.4},
        {"1", 1000000.4},
        {"1.2", 1002000.4},
        {"1.2.3", 1002003.4},
        {"1.2.3 (45)", 1002003.4045},
        {"1.2.3 (0)", 1002003.4},
        {"1.2.3b4", 1002003.2004},
        {"1.2.3B4", 1002003.2004},
        {"1.2.3a12", 1002003.1012},
        {"1.2.3d4", 1002003.0004},
        {"1.2.3.4", 1002003.4},
        {"1.2.3.4.5", 1002003.4},
        {"1..3", 1000003.4},
        {"0.9.99", 9099.4},
        {"1.2.3a1000", 1002003.2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(VersionToDouble(QString::fromUtf8(c.text)), c.number, 1e-7) << c.text;
}

TEST(KvupVersion, MalformedTextsRaiseWithTheTextAndThePlace)
{
    for (const char* text : {"1.2.3b", "V1.2", "1.2.3  (4)", "1.2.3 (x)", "1.2 b4", "1.3.4(232)"}) {
        try {
            VersionToDouble(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const KvupException& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Version is not properly formatted: ") + text);
            EXPECT_EQ(error.Stack().constLast(), QStringLiteral("Kvup.VersionToDouble"));
        }
    }
}

TEST(KvupVersion, StagesOrderDevelopmentAlphaBetaFinal)
{
    EXPECT_LT(VersionToDouble("1.2.3d9"), VersionToDouble("1.2.3a0"));
    EXPECT_LT(VersionToDouble("1.2.3a0"), VersionToDouble("1.2.3b0"));
    EXPECT_LT(VersionToDouble("1.2.3b0"), VersionToDouble("1.2.3"));
    EXPECT_LT(VersionToDouble("1.2.9"), VersionToDouble("1.2.10"));
}

TEST(KvupVersion, TextsFromFiveNumbers)
{
    const struct { qint64 major, minor, third, stage, n; const char* text; } cases[] = {
        {1, 2, 0, 3, 0, "1.2"},
        {1, 2, 3, 3, 45, "1.2.3 (45)"},
        {1, 2, 3, 2, 0, "1.2.3b0"},
        {1, 2, 3, 1, 7, "1.2.3a7"},
        {1, 2, 0, 0, 4, "1.2d4"},
        {0, 9, 0, 3, 0, "0.9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionStringFor(c.major, c.minor, c.third, c.stage, c.n), QString::fromUtf8(c.text));
    // The running program is built as 1.0.0, final, build 0.
    EXPECT_EQ(AppVersionString(), QStringLiteral("1.0"));
}

TEST(KvupVersions, ShownWithThreeNumberedParts)
{
    // As the status bar shows the running version; texts of another form stay as they are.
    const struct { const char* version; const char* shown; } cases[] = {
        {"1", "1.0.0"},          {"1.0", "1.0.0"},   {"1.2.10", "1.2.10"}, {"2.1b3", "2.1.0b3"},
        {"1.3.4 (232)", "1.3.4 (232)"}, {"1.2 (7)", "1.2.0 (7)"}, {"1.2.3.4", "1.2.3.4"}, {"beta", "beta"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayVersion(QString::fromLatin1(c.version)), QString::fromLatin1(c.shown)) << c.version;
    EXPECT_EQ(DisplayVersion(AppVersionString()), QStringLiteral("1.0.0"));
}

TEST(KvupTexts, EnglishTextsAsWrittenAndTheException)
{
    EXPECT_EQ(KvupLocale::kQuitButton(), QStringLiteral("Quit && Install"));
    EXPECT_EQ(KvupLocale::kCancelButton(), QStringLiteral("&Cancel"));
    EXPECT_EQ(KvupLocale::kMainNotice(), QStringLiteral("A new version of <<AppName>> is available!"));
    EXPECT_EQ(KvupLocale::kSecondaryNoticeOne(),
              QStringLiteral("You have version <<ThisVersion>>. Would you like to install version <<NewVersion>>?"));
    EXPECT_EQ(KvupLocale::kErrorOccurredMessage(),
              QStringLiteral("An error has occurred. Would you like to try again now or later?"));
    EXPECT_EQ(KvupLocale::kWindowTitle(), QStringLiteral("Update Available"));
    EXPECT_EQ(KvupException::kErrorMissingUpdateURL(), QStringLiteral("The update URL is missing."));
    EXPECT_EQ(KvupException::kErrorImproperFunction(), QStringLiteral("This function cannot be used on this platform."));
    const KvupException error(QStringLiteral("message"), QStringLiteral("Kvup.Somewhere"));
    EXPECT_EQ(error.Message(), QStringLiteral("message"));
    EXPECT_EQ(error.Stack().constLast(), QStringLiteral("Kvup.Somewhere"));
    EXPECT_STREQ(error.what(), "message");
}
