#pragma once

// What the server programs (KTServer, KTServerAgent) share on their command
// line: which server.ini to read, installing and removing their systemd
// unit, what they print, and the listening options taken from the settings.

#include "platform/rpc/server.h"
#include "server/serverconfig.h"

#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>

namespace kt::server {

struct ProgramIdentity {
    QString program;     // "KTServer"
    QString unitName;    // the service's name, "VORNSERVER"
    QString description; // shown by systemd
};

struct CommandLine {
    QString config;
    QString user;
    bool install = false;
    bool uninstall = false;
};

//   PROGRAM [--config FILE]                      runs in the foreground
//   PROGRAM -install [--config FILE] [--user U]  registers the service (a systemd unit)
//   PROGRAM -uninstall                           removes it
// Nothing when the arguments (the program's name first) are not of that form.
std::optional<CommandLine> parseCommandLine(QStringList args);
int printUsage(const ProgramIdentity &identity);

// FILE of --config, or server.ini beside the program.
QString configPath(const CommandLine &commandLine);

// "PROGRAM: text" on the stream, flushed at once.
void say(const ProgramIdentity &identity, FILE *stream, const QString &text);

int installService(const ProgramIdentity &identity, const CommandLine &commandLine, const QString &iniPath);
int uninstallService(const ProgramIdentity &identity);

// Called first in main(), before the application object: the plain poll
// event loop instead of GLib's (a service shares its main loop with no
// desktop, and GLib's bookkeeping cost a fifth of a GetTime round trip on
// loopback) and the local zone read once. Either can be overridden by
// setting QT_NO_GLIB or TZ in the environment.
void prepareServerProcess();

// The whole of a server program's main(): the command line read, the unit
// installed or removed, or the server run in the foreground by `serve`
// with the settings file to read.
int runProgram(const ProgramIdentity &identity, const QStringList &arguments, const std::function<int(const QString &iniPath)> &serve);

// Listening on the given port of the settings (portKey names it in messages),
// on ListenAddress, with the worker threads of the settings and TLS as
// chooseServerTls() decides (which may make the server's own certificate).
// *error is set when the address, the port or the certificate cannot be used.
rpc::ServerOptions listeningOptions(const ServerConfig &config, int port, const QString &portKey, QString *error);
// What the log should say about a server that other computers can reach
// without an access key or without TLS; empty when there is nothing to say.
QString exposureWarning(const rpc::ServerOptions &options);
// Writes that warning and the fingerprint of the TLS certificate (for
// clients to pin), and from then on every connection the server refuses or
// turns away, to the server log; each line starts with logPrefix. Called
// once the server listens.
void logConnectionTrouble(rpc::Server &server, const rpc::ServerOptions &options, const QString &logPrefix);

} // namespace kt::server
