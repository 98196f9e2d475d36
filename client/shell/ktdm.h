#pragma once

#include "platform/dataset/clientdataset.h"

#include <QStringList>

namespace kt::shell {

// The document data module: the complete document-type metadata of the
// company, loaded once at start-up and read by every document window, and
// structure-only copies of it for new document types.
class TKTDM {
public:
    dataset::TClientDataSet kt_order_type, kt_table, kt_component, kt_backfill, kt_var, kt_icon, kt_delete_check,
        kt_save_dd, kt_main_image;
    dataset::TClientDataSet empty_order_type, empty_table, empty_component, empty_backfill, empty_var,
        empty_delete_check, empty_save_dd;
    // backfill_table_name + "_" + backfill_field_name of every back-fill definition.
    QStringList aBackFillField;
};

// The one data module of the process (set by the start-up sequence).
extern TKTDM *KTDM;

} // namespace kt::shell
