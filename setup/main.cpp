// ServiceSetup: the setup window of a server installation. It works on the
// folder it is started from (or the one --folder names): server.ini there,
// and the service programs KTServer and KTServerAgent beside it.
//
//   ServiceSetup [--folder FOLDER]

#include "setup/commandrunner.h"
#include "setup/mainframe.h"
#include "setup/servicecontrol.h"
#include "setup/setupfont.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Connection Configuration For MS SQL Server"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("The installation folder (default: the current folder)."),
                                    QStringLiteral("FOLDER"), QDir::currentPath());
    parser.addOption(folder);
    parser.process(app);

    kt::setup::applySetupFont();
    kt::setup::ProcessRunner runner;
    kt::setup::TMainFrame window({QDir(parser.value(folder)).absolutePath(), &runner, kt::setup::systemdRunning()});
    window.show();
    return app.exec();
}
