#include "platform/db/connectionparams.h"

#include <QRegularExpression>
#include <QUrl>

namespace kt::db {

QString ConnectionParams::attachString() const
{
    if (isEmbedded())
        return database;
    if (port > 0)
        return QStringLiteral("%1/%2:%3").arg(host.trimmed()).arg(port).arg(database);
    return QStringLiteral("%1:%2").arg(host.trimmed(), database);
}

QString ConnectionParams::poolKey() const
{
    return engineName(engine) + QLatin1Char('\n') + host.trimmed() + QLatin1Char('\n') + QString::number(port)
           + QLatin1Char('\n') + database + QLatin1Char('\n') + user.toUpper() + QLatin1Char('\n') + password
           + QLatin1Char('\n') + QString::number(int(integratedSecurity));
}

QString engineName(Engine engine)
{
    switch (engine) {
    case Engine::Firebird: return QStringLiteral("Firebird");
    case Engine::PostgreSql: return QStringLiteral("PostgreSQL");
    case Engine::SqlServer: return QStringLiteral("SQLServer");
    }
    return {};
}

QString displayAddress(const ConnectionParams &params)
{
    if (params.engine == Engine::PostgreSql)
        return QStringLiteral("postgresql://%1@%2:%3/%4")
            .arg(params.user, params.host)
            .arg(params.port > 0 ? params.port : 5432)
            .arg(params.database);
    if (params.engine == Engine::SqlServer)
        return params.host + QLatin1Char('/') + params.database;
    return params.attachString();
}

std::optional<ConnectionParams> parseDatabaseAddress(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    ConnectionParams p;
    if (text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        const QUrl url(text, QUrl::StrictMode);
        const QString database = url.path().mid(1);
        if (!url.isValid() || url.host().isEmpty() || database.isEmpty() || database.contains(QLatin1Char('/')))
            return std::nullopt;
        p.engine = Engine::PostgreSql;
        p.host = url.host();
        p.port = url.port(0);
        p.database = database;
        p.user = url.userName(QUrl::FullyDecoded);
        p.password = url.password(QUrl::FullyDecoded);
        return p;
    }
    // host:path or host/port:path; a path alone is a file for the embedded engine.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    static const QRegularExpression serverPart(QStringLiteral(R"(^[^/\\]+(/[^/]*)?$)"));
    if (colon > 1 && serverPart.match(text.left(colon)).hasMatch()) {
        QString host = text.left(colon);
        if (const qsizetype slash = host.indexOf(QLatin1Char('/')); slash >= 0) {
            bool ok = false;
            p.port = host.mid(slash + 1).toInt(&ok);
            if (!ok || p.port <= 0 || p.port > 65535)
                return std::nullopt;
            host = host.left(slash);
        }
        p.host = host;
        p.database = text.mid(colon + 1);
        return p.database.isEmpty() ? std::nullopt : std::optional(p);
    }
    p.database = text;
    return p;
}

} // namespace kt::db
