#pragma once

#include <QDateTime>

#include "platform/dataset/clientdataset.h"

#include <functional>

namespace kt::sessiondata {

// The main window's datasets that every document window consults: company,
// settings, the role's rights and the permission tables, with the loading of
// permissions (loadPV) that fills the permission conditions of the Session.
class MainData {
public:
    dataset::TClientDataSet cds_company, cds_main_setup, cds_main_role, cds_main_fr3, cds_main_dept, cds_main_share,
        cds_main_pv, cds_main_verify, cds_main_template;

    // Loads the permissions; throws StartupError when a read fails.
    void loadPV();
    // Reloads them when ss_setup.last_pv_datetime has become later; errors are logged, not raised.
    void ReloadPV();

    // The role's flag (0 when the role row or the column is missing).
    int roleFlag(const QString &field) const;
    // True when the operator shares his documents with this user for the
    // flag's purpose (f_share_view_list, f_share_modify, f_share_delete).
    bool sharedBy(int operatorNumber, const char *flag) const;

private:
    static QDateTime rightsStamp();
    void loadPV(const QDateTime &stamp);
};

// The one main-window data object of the process.
extern MainData *MainDataSets;

// Reads a query with the data-access helpers; a failure ends start-up.
void readOrFail(dataset::TClientDataSet &ds, const QString &sql);

} // namespace kt::sessiondata
