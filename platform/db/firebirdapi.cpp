#include "platform/db/firebirdapi.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <mutex>
#include <unistd.h>

namespace kt::db {

namespace fb {

Firebird::IMaster *master()
{
    static Firebird::IMaster *m = [] {
        prepareEnvironment();
        return Firebird::fb_get_master_interface();
    }();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider *provider()
{
    // The dispatcher lives for the whole process.
    static Firebird::IProvider *p = master()->getDispatcher();
    return p;
}

DbError toDbError(const Firebird::FbException &e, const QString &context)
{
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, e.getStatus());
    std::vector<long> codes;
    const intptr_t *v = e.getStatus()->getErrors();
    // The vector is a sequence of (argument kind, value) pairs ending with isc_arg_end (0).
    while (v && v[0] != 0) {
        if (v[0] == 1) // isc_arg_gds
            codes.push_back(long(v[1]));
        v += 2;
    }
    QString text = QString::fromUtf8(buffer).trimmed();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    return DbError(text, std::move(codes));
}

void prepareEnvironment()
{
    // The embedded engine keeps its lock files in FIREBIRD_LOCK (default
    // /tmp/firebird). Processes that open the same file must agree on the
    // folder, so the default is kept whenever it can be written.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QString standard = QStringLiteral("/tmp/firebird");
    QFileInfo info(standard);
    if (!info.exists()) {
        if (QDir().mkpath(standard)) {
            QFile::setPermissions(standard, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser
                                                | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
            return;
        }
    } else if (info.isDir() && ::access(standard.toLocal8Bit().constData(), W_OK | X_OK) == 0) {
        return;
    }
    const QString own = QStringLiteral("/tmp/firebird-%1").arg(::getuid());
    QDir().mkpath(own);
    qputenv("FIREBIRD_LOCK", own.toLocal8Bit());
}

} // namespace fb
} // namespace kt::db
