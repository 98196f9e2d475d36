/*
 * Looks up one compiled-in file by exact path with a linear scan, and throws SchemaError when no
 * path matches.
 */
#include "database/embeddedfiles.h"

#include "database/schema.h"

namespace kt::schema::detail {

QByteArray embeddedFile(const QString &path)
{
    for (const EmbeddedFile &file : embeddedFiles()) {
        if (file.path == path)
            return file.content;
    }
    throw SchemaError("no embedded file " + path.toStdString());
}

} // namespace kt::schema::detail
