#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <memory>

// Keys and certificates made by the test run itself; nothing private is ever stored.
class TestCrypto
{
public:
    // An RSA key pair of the given size.
    explicit TestCrypto(int bits = 2048);
    ~TestCrypto();
    TestCrypto(const TestCrypto&) = delete;
    TestCrypto& operator=(const TestCrypto&) = delete;

    // The public key as hexadecimal DER SubjectPublicKeyInfo.
    QString PublicKeyHex() const;
    // RSA PKCS#1 v1.5 over SHA-256.
    QByteArray Sign(const QByteArray& data) const;
    // "KVUP " + the hexadecimal signature of payload + lineBreak + payload.
    QByteArray Packet(const QByteArray& payload, const QByteArray& lineBreak = "\n") const;

    // A self-signed certificate for 127.0.0.1 with this key, and the key for a server.
    QSslCertificate Certificate() const;
    QSslKey PrivateKey() const;

    // Trusts the certificate in this process only, for every later TLS connection, in
    // place of any test certificate trusted before.
    static void TrustInThisProcess(const QSslCertificate& certificate);

    // The public key of another algorithm (an EC key), hexadecimal DER, to show it is refused.
    static QString ECPublicKeyHex();

private:
    struct Keys;
    std::unique_ptr<Keys> mKeys;
};
