/*
 * Turns a name from a script into a path inside the scratch folder: the name is kept only when its
 * cleaned path stays strictly below that folder. The folder is emptied by deleting it and making
 * it again.
 */
#include "client/document/scratchfiles.h"

#include "client/foundation/session.h"

#include <QDir>

namespace kt::document {

QString scratchFilesFolder()
{
    return QDir(foundation::workFolder()).absoluteFilePath(QStringLiteral("tmp/files"));
}

QString pathInsideFolder(const QString &folder, const QString &name)
{
    QString relative = name.trimmed();
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive letter or a leading separator names a place of its own.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char(':')))
        return {};
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
    // Adding the separator before comparing rejects the folder itself and sibling folders such as
    // files2. For example, "a/../../x" cleans to a path outside root, so the result is empty.
    return path.startsWith(root + QLatin1Char('/')) ? path : QString();
}

bool emptyFolder(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists())
        dir.removeRecursively();
    return QDir().mkpath(folder);
}

} // namespace kt::document
