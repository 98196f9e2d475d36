#pragma once

#include <QString>

namespace kt::formula {

// The pinyin initials of a text: every Chinese character of GB2312 becomes
// the lower-case initial of its reading (first level by the standard code
// ranges, second level from a table), every other character is kept; the
// result is lower-cased ("XChnToPy").
QString ChnToPy(const QString &text);

// The two-byte GB2312 code (0xB0A1 …) of a hanzi, or 0 when it has none.
quint16 gb2312Code(char16_t c);

} // namespace kt::formula
