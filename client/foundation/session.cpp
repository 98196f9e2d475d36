/*
 * Defines the single Session record and sets its start-up defaults; workFolder falls back to the
 * process's current folder until work_dir is set.
 */
#include "client/foundation/session.h"

#include <QDir>

namespace kt::foundation {

TSession Session;

void initSessionDefaults()
{
    Session.app_title = QStringLiteral("青禾企业管理软件");
    Session.data_center_host = qEnvironmentVariable("KT_DATA_CENTER_HOST");
    Session.data_center_server_name = QStringLiteral("DATACENTER");
    Session.data_center_port = QStringLiteral("1228");
    Session.enterprise_number = 0;
}

QString workFolder()
{
    return Session.work_dir.isEmpty() ? QDir::currentPath() : Session.work_dir;
}

} // namespace kt::foundation
