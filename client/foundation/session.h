#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace kt::data {
class TDA;
}

namespace kt::foundation {

// ConnectType of connection.ini and Session.connect_type: how the client
// reaches a database.
namespace ConnectType {
enum : int {
    None = 0,
    SqlServer = 1, // Microsoft SQL Server, directly
    Remote = 2,    // through the application server
    Firebird = 3,  // a local Firebird file (the single workstation)
};
} // namespace ConnectType

// file_server_type_number of ss_setup: where attachments are kept.
namespace FileServerType {
enum : int {
    None = 0,
    ApplicationServer = 1, // in the application server's file storage
    SharedFolder = 2,      // in a folder every client reaches
    Ftp = 3,               // on an FTP server
};
} // namespace FileServerType

// The client's one process-wide record: who is working, against which
// databases, for which company. Filled in stages (start-up defaults, the
// connection builder, sign-in, the main window) and read everywhere.
struct TSession {
    // Start-up defaults
    QString app_title;
    QString data_center_host;
    QString data_center_server_name;
    QString data_center_port;

    // Sign-in phase
    QString work_dir;
    bool xb_web = false;
    int enterprise_number = 0;
    QString enterprise_filter;
    QString function_prefix;
    QString function_args;
    QStringList web_functions;
    std::array<std::shared_ptr<data::TDA>, 5> da;
    std::shared_ptr<data::TDA> data_center_da;
    int connect_type = 0; // ConnectType
    QString host;
    int agent_port = 1229;
    int employee_number = 0;
    int dept_number = 0;
    QString role_number;
    QString user_name;
    QString employee_name;
    int font_size = 0;
    int file_server_type_number = 0; // FileServerType
    QString file_path;
    QString ftp_server;
    int ftp_port = 21;
    QString ftp_user_name;
    QString ftp_passwd; // decrypted, held in memory only
    QString ftp_file_path;

    // Appearance
    int os_version = 0;
    QString font_name;
    int font_size_small = 9;
    int font_size_medium = 11;
    int font_size_large = 12;
    quint32 form_color = 0xC6B294; // blue 198, green 178, red 148 as a Windows colour value
    QString computer_name;
    QString local_ip;

    // Company and permissions
    int company_number = 0;
    QString company_sql;
    QString company_name;
    QDateTime last_pv_datetime;
    bool frame_size_enabled = false;
    QString share_list_view;
    QString share_list_view_sales;
    QString list_view_self_sql;
    QString list_view_self_sales_sql;
    QString lower_depts;
    QString lower_depts_sales;
};

extern TSession Session;

// Sets the start-up defaults. The data-center host is a setting: the
// environment variable KT_DATA_CENTER_HOST, empty (no look-up) when unset.
void initSessionDefaults();

// The client's work folder (Session.work_dir), or the current folder before it is known.
QString workFolder();

} // namespace kt::foundation
