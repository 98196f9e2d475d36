#include "tools/ktsync/endpoints.h"
#include "client/data/tda_firebird.h"
#include "client/data/tda_postgresql.h"
#include "client/data/tda_rem.h"
#include "platform/db/connectionparams.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kt::tools {

namespace {

std::unique_ptr<data::TDA> connected(std::unique_ptr<data::TDA> da, const QString &address, QString *why)
{
    if (da->Connect())
        return da;
    *why = QStringLiteral("无法连接到 ") + address;
    return nullptr;
}

} // namespace

std::unique_ptr<data::TDA> openEndpoint(const QString &address, const QString &accessKey, QString *why)
{
    if (address.contains(QLatin1String("://"))) {
        const std::optional<db::ConnectionParams> p = db::parseDatabaseAddress(address);
        if (!p || p->engine != db::Engine::PostgreSql) {
            *why = QStringLiteral("无法识别的数据库地址：") + address;
            return nullptr;
        }
        db::ConnectionParams params = *p;
        if (params.password.isEmpty())
            params.password = qEnvironmentVariable("PGPASSWORD");
        auto pg = std::make_unique<data::TDA_PostgreSql>();
        pg->setConnection(params);
        return connected(std::move(pg), db::displayAddress(params), why);
    }
    static const QRegularExpression server(QStringLiteral("^([^:/\\\\]+):(\\d{1,5})$"));
    if (const QRegularExpressionMatch m = server.match(address); m.hasMatch() && !QFileInfo::exists(address)) {
        auto rem = std::make_unique<data::TDA_Rem>();
        rem->sHost = m.captured(1);
        rem->sPort = m.captured(2);
        rem->channel().options().accessKey = accessKey.toUtf8();
        if (rem->Connect())
            return rem;
        const QString reason = !rem->accessRefusal().isEmpty() ? rem->accessRefusal() : rem->trustProblem();
        *why = QStringLiteral("无法连接到 ") + address + (reason.isEmpty() ? QString() : QStringLiteral("：") + reason);
        return nullptr;
    }
    // An existing file only: attaching never creates one.
    const QFileInfo file(address);
    if (!file.isFile()) {
        *why = QStringLiteral("数据库文件不存在：") + address;
        return nullptr;
    }
    auto fb = std::make_unique<data::TDA_FireBird>();
    fb->sDBName = file.absoluteFilePath();
    return connected(std::move(fb), file.absoluteFilePath(), why);
}

} // namespace kt::tools
