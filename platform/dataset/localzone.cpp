#include "platform/dataset/localzone.h"

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace kt::dataset {

void keepLocalZoneLoaded()
{
    // Qt and the C library both read ":/etc/localtime" as the system's zone.
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}

} // namespace kt::dataset
