#pragma once

#include <QByteArray>
#include <QString>

namespace kt::dataset {
class TClientDataSet;
}

// The print templates of the client: the rows of ss_fr3 kept for the life
// of the client in the main window's cds_main_fr3, each reloaded whenever
// the stored copy is newer than the cached one, and the templates a role is
// offered for a document type.
namespace kt::document::printcache {

// The templates offered for a document type (ss_fr3_order rows, in
// show_index then operate_datetime order) to the signed-in role: printing
// (design false) or designing; every template of the type when the role
// has f_all_print_view (f_all_print_design).
void readOffered(dataset::TClientDataSet &offered, int orderType, bool design);

// Makes the cached row of a template current in cds_main_fr3, loading or
// reloading it when the stored copy is newer; false when the template does
// not exist. byName: the key is fr3_name, else fr3_number.
bool refreshByNumber(int fr3Number);
bool refreshByName(const QString &fr3Name);

// The cache (cds_main_fr3); its current row is the template last made current.
dataset::TClientDataSet &cache();

// Writes a template from the designer back into ss_fr3 (fr3_file,
// modify_number, modify_datetime = server time); false (after telling the
// user) when the row is gone or the save failed.
bool storeTemplate(int fr3Number, const QByteArray &content);

} // namespace kt::document::printcache
