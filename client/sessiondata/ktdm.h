#pragma once

#include "platform/dataset/clientdataset.h"

#include <QStringList>
#include <array>

class QObject;

namespace kt::sessiondata {

// The document data module: the complete document-type metadata of the
// company, loaded once at start-up and read by every document window,
// structure-only copies of it for new document types, and the cache of
// closed document windows kept for reuse.
class TKTDM {
public:
    TKTDM() = default;
    TKTDM(const TKTDM &) = delete;
    TKTDM &operator=(const TKTDM &) = delete;
    ~TKTDM(); // cached windows go with the module

    dataset::TClientDataSet kt_order_type, kt_table, kt_component, kt_backfill, kt_var, kt_icon, kt_delete_check,
        kt_save_dd, kt_main_image;
    dataset::TClientDataSet empty_order_type, empty_table, empty_component, empty_backfill, empty_var,
        empty_delete_check, empty_save_dd;
    // backfill_table_name + "_" + backfill_field_name of every back-fill definition.
    QStringList aBackFillField;

    // ----- the form cache: slots 0..k-1 hold hidden windows, oldest first; type 0 marks a free slot.
    // The windows are held as objects: this module knows nothing of widgets.
    static constexpr int kCacheSlots = 10;
    std::array<QObject *, kCacheSlots> aFrmCache{};
    std::array<int, kCacheSlots> aFrmCacheType{};

    // Keeps a closing window for reuse; with every slot taken the oldest is released.
    void CacheFrm(QObject *fm, int i_order_type);
    // Takes the oldest cached window of a type out of the cache (nullptr when there is none).
    QObject *takeCachedFrm(int i_order_type);
    // Forgets a window that is being destroyed elsewhere.
    void forgetCachedFrm(QObject *fm);
    void freeFilterForm() {}

private:
    QObject *takeSlot(size_t i);
};

// The one data module of the process (set by the start-up sequence).
extern TKTDM *KTDM;

} // namespace kt::sessiondata
