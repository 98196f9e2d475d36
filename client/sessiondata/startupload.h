#pragma once

#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"

#include <functional>

namespace kt::sessiondata {

// What the main window loads once after sign-in: the current company, the
// permissions and the complete document-type metadata (from the local cache
// when it is still valid). Reports progress positions 1…55; throws
// StartupError ("无法读取环境变量") on any failure.
void loadStartupData(MainData &main, TKTDM &dm, const std::function<void(int)> &progress);

// " (a.company_number is null or a.company_number<=1  or a.company_number=N…)"
QString companyCondition(int companyNumber, const QString &companyNumbers);

} // namespace kt::sessiondata
