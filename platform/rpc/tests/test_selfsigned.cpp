/*
 * Tests selfSignedCertificate on a folder. The first call makes a self-signed certificate and EC
 * key, and later calls find and reuse them. A missing certificate leads to a new pair. Files that
 * exist but cannot be used are reported by name and left untouched.
 */
#include "platform/rpc/selfsignedcertificate.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kt::rpc;

namespace {

// Empty when the file cannot be opened, for example when the key path is a folder.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns only from this helper, so the calling test carries on after a failed open.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// All group and other bits; the key file must have none of them.
constexpr QFileDevice::Permissions kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                   | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

TEST(SelfSignedCertificate, IsMadeOnceAndFoundAfterwards)
{
    QTemporaryDir dir;
    // A nested folder that does not exist yet, so making the pair must also create the folders.
    const QString folder = dir.filePath(QStringLiteral("etc/tls"));
    QString error;
    const std::optional<SelfSignedCertificate> first = selfSignedCertificate(folder, &error);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_TRUE(first->made);
    const QSslCertificate certificate = QSslCertificate::fromPath(first->files.certificateFile).value(0);
    ASSERT_FALSE(certificate.isNull());
    EXPECT_TRUE(certificate.isSelfSigned());
    EXPECT_FALSE(QSslKey(contents(first->files.privateKeyFile), QSsl::Ec).isNull()) << "an EC key Qt can use";
    EXPECT_EQ(QFile::permissions(first->files.privateKeyFile) & kGroupOrOther, QFileDevice::Permissions())
        << "only its owner reads the key";
    // The listing must hold the two names and nothing else, hidden files included.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("certificate.pem"), QStringLiteral("private-key.pem")}))
        << "no temporary file or lock is left behind";

    const std::optional<SelfSignedCertificate> second = selfSignedCertificate(folder, &error);
    ASSERT_TRUE(second) << error.toStdString();
    EXPECT_FALSE(second->made);
    // Found again rather than made: the very same certificate is read back.
    EXPECT_EQ(QSslCertificate::fromPath(second->files.certificateFile).value(0), certificate) << "the same certificate again";

    // Without its certificate the key is of no use: a new pair is made.
    QFile::remove(first->files.certificateFile);
    const std::optional<SelfSignedCertificate> third = selfSignedCertificate(folder, &error);
    ASSERT_TRUE(third) << error.toStdString();
    EXPECT_TRUE(third->made);
    EXPECT_NE(QSslCertificate::fromPath(third->files.certificateFile).value(0), certificate);
}

TEST(SelfSignedCertificate, FilesThatCannotBeUsedAreReportedAndKept)
{
    QTemporaryDir other;
    QString error;
    // A valid pair in another folder supplies a key that belongs to a different certificate.
    const std::optional<SelfSignedCertificate> another = selfSignedCertificate(other.path(), &error);
    ASSERT_TRUE(another) << error.toStdString();
    const struct {
        const char *what;
        std::function<void(const ServerTlsOptions &)> spoil;
        const char *named; // which file the reason names
    } cases[] = {
        {"a key that is not PEM", [](const ServerTlsOptions &f) { overwrite(f.privateKeyFile, "not a key"); }, "private-key.pem"},
        {"the key of another certificate",
         [&](const ServerTlsOptions &f) { overwrite(f.privateKeyFile, contents(another->files.privateKeyFile)); }, "private-key.pem"},
        {"a key that is a folder",
         [](const ServerTlsOptions &f) {
             QFile::remove(f.privateKeyFile);
             QDir().mkpath(f.privateKeyFile);
         },
         "private-key.pem"},
        {"a certificate that is not PEM", [](const ServerTlsOptions &f) { overwrite(f.certificateFile, "-----BEGIN CERTIFICATE-----\nxx\n"); },
         "certificate.pem"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const std::optional<SelfSignedCertificate> made = selfSignedCertificate(dir.path(), &error);
        ASSERT_TRUE(made) << error.toStdString();
        c.spoil(made->files);
        // A snapshot taken after spoiling, so the check after the call shows that the call wrote
        // nothing.
        const QByteArray certificate = contents(made->files.certificateFile);
        // Cleared so that the name check sees only this call's reason.
        error.clear();
        EXPECT_FALSE(selfSignedCertificate(dir.path(), &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(contents(made->files.certificateFile), certificate) << c.what << ": nothing is replaced behind the administrator's back";
    }
}
