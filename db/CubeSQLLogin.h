#pragma once

#include <QByteArray>
#include <QString>

// The clear two-phase challenge-response of a cubeSQL login, built on SHA-1.
// The password itself never travels: only a proof mixed with the server's challenge.
class CubeSQLLogin
{
public:
    // Phase 1: lowercase hex SHA-1 of the user name, with a closing NUL (41 bytes).
    static QByteArray UserNameField(const QString& userName);
    // SHA1(SHA1(password)): all the server keeps of a password (20 raw bytes).
    static QByteArray PasswordDoubleHash(const QString& password);
    // Phase 2: SHA1(pool || SHA1(SHA1(password))) (20 raw bytes).
    static QByteArray Proof(const QByteArray& pool, const QString& password);
    static QByteArray ProofFromDoubleHash(const QByteArray& pool, const QByteArray& doubleHash);
};
