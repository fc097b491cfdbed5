#pragma once

#include <QString>

// Every text the updater shows, each looked up by the key "KvupLocale." + its name
// with the English text as the fallback. Placeholders ("<<AppName>>" …) are left
// for the caller to replace; "&" marks an accelerator, "&&" stands for one "&".
namespace KvupLocale {

// The translation of key in the "KvupLocale" context, or english when there is none.
// The language code is accepted for the callers' sake; the installed translator decides.
QString Lookup(const char* key, const QString& english, const QString& language);

QString kArchiveLayoutMessage(const QString& language = QString());
QString kArchiveTooLargeMessage(const QString& language = QString());
QString kBadDownloadMessage(const QString& language = QString());
QString kBinaryInfoInvalidReason(const QString& language = QString());
QString kCancelButton(const QString& language = QString());
QString kCannotSkipVersionsMessage(const QString& language = QString());
QString kDownloadingMessage(const QString& language = QString());
QString kDryRunMessage(const QString& language = QString());
QString kErrorBadUpdateData(const QString& language = QString());
QString kErrorIncorrectPacketMarker(const QString& language = QString());
QString kErrorIncorrectPacketSignature(const QString& language = QString());
QString kErrorNoUpdateData(const QString& language = QString());
QString kErrorPacketTooLarge(const QString& language = QString());
QString kErrorOccurredMessage(const QString& language = QString());
QString kGenericErrorMessage(const QString& language = QString());
QString kInstallButton(const QString& language = QString());
QString kLaterButton(const QString& language = QString());
QString kMainNotice(const QString& language = QString());
QString kMissingAppNameReason(const QString& language = QString());
QString kMissingReason(const QString& language = QString());
QString kNoUpdateInfoMessage(const QString& language = QString());
QString kPaymentRequiredMessage(const QString& language = QString());
QString kProceedButton(const QString& language = QString());
QString kProcessingFileMessage(const QString& language = QString());
QString kQuitButton(const QString& language = QString());
QString kReadyMessage(const QString& language = QString());
QString kReleaseNotesLabel(const QString& language = QString());
QString kRemindMeLaterButton(const QString& language = QString());
QString kSecondaryNoticeMultiple(const QString& language = QString());
QString kSecondaryNoticeOne(const QString& language = QString());
QString kSkipVersionButton(const QString& language = QString());
QString kStopButton(const QString& language = QString());
QString kThisApplication(const QString& language = QString());
QString kTimedOutMessage(const QString& language = QString());
QString kTryAgainButton(const QString& language = QString());
QString kTryLaterButton(const QString& language = QString());
QString kVersionMustBeInFormReason(const QString& language = QString());
QString kVersionsLabel(const QString& language = QString());
QString kWindowTitle(const QString& language = QString());

} // namespace KvupLocale
