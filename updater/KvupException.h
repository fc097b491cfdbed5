#pragma once

#include <QString>
#include <QStringList>
#include <exception>

namespace Kvup {

// The updater's own error: a message and the stack listing, whose last entry is
// the full name of the function that raised it.
class KvupException : public std::exception
{
public:
    KvupException(const QString& message, const QString& location);

    QString Message() const { return mMessage; }
    QStringList Stack() const { return mStack; }
    const char* what() const noexcept override { return mWhat.constData(); }

    static QString kErrorCantFindLibsFolder(const QString& language = QString());
    static QString kErrorImproperFunction(const QString& language = QString());
    static QString kErrorMissingUpdateURL(const QString& language = QString());

private:
    QString mMessage;
    QStringList mStack;
    QByteArray mWhat;
};

} // namespace Kvup
