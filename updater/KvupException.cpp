/*
 * Builds the updater's error object and supplies three of its message texts, translated through
 * KvupLocale::Lookup with English as the fallback.
 */
#include "updater/KvupException.h"

#include "updater/KvupLocale.h"

namespace Kvup {

// The UTF-8 copy is kept as a member because what() returns a pointer into it, which stays valid
// as long as the exception does.
KvupException::KvupException(const QString& message, const QString& location)
    : mMessage(message)
    , mStack{location}
    , mWhat(message.toUtf8())
{
}

QString KvupException::kErrorCantFindLibsFolder(const QString& language)
{
    return KvupLocale::Lookup("KvupException.kErrorCantFindLibsFolder",
                              QStringLiteral("Can’t locate this applications Libs folder."), language);
}

QString KvupException::kErrorImproperFunction(const QString& language)
{
    return KvupLocale::Lookup("KvupException.kErrorImproperFunction",
                              QStringLiteral("This function cannot be used on this platform."), language);
}

QString KvupException::kErrorMissingUpdateURL(const QString& language)
{
    return KvupLocale::Lookup("KvupException.kErrorMissingUpdateURL", QStringLiteral("The update URL is missing."),
                              language);
}

} // namespace Kvup
