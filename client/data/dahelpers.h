#pragma once

#include "client/data/errorjournal.h"
#include "client/data/tda.h"

// The data-access helpers every part of the client calls with a server
// number (0..4, the sections Connection1..Connection5 of connection.ini; 0 is
// the main database). They prepare the SQL text for the server's back-end and
// forward to Session.da[server_number].
namespace kt::data {

int GetData(dataset::TClientDataSet &dataset, const QString &sql_text, int server_number = 0);
QString GetString(const QString &sql_text, int server_number = 0);
int RunSql(const QString &sql_text, int server_number = 0);
QDateTime GetTime(int server_number = 0);
QDateTime GetDate(int server_number = 0); // the server's date at midnight
int GetMaxNumber(int enterprise_number, const QString &table_info, const QString &field_info, int server_number = 0,
                 int number_count = 1);
int SaveDelta(const DeltaBatch &batch, int server_number = 0);
int SaveDelta12(const DeltaBatch &batch, int server_number = 0);
void SetLargeFileTimeOut(int server_number = 0);
int DownloadFile(const QString &server_path, const QString &to_path, int server_number = 0);
int UploadFile(const QString &server_path, const QString &from_path, int server_number = 0);

// A stored database password in clear; "" (after telling the user and asking
// the program to end) when it cannot be decoded.
QString DecodeDbPassword(const QString &text);

// The query that lists the database's "fn_" table functions (web mode), for a SQL dialect.
QString webFunctionListSql(int dialect);

// Builds Session.da from connection.ini; false (after telling the user) on failure.
bool BuildConnections(const QString &iniPath);
QString defaultConnectionIniPath(); // beside the executable

// Server number → back-end, or nullptr (after telling the user) when that server is not configured.
TDA *serverDa(int server_number);

} // namespace kt::data
