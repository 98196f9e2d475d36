#pragma once

// The description and starter files, compiled in by cmake/embedfiles.cmake.

#include <QByteArray>
#include <QList>
#include <QString>

namespace kt::schema::detail {

struct EmbeddedFile {
    QString path;       // relative to database/, e.g. "schema/fm.schema"
    QByteArray content; // UTF-8
};

// Every embedded file, in the order the build lists them.
QList<EmbeddedFile> embeddedFiles();

// The content of one embedded file; throws SchemaError when it is not embedded.
QByteArray embeddedFile(const QString &path);

} // namespace kt::schema::detail
