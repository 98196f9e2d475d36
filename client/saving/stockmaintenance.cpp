#include "client/saving/stockmaintenance.h"

#include "client/foundation/laterfeatures.h"
#include "client/model/documentmodel.h"

namespace kt::saving {

int checkStock(model::DocumentModel &document)
{
    return foundation::FeatureNotYetAvailable(QStringLiteral("库存数据整理"), document.caption());
}

int ReBuildFifo(model::DocumentModel &document, const QString &)
{
    return foundation::FeatureNotYetAvailable(QStringLiteral("先进先出重算"), document.caption());
}

} // namespace kt::saving
