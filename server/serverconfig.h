#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kt::server {

enum class DatabaseProvider { Firebird, SqlServer, PostgreSql };

inline constexpr int kServerNameCount = 20;

// The server's settings, read once from server.ini at start-up and only
// read afterwards (calls on worker threads share it).
struct ServerConfig {
    QString exe_dir;     // folder of the running program, ending in '/'
    QString config_dir;  // folder of server.ini, ending in '/': logs, relative files and the file storage live here
    QString host;
    int db_port = 0; // [Connection] Port of the database server; 0: the engine's default
    QString db_name;
    bool windows_auth = false;
    QString user_name;
    QString password; // in clear, decoded from UserPasswd
    int server_port = 1228;
    int agent_port = 1229;
    std::array<QString, kServerNameCount> databases;    // logical server i+1; entry 0 is always db_name
    std::array<QString, kServerNameCount> server_names;
    // Additions of this server: which engine holds the databases, where
    // stored files live, where to listen, TLS, and how many calls run at once.
    DatabaseProvider provider = DatabaseProvider::Firebird;
    QString file_root;
    QString listen_address; // empty: every interface
    QString tls_certificate;
    QString tls_private_key;
    std::optional<bool> tls; // [Server] Tls; unset: on when listening beyond loopback
    int worker_threads = 16;
    // The message server's check of the presence rows against its sessions.
    int presence_check_seconds = 30;
    // The message server's exchange with the data center: every so many seconds.
    int data_center_seconds = 63;
    // What one packet a client sends may make the server hold (see PacketLimits).
    int max_packet_fields = 4096;
    qint64 max_packet_values = 2'000'000;
    // Connections held at once, and how soon a new one must send its first request.
    int max_connections = 2000;
    int first_request_seconds = 30;
    // The installation's access key (in clear, decoded from [Server] AccessKey);
    // empty: clients need none.
    QString access_key;
};

// Reads the file (a missing file gives every default). Reading stops at the
// first value that cannot be used, keeping what was read before it; the
// problem is added to *problems.
ServerConfig readServerConfig(const QString &iniPath, const QString &exeDir, QStringList *problems);

// The database a logical server name stands for: the first of the twenty
// entries whose name equals it (exactly) and whose database is set;
// otherwise the main database.
QString SelectDatabase(const ServerConfig &config, const QString &server_name);

} // namespace kt::server
