#pragma once

#include "client/data/tda.h"
#include "common/contracts/viduvazir.h"
#include "platform/rpc/channel.h"

namespace kt::ini {
class IniFile;
}

namespace kt::data {

// The back-end that reaches the database through the application server's
// VIDuvazir service. Every operation is one remote call (the "_2013" forms
// when a server name routes the connection to one of the server's
// databases); files travel in chunks of 65 536 bytes. After a successful
// Connect the channel stays open for the life of the object.
//
// Connect also asks the server which SQL dialect its database speaks; the
// data-access helpers hand it to PrepareSql (sqlDialect(): 3 when the
// server's database is Firebird, 4 for PostgreSQL, 2 for the SQL Server
// form). iConnectType
// stays 2: the connection is remote, whatever the database behind it.
class TDA_Rem : public TDA {
public:
    TDA_Rem();

    // The remote service; calls on it raise transport and server errors.
    contracts::VIDuvazirProxy &iService() { return m_service; }
    rpc::Channel &channel() { return m_channel; }

    bool Connect() override;
    int XGetData(dataset::TClientDataSet &clientDataSet, const QString &sql_text) override;
    QString XGetString(const QString &sql_text) override;
    int XRunSql(const QString &sql_text) override;
    QDateTime XGetTime() override;
    int XGetMaxNumber(int enterprise_number, const QString &table_info, const QString &field_info, int number_count) override;
    int XSaveDelta(const DeltaBatch &batch) override;
    int XSaveDelta8(const DeltaBatch &batch) override;
    int XSaveDelta12(const DeltaBatch &batch) override;
    int XDownloadFile(const QString &server_path, const QString &to_path) override;
    int XUploadFile(const QString &server_path, const QString &from_path) override;
    QVariant XGetUpdateInfo() override;
    int XSetLageFileTimeOut() override;
    int XSetLageFileTimeOutCancel() override;
    QString XGetCompanyAddress(const QString &company_server_name, const QString &company_server_password);

    // The dialect learnt in Connect (contracts::SqlDialect as a number).
    int serverDialect() const { return m_dialect; }
    int sqlDialect() const override;

    // The connection builder's probe: one second to connect and to answer,
    // no reconnection.
    void useProbeTimeouts();
    void Deactivate(); // closes the channel

    // The installation's access key (AccessKey, stored with the password
    // cipher) and TLS from a connection.ini section: Tls=1 encrypts, Tls=0
    // does not, and without Tls a host beyond loopback is encrypted. The
    // server's certificate is then trusted (see rpc::ClientTlsOptions) when
    // its SHA-256 fingerprint is TlsFingerprint; when it is signed by the
    // system's authorities or a certificate in TlsCaFile (a path relative to
    // the file's folder); when the server proves the access key bound to it;
    // or at all with TlsVerify=0.
    void readSecuritySettings(const ini::IniFile &ini, const QString &section, const QString &iniFolder);
    // Why the server refused the last Connect(), when it refused the access
    // key; empty otherwise.
    const QString &accessRefusal() const { return m_accessRefusal; }
    // Why the last Connect() did not trust the server; empty otherwise.
    const QString &trustProblem() const { return m_trustProblem; }
    // The access key and TLS settings, for another connection to the same
    // installation (the message server).
    void copySecurityTo(rpc::ChannelOptions &options) const;

private:
    template <size_t N, class Send> int saveBatch(const DeltaBatch &batch, Send send);

    rpc::Channel m_channel;
    QString m_accessRefusal;
    QString m_trustProblem;
    contracts::VIDuvazirProxy m_service{m_channel};
    int m_dialect = int(contracts::SqlDialect::SqlServer);
};

} // namespace kt::data
