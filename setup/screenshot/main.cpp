// Takes the picture of the service setup window for the documentation: an
// installation folder with its server.ini and database, the application
// server running and the message server stopped. Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen kt-servicesetup-screenshot OUTPUT.png

#include "platform/db/connection.h"
#include "setup/mainframe.h"
#include "setup/setupfont.h"
#include "setup/tests/recordingrunner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kt-servicesetup-screenshot OUTPUT.png\n");
        return 2;
    }
    kt::setup::applySetupFont();
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kterp-XXXXXX"));
    kt::db::ConnectionParams database;
    database.database = folder.filePath(QStringLiteral("kterp.fdb"));
    kt::db::Connection::createDatabase(database);
    QFile ini(folder.filePath(QStringLiteral("server.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[Connection]\nProvider=Firebird\nDBName=kterp.fdb\nAuthentication=windows\n[Server]\nServerPort=1228\nAgentPort=1229\n");
    ini.close();

    kt::setup::testing::RecordingRunner runner;
    runner.units = {{QStringLiteral("VORNSERVER"), QStringLiteral("active")}, {QStringLiteral("VORNSERVERAGENT"), QStringLiteral("inactive")}};
    kt::setup::TMainFrame window({folder.path(), &runner, true});
    window.show();
    QApplication::processEvents();
    const bool ok = window.grab().save(QString::fromLocal8Bit(argv[1]));
    std::printf("%s %s\n", ok ? "wrote" : "could not write", argv[1]);
    return ok ? 0 : 1;
}
