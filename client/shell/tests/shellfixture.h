#pragma once

// A signed-out client around a real system database: a folder that stands
// for the program's folder (connection.ini beside it), a fresh database file
// built the way ktdb builds one, and a presenter that records messages.

#include "client/data/dahelpers.h"
#include "client/data/preparesql.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/clientpaths.h"
#include "common/cipher/passwordcipher.h"
#include "database/systemdatabase.h"
#include "platform/db/connectionpool.h"
#include "platform/ini/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <gtest/gtest.h>

namespace kt::shell::testing {

struct RecordingPresenter : foundation::MessagePresenter {
    QStringList messages; // "caption|text"
    int answer = foundation::IDOK;
    int showMessage(const QString &text, const QString &caption, int) override
    {
        messages << caption + QLatin1Char('|') + text;
        return answer;
    }
};

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        foundation::Session = foundation::TSession();
        foundation::initSessionDefaults();
        foundation::clearTerminateRequest();
        foundation::setMessagePresenter(&presenter);
        Session().work_dir = dir.path();
        setExeDir(dir.path());
        database.database = dir.filePath(QStringLiteral("erp.fdb"));
        database.password = QStringLiteral("masterkey");
        ASSERT_TRUE(QFile::copy(templateDatabase(starterContent(), tenancy()), database.database));
        QFile::setPermissions(database.database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeDirectIni();
    }

    void TearDown() override
    {
        foundation::Session = foundation::TSession();
        data::FirebirdCaptionAliases.clear();
        foundation::setMessagePresenter(nullptr);
        foundation::clearTerminateRequest();
        db::ConnectionPool::closeIdle();
        setExeDir(QString());
    }

    static foundation::TSession &Session() { return foundation::Session; }

    // The shell's tests bring their own document types; the document window's use the shipped ones.
    virtual schema::StarterContent starterContent() const { return schema::StarterContent::CompanyOnly; }

    // A database that serves several enterprises, or one company.
    virtual schema::Tenancy tenancy() const { return schema::Tenancy::Single; }

    // A new system database is built once per test program and kind, and copied for each test.
    static QString templateDatabase(schema::StarterContent content, schema::Tenancy tenancy = schema::Tenancy::Single)
    {
        static QTemporaryDir folder;
        static std::map<std::pair<schema::StarterContent, schema::Tenancy>, QString> built;
        QString &path = built[{content, tenancy}];
        if (path.isEmpty()) {
            db::ConnectionParams p;
            p.database = folder.filePath(QStringLiteral("template%1_%2.fdb").arg(int(content)).arg(int(tenancy)));
            schema::createSystemDatabase(p, QStringLiteral("admin"), {}, content, tenancy);
            db::ConnectionPool::closeIdle(p);
            path = p.database;
        }
        return path;
    }

    void writeDirectIni()
    {
        writeFile(QStringLiteral("connection.ini"),
                  QStringLiteral("[Connection1]\r\nConnectType=3\r\nUserName=SYSDBA\r\nUserPasswd=%1\r\nDBName=erp.fdb\r\n%2")
                      .arg(cipher::Encrypt(QStringLiteral("masterkey"), cipher::storedPasswordKey()),
                           tenancy() == schema::Tenancy::Enterprises ? QStringLiteral("Web=1\r\n") : QString()));
        Session().xb_web = tenancy() == schema::Tenancy::Enterprises;
    }

    void writeFile(const QString &name, const QString &text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    QString readFile(const QString &name)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    // Runs statements on the database as the administrator would (through the
    // client's own connections once they are built).
    void sql(const QString &statements)
    {
        if (!Session().da[0]) {
            ASSERT_TRUE(data::BuildConnections(dir.filePath(QStringLiteral("connection.ini"))));
        }
        ASSERT_EQ(data::RunSql(statements), 1) << statements.toStdString();
    }

    QString encrypted(const QString &password) { return cipher::Encrypt(password, cipher::storedPasswordKey()); }

    QTemporaryDir dir;
    db::ConnectionParams database;
    RecordingPresenter presenter;
};

} // namespace kt::shell::testing
