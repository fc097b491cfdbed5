/*
 * Supplies the updater's texts, each from a small function that asks Lookup for the translation
 * under its own key and falls back to the English wording written here. The functions are produced
 * by one macro, so the list below pairs names with English texts.
 */
#include "updater/KvupLocale.h"

#include <QCoreApplication>

namespace KvupLocale {

// The keys of KvupException come through here as well and share the "KvupLocale" context, so a
// translation file has to list them there.
QString Lookup(const char* key, const QString& english, const QString& language)
{
    Q_UNUSED(language);
    const QString translated = QCoreApplication::translate("KvupLocale", key);
    // When no translation is installed, translate returns the key it was given; showing that to
    // the user is what this test prevents.
    if (translated.isEmpty() || translated == QLatin1String(key))
        return english;
    return translated;
}

// The name serves twice, as the function and as the end of its key: kCancelButton looks up
// "KvupLocale.kCancelButton". The English text must be a literal, as QStringLiteral requires.
#define KVUP_TEXT(name, english) \
    QString name(const QString& language) { return Lookup("KvupLocale." #name, QStringLiteral(english), language); }

// A translation has to keep the placeholders. The update window replaces <<ExecutableName>> with
// exact case, while it finds <<AppName>> and the version placeholders in either case. A new entry
// also needs its declaration in the header, which holds the default argument.
KVUP_TEXT(kArchiveLayoutMessage, "The downloaded file holds no <<ExecutableName>>, neither at its top nor inside one folder.")
KVUP_TEXT(kArchiveTooLargeMessage, "The downloaded file would unpack to more than <<Size>> MB, or to more than <<Ratio>> times its own size.")
KVUP_TEXT(kBadDownloadMessage, "The downloaded file appears to be corrupted.")
KVUP_TEXT(kBinaryInfoInvalidReason, "Binary information is not valid")
KVUP_TEXT(kCancelButton, "&Cancel")
KVUP_TEXT(kCannotSkipVersionsMessage, "You cannot skip versions until you have updated to version <<Version>> or beyond.")
KVUP_TEXT(kDownloadingMessage, "Downloading...")
KVUP_TEXT(kDryRunMessage, "(Dry run, not really installing)")
KVUP_TEXT(kErrorBadUpdateData, "The update data cannot be read.")
KVUP_TEXT(kErrorIncorrectPacketMarker, "The update packet signature marker was incorrect.")
KVUP_TEXT(kErrorIncorrectPacketSignature, "The RSA signature of the update packet cannot be verified.")
KVUP_TEXT(kErrorNoUpdateData, "No update data was available.")
KVUP_TEXT(kErrorPacketTooLarge, "The update packet is larger than <<Size>> KB.")
KVUP_TEXT(kErrorOccurredMessage, "An error has occurred. Would you like to try again now or later?")
KVUP_TEXT(kGenericErrorMessage, "An error has occurred.")
KVUP_TEXT(kInstallButton, "Install Update")
KVUP_TEXT(kLaterButton, "Later")
KVUP_TEXT(kMainNotice, "A new version of <<AppName>> is available!")
KVUP_TEXT(kMissingAppNameReason, "Missing app name")
KVUP_TEXT(kMissingReason, "Missing")
KVUP_TEXT(kNoUpdateInfoMessage, "NO UPDATE INFORMATION")
KVUP_TEXT(kPaymentRequiredMessage, "This update is not free and will require payment. Proceed anyway?")
KVUP_TEXT(kProceedButton, "Proceed")
KVUP_TEXT(kProcessingFileMessage, "Processing file...")
KVUP_TEXT(kQuitButton, "Quit && Install")
KVUP_TEXT(kReadyMessage, "Ready to install")
KVUP_TEXT(kReleaseNotesLabel, "Release Notes:")
KVUP_TEXT(kRemindMeLaterButton, "Remind Me Later")
KVUP_TEXT(kSecondaryNoticeMultiple, "You have version <<ThisVersion>> and there are multiple updates available. Install one?")
KVUP_TEXT(kSecondaryNoticeOne, "You have version <<ThisVersion>>. Would you like to install version <<NewVersion>>?")
KVUP_TEXT(kSkipVersionButton, "Skip Version")
KVUP_TEXT(kStopButton, "Stop")
KVUP_TEXT(kThisApplication, "this application")
KVUP_TEXT(kTimedOutMessage, "The operation has timed out.")
KVUP_TEXT(kTryAgainButton, "Try Again")
KVUP_TEXT(kTryLaterButton, "Try Later")
KVUP_TEXT(kVersionMustBeInFormReason, "Version must be in one of these forms")
KVUP_TEXT(kVersionsLabel, "Available Versions:")
KVUP_TEXT(kWindowTitle, "Update Available")

#undef KVUP_TEXT

} // namespace KvupLocale
