#pragma once

// The folder a script's downloads for opening go to (tmp/files under the
// client's work folder) and the names allowed in it. The folder is emptied
// before each such download, so a name from a script must never reach a
// place outside it.

#include <QString>

namespace kt::document {

// tmp/files under Session.work_dir (the current folder when none is set).
QString scratchFilesFolder();

// `name` (either separator) below `folder`; empty when the name is blank,
// absolute or climbs out of the folder.
QString pathInsideFolder(const QString &folder, const QString &name);

// Deletes everything below the folder and makes sure the folder exists;
// false when it cannot be made.
bool emptyFolder(const QString &folder);

} // namespace kt::document
