#pragma once

// Rows of the system database written as readable text: the document types,
// menus and other metadata of the starter company live in database/metadata/
// in this form, and the database tool loads them into a new database.
//
//   # a comment
//   defaults:                      values for every following row whose table has the column
//     order_type_number: 201
//   fm_order_type:                 a row of fm_order_type
//     order_type_name: 采购订单
//     formula_after_load_data: |   a block: the more-indented lines that follow
//       XSetValue('head', 'order_date', XGetDate());
//     remark: ~                    NULL
//     caption_name: " 数量 "       quotes keep blanks
//     icon_image_png: base64:iVBORw0KGgo...
//     main_image32: file:images/purchase-32.png   a file beside the source
//
// A new "defaults:" replaces the previous defaults. Values are converted to
// their column's type (INT, FLOAT, NVARCHAR(n), DATETIME as yyyy-mm-dd
// hh:mm:ss, TEXT, IMAGE as base64 or as a file reference) and bound as
// parameters. A file reference is a path relative to the source's folder.

#include "database/schema.h"

#include <QList>
#include <QPair>
#include <QVariant>
#include <functional>
#include <optional>

namespace kt::db {
class Transaction;
}

namespace kt::schema {

struct SourceRow {
    QString table;
    QList<QPair<QString, QVariant>> values; // column → typed value (invalid: NULL)
    int line = 0;
};

// The content of a file that a source refers to, by its path relative to
// database/ ("metadata/images/a.png"); nullopt when there is no such file.
using MetadataFileReader = std::function<std::optional<QByteArray>(const QString &path)>;

// Reads the files compiled into the library with the sources.
std::optional<QByteArray> readEmbeddedMetadataFile(const QString &path);

// Parses a source against the schema; throws SchemaError naming file:line for
// an unknown table or column, a value of the wrong type, malformed text or a
// file reference that names no file.
QList<SourceRow> parseMetadataSource(const Schema &schema, const SourceText &source,
                                     const MetadataFileReader &readFile = readEmbeddedMetadataFile);

// Inserts the rows in order; throws db::DbError.
void loadMetadataRows(db::Transaction &transaction, const QList<SourceRow> &rows);

// The metadata sources compiled into the library (database/metadata/*.ktm), in file-name order.
QList<SourceText> embeddedMetadataSources();

} // namespace kt::schema
