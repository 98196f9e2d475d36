/*
 * Shows the feature's not-yet-available notice through ShowMsg and returns -1 as failure.
 */
#include "client/foundation/laterfeatures.h"

#include "client/foundation/messages.h"

namespace kt::foundation {

int FeatureNotYetAvailable(const QString &feature, const QString &caption)
{
    ShowMsg(feature + QStringLiteral("功能尚未提供，暂时不能使用"), caption);
    return -1;
}

} // namespace kt::foundation
