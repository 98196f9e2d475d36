#include "client/document/databaseupdate.h"

#include "client/document/ktorder.h"
#include "client/foundation/laterfeatures.h"

namespace kt::document {

int updateDatabase(TKTOrder &window, const QString &)
{
    // The synchronisation tool comes with a later version.
    return foundation::FeatureNotYetAvailable(QStringLiteral("数据库更新"), window.windowCaption());
}

} // namespace kt::document
