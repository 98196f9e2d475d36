#pragma once

// Document codes: the text people read and print, built from the document
// type's numbering rule with date parts and a counter per day, month or year.

#include <QDate>
#include <QString>

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

// The period the counter of a rule belongs to on a date: "yyyy-MM-dd" when the
// rule has 日, "yyyy-MM" when it has 月, "yyyy" when it has 年, else "".
QString documentCodePeriod(const QString &rule, const QDate &date);

// The code a rule gives for a counter on a date: the longest run of "0"
// becomes the counter (its last digits), then year, month and day parts.
QString formatDocumentCode(const QString &rule, int counter, const QDate &date);

// Draws the next counter of the rule (committed by its own call, up to four
// attempts) and writes the code into column order_num_field of the master row
// of the working and the stored copy. 1, or -1 when no counter was obtained.
int saveData_getNum(model::DocumentModel &document, const QString &num_rule_number, const QString &num_rule_str,
                    const QString &order_num_field);

} // namespace kt::saving
