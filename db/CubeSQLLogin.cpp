/*
 * Builds the two fields a login sends: the hashed user name, and a proof that hashes the server's
 * challenge together with the twice-hashed password.
 */
#include "db/CubeSQLLogin.h"

#include <QCryptographicHash>

namespace {
QByteArray Sha1(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}
}

QByteArray CubeSQLLogin::UserNameField(const QString& userName)
{
    QByteArray field = Sha1(userName.toUtf8()).toHex();
    field.append('\0');
    return field;
}

QByteArray CubeSQLLogin::PasswordDoubleHash(const QString& password)
{
    // The inner digest is hashed again as its 20 raw bytes, not as hex text.
    return Sha1(Sha1(password.toUtf8()));
}

QByteArray CubeSQLLogin::Proof(const QByteArray& pool, const QString& password)
{
    return ProofFromDoubleHash(pool, PasswordDoubleHash(password));
}

QByteArray CubeSQLLogin::ProofFromDoubleHash(const QByteArray& pool, const QByteArray& doubleHash)
{
    return Sha1(pool + doubleHash);
}
