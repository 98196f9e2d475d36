/*
 * Scrambles passwords into upper-case hexadecimal text and back with a cycling key. Encrypt writes
 * a random salt byte, then chains each code unit onto the previous output byte before XOR with the
 * next key character. Decrypt walks the same chain in the same order. KeyCycle supplies the key
 * characters, and appendHex and hexPair write and read the byte pairs.
 */
#include "common/cipher/passwordcipher.h"
#include "common/cipher/cipherkey.h"

#include <QRandomGenerator>

namespace kt::cipher {

namespace {

// Walks the key positions 1, 2, …, L, 1, 2, … With an empty key the
// substitute key is used but L stays 0, so every position is its first character.
class KeyCycle {
public:
    explicit KeyCycle(const QString &key)
        : m_length(key.size()), m_key(key.isEmpty() ? QString::fromUtf16(kEmptyKeySubstitute) : key) {}

    int next()
    {
        // With key "xyz" the positions run 1, 2, 3, 1; with length 0 the comparison fails every
        // time, so the position stays 1.
        m_position = m_position < m_length ? m_position + 1 : 1;
        return m_key.at(m_position - 1).unicode();
    }

private:
    qsizetype m_length;
    QString m_key;
    qsizetype m_position = 0;
};

void appendHex(QString &out, int value)
{
    QString digits = QString::number(value, 16).toUpper();
    // Pads a single digit so each value takes exactly two digits, e.g. 10 becomes "0A".
    if (digits.size() < 2)
        out += QLatin1Char('0');
    out += digits;
}

int hexPair(const QString &text, qsizetype at)
{
    int value = 0;
    for (qsizetype i = at; i < at + 2; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            throw ConversionError("'" + text.mid(at, 2).toStdString() + "' is not a valid hexadecimal value");
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

QString storedPasswordKey()
{
    return QString::fromUtf16(KT_PASSWORD_KEY_TEXT);
}

QString Encrypt(const QString &text, const QString &key)
{
    KeyCycle cycle(key);
    // The random first byte feeds the whole chain, so the same text encrypts differently each
    // time.
    int previous = int(QRandomGenerator::global()->bounded(256));
    QString out;
    out.reserve(2 + 2 * text.size());
    appendHex(out, previous);
    for (QChar c : text) {
        const int keyChar = cycle.next();
        previous = ((previous + c.unicode()) % 255) ^ keyChar;
        appendHex(out, previous);
    }
    return out;
}

QString Decrypt(const QString &cipherText, const QString &key)
{
    if (cipherText.size() < 4)
        throw ConversionError("cipher text too short");
    if (cipherText.size() % 2 != 0)
        throw ConversionError("cipher text has an odd number of digits");
    KeyCycle cycle(key);
    int previous = hexPair(cipherText, 0);
    QString out;
    out.reserve(cipherText.size() / 2);
    for (qsizetype pos = 2; pos < cipherText.size(); pos += 2) {
        const int value = hexPair(cipherText, pos);
        const int d = value ^ cycle.next();
        // Undoes (previous + code) % 255: with salt 0x10, value 0x21 and key 'p', d is 81 and the
        // code is 81 - 16 = 65, 'A'.
        const int code = previous < d ? d - previous : d - previous + 255;
        out += QChar(char16_t(code));
        previous = value;
    }
    return out;
}

} // namespace kt::cipher
