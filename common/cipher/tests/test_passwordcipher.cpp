/*
 * Checks the cipher's round trips, output format, salting, key handling, the limits of its byte
 * range and the errors Decrypt raises.
 */
#include "common/cipher/passwordcipher.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

using namespace kt::cipher;


TEST(PasswordCipher, RoundTripsEveryCodeUnitFrom1To254UnderSeveralKeys)
{
    QString all;
    // Runs from 1 to 254 because only these code units come back unchanged, as the later test on
    // 255 and wide characters shows.
    for (int c = 1; c <= 254; ++c)
        all += QChar(char16_t(c));
    // The empty key goes through the substitute's first character, and the twenty rounds draw
    // twenty separate salts.
    for (const QString &key : {QStringLiteral("pebblestorm"), QString(), QStringLiteral("k"), QStringLiteral("Ünïcödé")}) {
        for (int round = 0; round < 20; ++round)
            EXPECT_EQ(Decrypt(Encrypt(all, key), key), all) << key.toStdString();
    }
}

TEST(PasswordCipher, LengthIsTwoDigitsPerCodeUnitPlusSaltAllUpperCase)
{
    EXPECT_EQ(Encrypt(QString(), QStringLiteral("pebblestorm")).size(), 2);
    const QString c = Encrypt(QStringLiteral("abc123"), QStringLiteral("pebblestorm"));
    // Six code units plus the salt make seven bytes, which is fourteen digits.
    EXPECT_EQ(c.size(), 14);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{14}$")).match(c).hasMatch()) << c.toStdString();
}

TEST(PasswordCipher, KnownValueWithChosenSalt)
{
    // salt 0x10, text "A" (65), key "p" (112): ((16 + 65) % 255) ^ 112 = 81 ^ 112 = 33 = 0x21
    EXPECT_EQ(Decrypt(QStringLiteral("1021"), QStringLiteral("p")), QStringLiteral("A"));
    // Lower-case digits decode the same, since hexPair accepts both cases.
    EXPECT_EQ(Decrypt(QStringLiteral("1021").toLower(), QStringLiteral("p")), QStringLiteral("A"));
}

TEST(PasswordCipher, SaltIsDrawnEachTime)
{
    QSet<QString> seen;
    for (int i = 0; i < 64; ++i)
        seen.insert(Encrypt(QStringLiteral("secret"), QStringLiteral("pebblestorm")));
    // Over 64 encryptions, more than eight distinct outputs show that the salt varies, without
    // demanding that all of them differ.
    EXPECT_GT(seen.size(), 8);
}

TEST(PasswordCipher, EmptyKeyUsesOnlyFirstCharacterOfSubstitute)
{
    const QString c = Encrypt(QStringLiteral("hello world"), QString());
    EXPECT_EQ(Decrypt(c, QString()), QStringLiteral("hello world"));
    // Every position uses 'A'; a key made of the substitute itself cycles through all 13 characters.
    EXPECT_NE(Decrypt(c, QString::fromUtf16(kEmptyKeySubstitute)), QStringLiteral("hello world"));
    // Key "A" matches because an empty key has length 0, so KeyCycle always returns the
    // substitute's first character.
    EXPECT_EQ(Decrypt(c, QStringLiteral("A")), QStringLiteral("hello world"));
}

TEST(PasswordCipher, KeyLongerThanTextUsesItsFirstCharacters)
{
    const QString c = Encrypt(QStringLiteral("ab"), QStringLiteral("xyz-long-key"));
    // A two-character text consumes only the first two key characters, so a shorter key that
    // shares them decrypts it.
    EXPECT_EQ(Decrypt(c, QStringLiteral("xy")), QStringLiteral("ab"));
}

TEST(PasswordCipher, CodeUnit255AndWideCharacters)
{
    // The encryption of code unit 255 under key "k" (0x6B) is ((salt + 255) % 255) ^ 0x6B.
    // With salt 0xFF it comes back as 0; with salt 0x00 it survives.
    EXPECT_EQ(Decrypt(QStringLiteral("FF6B"), QStringLiteral("k")), QString(QChar(char16_t(0))));
    EXPECT_EQ(Decrypt(QStringLiteral("006B"), QStringLiteral("k")), QString(QChar(char16_t(255))));
    // A code unit above 255 comes back reduced.
    const QString wide = QStringLiteral("中");
    EXPECT_NE(Decrypt(Encrypt(wide, QStringLiteral("pebblestorm")), QStringLiteral("pebblestorm")), wide);
}

TEST(PasswordCipher, MalformedCipherTextIsAConversionError)
{
    // Covers cipher text under four digits, odd lengths, and non-hex characters such as 'G', a
    // space and 'z'.
    const char *bad[] = {"", "A", "AB", "ABC", "ABCDE", "12G4", "12 4", "zz00"};
    for (const char *b : bad)
        EXPECT_THROW(Decrypt(QString::fromLatin1(b), QStringLiteral("pebblestorm")), ConversionError) << b;
}

TEST(PasswordCipher, StoredKeyDefaultsToDeploymentKey)
{
    EXPECT_EQ(storedPasswordKey(), QStringLiteral("pebblestorm"));
}
