#pragma once

// Real system databases for the data synchronisation tests, reached
// through their data-access back-ends, and what two of them must agree on.

#include "client/data/tda_firebird.h"
#include "client/data/tda_postgresql.h"
#include "client/dbsync/catalogue.h"
#include "database/systemdatabase.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/db/connectionparams.h"
#include "platform/db/connectionpool.h"
#include "platform/db/testsupport/postgresserver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kt::dbsync::testing {

enum class Engine { Firebird, PostgreSql };

inline void PrintTo(Engine engine, std::ostream *out)
{
    *out << (engine == Engine::Firebird ? "Firebird" : "PostgreSql");
}

struct Database {
    QTemporaryDir dir;
    db::ConnectionParams params;
    std::unique_ptr<data::TDA> da;

    ~Database()
    {
        da.reset();
        db::ConnectionPool::closeIdle();
    }

    bool run(const QString &sql) const { return da->XRunSql(sql) == 1; }
    // Each statement on its own, committed: Firebird uses new tables only then.
    void runEach(const QStringList &statements) const
    {
        for (const QString &statement : statements)
            ASSERT_EQ(da->XRunSql(statement), 1) << statement.toStdString();
    }
    DatabaseStructure structure() const { return Catalogue::forDataAccess(*da)->read(); }
    QString value(const QString &sql) const { return da->XGetString(sql); }

    // The rows in the given order, every column as text (blobs as hex,
    // NULL marked). Empty text counts as NULL: the server back-ends store
    // it so.
    QStringList rows(const QString &table, const QString &orderBy) const
    {
        dataset::TClientDataSet ds;
        if (da->XGetData(ds, QStringLiteral("select * from %1 order by %2").arg(table, orderBy)) != 1)
            return {QStringLiteral("unreadable")};
        QStringList result;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList row;
            for (int i = 0; i < ds.fieldCount(); ++i) {
                const dataset::TField &f = *ds.field(i);
                row << (f.isNull() || f.asString().isEmpty()       ? QStringLiteral("\\N")
                        : f.dataType() == dataset::FieldType::Blob ? QString::fromLatin1(f.asBytes().toHex())
                                                                   : f.asString().trimmed());
            }
            result << row.join(QLatin1Char('|'));
        }
        return result;
    }

    // Row count and a digest of the rows: equal only for equal contents.
    QString digest(const QString &table, const QString &orderBy) const
    {
        const QStringList all = rows(table, orderBy);
        return QStringLiteral("%1 rows %2")
            .arg(all.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(all.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex()));
    }
};

// A database of the engine reached through its back-end, not made yet (the
// caller makes it); nullptr with the reason when the engine cannot be had.
inline std::unique_ptr<Database> emptyDatabase(Engine engine, const QString &name, QString *why)
{
    auto d = std::make_unique<Database>();
    if (engine == Engine::Firebird) {
        d->params.database = d->dir.filePath(name + QStringLiteral(".fdb"));
        auto fb = std::make_unique<data::TDA_FireBird>();
        fb->sDBName = d->params.database;
        d->da = std::move(fb);
        return d;
    }
    db::testing::PostgresServer *server = db::testing::PostgresServer::shared(why);
    if (!server)
        return nullptr;
    static int made = 0; // a database of its own for every test
    d->params = server->params(QStringLiteral("%1_%2_%3").arg(name).arg(QCoreApplication::applicationPid()).arg(++made));
    auto pg = std::make_unique<data::TDA_PostgreSql>();
    pg->setConnection(d->params);
    d->da = std::move(pg);
    return d;
}

// A new system database of the engine; nullptr with the reason when the
// engine cannot be had.
inline std::unique_ptr<Database> systemDatabase(Engine engine, const QString &name, QString *why)
{
    std::unique_ptr<Database> d = emptyDatabase(engine, name, why);
    if (!d)
        return nullptr;
    schema::createSystemDatabase(d->params, QStringLiteral("admin"), {}, schema::StarterContent::WithDocuments);
    if (!d->da->Connect()) {
        *why = QStringLiteral("cannot connect to ") + name;
        return nullptr;
    }
    return d;
}

} // namespace kt::dbsync::testing
