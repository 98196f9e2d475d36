#pragma once

#include <QString>
#include <stdexcept>

namespace kt::cipher {

// The keyed scrambler that every stored password of the system goes through.
// It turns a text into upper-case hexadecimal digits (a random salt byte
// first, then one byte value per UTF-16 code unit) and back. It hides
// passwords from casual reading; it is not cryptography.

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The key under which every stored password of an installation is written.
QString storedPasswordKey();

// The key that stands in for an empty one (only its first character is used).
inline constexpr char16_t kEmptyKeySubstitute[] = u"Amber   Field";

QString Encrypt(const QString &text, const QString &key);
// Throws ConversionError on malformed input: fewer than four digits, an odd
// number of digits, or a character that is not hexadecimal.
QString Decrypt(const QString &cipherText, const QString &key);

} // namespace kt::cipher
