/*
 * Makes an RSA key pair with OpenSSL and hands out signatures, packets, a certificate and the
 * private key as Qt types. Keys owns the OpenSSL objects: the key is made in the constructor, the
 * certificate when first asked for, and the destructor frees both. Certificates and private keys
 * cross over to Qt as PEM text through a memory BIO. Trusting a certificate is separate from any
 * instance and changes Qt's default for the whole process.
 */
#include "TestCrypto.h"

#include <QSslConfiguration>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

QByteArray BioText(BIO* bio)
{
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer. QByteArray copies the bytes, so the result
    // outlives BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

QString PublicHex(EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself, and the caller has to release
    // it with OPENSSL_free.
    const int size = i2d_PUBKEY(key, &der);
    const QByteArray bytes(reinterpret_cast<const char*>(der), size);
    OPENSSL_free(der);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

struct TestCrypto::Keys
{
    EVP_PKEY* key = nullptr;
    // Stays null until Certificate is first called; X509_free accepts null.
    X509* certificate = nullptr;
};

TestCrypto::TestCrypto(int bits)
    : mKeys(std::make_unique<Keys>())
{
    mKeys->key = EVP_RSA_gen(static_cast<unsigned>(bits));
}

TestCrypto::~TestCrypto()
{
    X509_free(mKeys->certificate);
    EVP_PKEY_free(mKeys->key);
}

QString TestCrypto::PublicKeyHex() const
{
    return PublicHex(mKeys->key);
}

QByteArray TestCrypto::Sign(const QByteArray& data) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Belongs to context once EVP_DigestSignInit has set it, so it is not freed separately.
    EVP_PKEY_CTX* keyContext = nullptr;
    EVP_DigestSignInit(context, &keyContext, EVP_sha256(), nullptr, mKeys->key);
    EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING);
    size_t size = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    // Without a buffer this call only reports the largest size, 256 bytes for a 2048-bit key. The
    // second call signs and sets the true size, to which the array is then cut.
    EVP_DigestSign(context, nullptr, &size, bytes, data.size());
    QByteArray signature(int(size), '\0');
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size, bytes, data.size());
    EVP_MD_CTX_free(context);
    signature.resize(int(size));
    return signature;
}

QByteArray TestCrypto::Packet(const QByteArray& payload, const QByteArray& lineBreak) const
{
    // The signature covers the payload alone, so another lineBreak leaves it valid.
    return "KVUP " + Sign(payload).toHex() + lineBreak + payload;
}

QSslCertificate TestCrypto::Certificate() const
{
    // Made once and kept, so that later calls return the same certificate.
    if (!mKeys->certificate) {
        X509* certificate = X509_new();
        // Versions count from zero: 2 means X.509 v3, which extensions need.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Starting an hour back makes it valid at once, even for a clock slightly behind.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24);
        X509_set_pubkey(certificate, mKeys->key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        // TLS clients look for an address among the alternative names. X509_add_ext stores a copy,
        // so the extension is freed here.
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(certificate, san, -1);
            X509_EXTENSION_free(san);
        }
        // Signed last, because the signature covers all the fields set above.
        X509_sign(certificate, mKeys->key, EVP_sha256());
        mKeys->certificate = certificate;
    }
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, mKeys->certificate);
    const QSslCertificate result(BioText(bio), QSsl::Pem);
    BIO_free(bio);
    return result;
}

QSslKey TestCrypto::PrivateKey() const
{
    BIO* bio = BIO_new(BIO_s_mem());
    // Written without a cipher, so QSslKey needs no passphrase to read it.
    PEM_write_bio_PrivateKey(bio, mKeys->key, nullptr, nullptr, 0, nullptr, nullptr);
    const QSslKey key(BioText(bio), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    BIO_free(bio);
    return key;
}

void TestCrypto::TrustInThisProcess(const QSslCertificate& certificate)
{
    // In place of a test certificate trusted earlier: all are named 127.0.0.1, and an
    // earlier one of that name would be taken as the issuer and fail the check.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Beginning with the system's list instead of the current default is what drops an earlier
    // test certificate.
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    authorities << certificate;
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QString TestCrypto::ECPublicKeyHex()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    const QString hex = PublicHex(key);
    EVP_PKEY_free(key);
    return hex;
}
