#pragma once

#include "platform/dataset/clientdataset.h"

// Company- and role-specific adjustments of the loaded components (the rows
// of the component query, before they become the metadata).
namespace kt::sessiondata::adjust {

// Overrides stored for related companies (fm_order_com_company rows).
void applyCompanyOverrides(dataset::TClientDataSet &components, dataset::TClientDataSet &companyOverrides);
// This company's overrides, the role's component groups and the user's own sizes.
void applyOwnAdjustments(dataset::TClientDataSet &components);

struct HideFlags {
    int price = 0;
    int vendorId = 0;
    int vendorName = 0;
    int customerId = 0;
    int customerName = 0;
};
// Hides partner codes and names, and prices, as the role says.
void applyRoleHiding(dataset::TClientDataSet &components, const HideFlags &flags);

} // namespace kt::sessiondata::adjust
