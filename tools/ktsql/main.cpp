// ktsql — the administrator's command-line client over the data-access layer.
//
//   ktsql [--ini FILE] [--server N] "SELECT …"          rows as tab-separated values
//   ktsql [--ini FILE] [--server N] --run "STATEMENTS"   1 or -1
//         --string "QUERY" | --time | --max-number TABLE FIELD COUNT [--enterprise E]
//         --save-packet FILE "QUERY" | --show-packet FILE | --show-sql "TEXT"
//         --download SERVER_PATH LOCAL_PATH | --upload LOCAL_PATH SERVER_PATH
//         --check-fifo | --rebuild-fifo [MATERIAL]      the FIFO matches checked or rebuilt
//   ktsql --encrypt TEXT [--key K] | --decrypt HEX [--key K]
//
// It never shows a window; every message goes to standard error. Exit status:
// 0 success, 1 failure, 2 a wrong command line.

#include "platform/db/enginesignals.h"
#include "platform/service/stopflag.h"
#include "tools/ktsql/commands.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A statement is not cut in the middle: a stop request ends the tool
    // once the command has run (a second one at once).
    kt::service::stopflag::install();
    kt::db::leaveStopSignalsToTheProgram();
    QStringList args = app.arguments();
    args.removeFirst();
    const int status = kt::tools::runKtsql(args);
    return kt::service::stopflag::raised() ? 128 + kt::service::stopflag::raised() : status;
}
