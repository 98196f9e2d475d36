#pragma once

// Private to platform/db: moving values between QVariants and ODBC buffers
// (statement parameters and result columns).

#include "platform/dataset/datapacket.h"
#include "platform/db/odbcapi.h"

#include <QVariantList>
#include <vector>

namespace kt::db::odbc {

// The parameters of one execution, bound to the statement; the buffers live
// as long as this object.
class BoundParameters {
public:
    BoundParameters(SQLHSTMT statement, const QVariantList &values);
    BoundParameters(const BoundParameters &) = delete;
    BoundParameters &operator=(const BoundParameters &) = delete;

private:
    struct Parameter {
        QByteArray data;
        SQLLEN indicator = 0;
    };
    std::vector<Parameter> m_parameters;
};

struct ResultColumn {
    QString name;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    dataset::FieldType fieldType = dataset::FieldType::String;
    int fieldSize = 0;
    bool isLong = false; // read in pieces with SQLGetData
};

// The columns of the statement's result, with the dataset field type each maps to.
std::vector<ResultColumn> describeResult(SQLHSTMT statement);

// Reads every row of the open result into stored dataset values. Returns
// false (having read nothing) when a value turned out longer than its column
// was described: the caller runs the statement again and reads it with
// readAllInPieces.
bool readAllInBlocks(SQLHSTMT statement, const std::vector<ResultColumn> &columns, std::vector<dataset::RowValues> &rows);
void readAllInPieces(SQLHSTMT statement, const std::vector<ResultColumn> &columns, std::vector<dataset::RowValues> &rows);

// Text of a decimal as the stored value of the field type (Currency: exact,
// four places; LargeInt: exact; Float: the nearest double). Null when the
// text is not a number.
QVariant decimalValue(dataset::FieldType type, QByteArrayView text);

} // namespace kt::db::odbc
