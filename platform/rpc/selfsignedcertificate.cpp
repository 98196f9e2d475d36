/*
 * Finds or makes the server's own certificate and private key in a folder. selfSignedCertificate
 * makes the folder owner-only when it is new and takes a lock file in it, so that programs
 * starting together make one pair. It then either checks a pair already there with checkPair, or
 * builds a new one with makePair and writes the key before the certificate through writeWhole.
 * Every OpenSSL object is held by a unique_ptr alias with a matching Freer, so each early return
 * frees what was made so far.
 */
#include "platform/rpc/selfsignedcertificate.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLockFile>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSysInfo>
#include <memory>
#include <optional>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace kt::rpc {

namespace {

// Twenty years, with no leap days: 20 * 365 * 24 * 3600 = 630,720,000 seconds. That fits a long
// even where long is 32 bits.
constexpr long kValiditySeconds = 20L * 365 * 24 * 3600;
constexpr int kLockWaitMs = 30000;

// Turns an OpenSSL free function into a deleter, so each alias below frees its object with the
// function that belongs to it.
template <auto Free> struct Freer {
    template <class T> void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO_free>>;
using Number = std::unique_ptr<BIGNUM, Freer<BN_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION_free>>;

// data points into the BIO's own buffer, so the QByteArray copy has to be made while the BIO is
// still alive.
QByteArray readAll(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(size));
}

// The memory BIO reads bytes in place, so bytes must outlive it. In checkPair the optionals
// holding the text are declared before the BIOs.
Bio memoryOf(const QByteArray &bytes)
{
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

// The names a client may use for this computer, as subjectAltName entries.
QString alternativeNames()
{
    QStringList names{QStringLiteral("DNS:localhost")};
    if (const QString host = QSysInfo::machineHostName(); !host.isEmpty() && host != QLatin1String("localhost"))
        names.prepend(QStringLiteral("DNS:") + host);
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // Link-local and scoped addresses are skipped because they name this computer on one link
        // only.
        if (address.isLinkLocal() || !address.scopeId().isEmpty())
            continue;
        names << QStringLiteral("IP:") + address.toString();
    }
    return names.join(QLatin1Char(','));
}

// Builds one extension from its configuration text, with the certificate as both subject and
// issuer. This is what lets "keyid:always" find the subject key identifier added just before it.
// Returns false when the text does not parse or the extension cannot be added.
bool addExtension(X509 *certificate, int nid, const QString &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.toLatin1().constData()));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// The PEM texts of a new certificate and its key; nothing when OpenSSL fails.
std::optional<std::pair<QByteArray, QByteArray>> makePair()
{
    // A serial of 127 random bits stays positive and below 2^127, so it fits the 20-octet limit of
    // a certificate serial.
    const Key key(EVP_EC_gen("P-256"));
    const Certificate certificate(X509_new());
    const Number serial(BN_new());
    if (!key || !certificate || !serial || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1)
        return std::nullopt;
    X509 *x = certificate.get();
    // An empty host name falls back to "localhost" as the common name.
    const QByteArray commonName = QSysInfo::machineHostName().toUtf8().left(64);
    X509_NAME *name = X509_get_subject_name(x);
    // The && chain stops at the first failure and leaves built false. Version 2 means X.509 v3,
    // and an issuer equal to the subject makes the certificate self-signed. Signing comes last
    // because the signature covers every extension added before it.
    const bool built =
        X509_set_version(x, 2) == 1 && BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(x)) != nullptr
        && X509_gmtime_adj(X509_getm_notBefore(x), -24L * 3600) != nullptr // a client's clock a little behind still accepts it
        && X509_gmtime_adj(X509_getm_notAfter(x), kValiditySeconds) != nullptr && X509_set_pubkey(x, key.get()) == 1
        && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(commonName.isEmpty() ? "localhost" : commonName.constData()), -1, -1, 0) == 1
        && X509_set_issuer_name(x, name) == 1
        && addExtension(x, NID_basic_constraints, QStringLiteral("critical,CA:TRUE"))
        && addExtension(x, NID_subject_key_identifier, QStringLiteral("hash"))
        && addExtension(x, NID_authority_key_identifier, QStringLiteral("keyid:always"))
        && addExtension(x, NID_subject_alt_name, alternativeNames()) && X509_sign(x, key.get(), EVP_sha256()) > 0;
    const Bio certificateText(BIO_new(BIO_s_mem())), keyText(BIO_new(BIO_s_mem()));
    // The key is written as plain PEM, with no cipher, so it needs no pass phrase to be read
    // again.
    if (!built || !certificateText || !keyText || PEM_write_bio_X509(certificateText.get(), x) != 1
        || PEM_write_bio_PrivateKey(keyText.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return std::nullopt;
    return std::pair{readAll(certificateText.get()), readAll(keyText.get())};
}

// QSaveFile writes to a temporary file and renames it on commit, so path holds either its old
// content or all of bytes. When any step fails, error gets the reason and the temporary file is
// not kept.
bool writeWhole(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions, QString *error)
{
    QSaveFile file(path);
    // The permissions are set before a byte is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

std::optional<QByteArray> readFile(const QString &path, const QString &what, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The %1 %2 cannot be read: %3").arg(what, path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// Both files readable, the key the certificate's.
bool checkPair(const ServerTlsOptions &files, QString *error)
{
    const std::optional<QByteArray> certificateText = readFile(files.certificateFile, QStringLiteral("certificate"), error);
    // The key is read only after the certificate was read, so error keeps the reason of the first
    // failure.
    const std::optional<QByteArray> keyText =
        certificateText ? readFile(files.privateKeyFile, QStringLiteral("private key"), error) : std::nullopt;
    if (!keyText)
        return false;
    const Bio certificateBio = memoryOf(*certificateText), keyBio = memoryOf(*keyText);
    const Certificate certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
        *error = QStringLiteral("%1 holds no certificate").arg(files.certificateFile);
        return false;
    }
    // With an empty pass phrase and no callback, an encrypted key fails to load instead of
    // prompting on the console.
    const Key key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, const_cast<char *>("")));
    if (!key) {
        *error = QStringLiteral("%1 holds no usable private key").arg(files.privateKeyFile);
        return false;
    }
    if (X509_check_private_key(certificate.get(), key.get()) != 1) {
        *error = QStringLiteral("The private key %1 is not the key of the certificate %2").arg(files.privateKeyFile, files.certificateFile);
        return false;
    }
    return true;
}

} // namespace

std::optional<SelfSignedCertificate> selfSignedCertificate(const QString &folder, QString *error)
{
    const QDir dir(folder);
    // Only a folder made here is set to owner-only. mkpath also makes missing parent folders, but
    // their permissions are left as they are.
    if (!dir.exists() && (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))) {
        *error = QStringLiteral("The folder %1 cannot be made").arg(folder);
        return std::nullopt;
    }
    // The lock is held until this function returns. A second program waits up to kLockWaitMs and
    // then finds the pair the first one wrote.
    QLockFile lock(dir.filePath(QStringLiteral(".making.lock")));
    if (!lock.tryLock(kLockWaitMs)) {
        *error = QStringLiteral("The folder %1 is locked by another program").arg(folder);
        return std::nullopt;
    }
    SelfSignedCertificate result;
    result.files = {dir.filePath(QStringLiteral("certificate.pem")), dir.filePath(QStringLiteral("private-key.pem"))};
    // Either file alone is of no use (the key is written first): both are made anew.
    if (QFile::exists(result.files.certificateFile) && QFile::exists(result.files.privateKeyFile)) {
        // A pair that was found is returned with made left false.
        if (!checkPair(result.files, error))
            return std::nullopt;
        return result;
    }
    const std::optional<std::pair<QByteArray, QByteArray>> pair = makePair();
    if (!pair) {
        *error = QStringLiteral("OpenSSL could not make a certificate");
        return std::nullopt;
    }
    // The key is written as owner read-write only, and the certificate is also readable by group
    // and others. If the certificate write fails after the key was written, the lone key is made
    // anew on the next call.
    if (!writeWhole(result.files.privateKeyFile, pair->second, QFileDevice::ReadOwner | QFileDevice::WriteOwner, error)
        || !writeWhole(result.files.certificateFile, pair->first,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, error))
        return std::nullopt;
    result.made = true;
    return result;
}

} // namespace kt::rpc
