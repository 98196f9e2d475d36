#pragma once

// Updating the database from an update source (XFunction
// "update_database"): the synchronisation tool compares the versions and
// brings the table structure, the metadata and the program files over.

#include <QString>

namespace kt::document {

class TKTOrder;

// 1 when updated, -1 when refused or failed (the user has been told why).
int updateDatabase(TKTOrder &window, const QString &source);

} // namespace kt::document
