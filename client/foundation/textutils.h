#pragma once

#include <QString>

// Small text helpers shared by the whole client: SQL quoting, case-insensitive
// replacement, amounts in Chinese capital numerals and numeric display formats.
namespace kt::foundation {

// Every "'" doubled, then blanks trimmed at both ends.
QString QuoteSql(const QString &text);

// Every occurrence of oldText replaced by newText, letter case ignored.
QString ReplaceAllIgnoreCase(const QString &text, const QString &oldText, const QString &newText);

// The amount in Chinese capital financial numerals (壹拾贰元叁角); empty for 0.
QString MoneyInWords(double amount);

// ",0." + d zeros + ";-,0." + d zeros; d = decimals when > 0, else 2.
QString DisplayFormat(int decimals);

// Inverse of DisplayFormat; 2 for a format without the separators.
int DecimalsOfFormat(const QString &format);

} // namespace kt::foundation
