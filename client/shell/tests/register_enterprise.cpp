// Registers one enterprise through the connection.ini of a folder, as the
// registration dialog does, for tests that stop a registration from outside.
// Says "writing" on standard output just before the writing starts; messages
// go to standard error.
//
//   register_enterprise FOLDER ENTERPRISE_NAME EMAIL NAME PASSWORD
//
// Exit status 0 when the enterprise was created, 1 otherwise, 2 on bad arguments.

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/clientpaths.h"
#include "client/shell/enterpriseregistration.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: register_enterprise FOLDER ENTERPRISE_NAME EMAIL NAME PASSWORD\n");
        return 2;
    }
    kt::foundation::ConsoleMessagePresenter presenter;
    kt::foundation::setMessagePresenter(&presenter);
    kt::foundation::initSessionDefaults();
    kt::foundation::Session.xb_web = true;
    kt::shell::setExeDir(args.at(1));
    if (!kt::data::BuildConnections(QDir(args.at(1)).filePath(QStringLiteral("connection.ini"))))
        return 1;
    kt::shell::EnterpriseApplication a;
    a.enterpriseName = args.at(2);
    a.email = args.at(3);
    a.name = args.at(4);
    a.password = a.password2 = args.at(5);
    const int enterprise = kt::shell::registerEnterprise(a, QStringLiteral("新企业注册"), [] {
        std::printf("writing\n");
        std::fflush(stdout);
    });
    return enterprise > 0 ? 0 : 1;
}
