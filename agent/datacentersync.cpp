/*
 * Each tick reads the company row in a read-only main-database transaction, then talks to the data
 * center through a proxy on a cached channel. It registers the server, may send the information
 * record built from the stored query, and replaces ss_main_web when the center's timestamp is
 * newer. Database steps run through AgentDatabase, each in its own transaction, while the remote
 * calls happen between them outside DbLock. The info report and the web update each catch and log
 * their own errors, so one failing does not stop the other; failures reaching the center are
 * dropped silently.
 */
#include "agent/datacentersync.h"
#include "common/contracts/viduvazir.h"
#include "platform/dataset/datapacket.h"
#include "platform/dataset/datastore.h"
#include "platform/dataset/valuecodec.h"
#include "platform/dataset/values.h"
#include "platform/db/dberror.h"
#include "platform/db/transaction.h"
#include "platform/rpc/rpcerror.h"
#include "server/serverlog.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kt::agent {

namespace values = dataset::values;

// Holds the first ss_company row as trimmed text. Every field stays empty when the table has no
// rows or the read failed.
struct DataCenterSync::Company {
    QString companyNumber;
    QString companyNumbers;
    QString serverName;
    QString serverPassword; // cipher text, sent as stored
    QString centerHost;
    QString centerPort;
    QString centerServerName;
    QDateTime webUpdated; // invalid when empty

    // companyNumber and centerServerName are not required here. An incomplete company makes tick
    // return before any remote call.
    bool complete() const { return !serverName.isEmpty() && !centerHost.isEmpty() && !centerPort.isEmpty() && !serverPassword.isEmpty(); }
};

namespace {

const QString kCompanySql =
    QStringLiteral("select company_number, company_numbers, company_server_name, company_server_password, data_center_server, "
                   "data_center_port, data_center_server_name, web_update_datetime from ss_company");
const QString kInfoQuerySql = QStringLiteral("select server_sql from fm_server_sql where server_sql_number = 1");

QString text(const dataset::DataPacket &packet, const dataset::RowValues &row, int column)
{
    // Null becomes an empty string, so an unset column makes complete() false.
    return values::isNull(row[column]) ? QString() : values::toText(packet.fields[column].type, row[column]).trimmed();
}

bool isDateOrTime(dataset::FieldType type)
{
    return type == dataset::FieldType::Date || type == dataset::FieldType::Time || type == dataset::FieldType::DateTime;
}

QString jsonString(const QString &text)
{
    // QJsonDocument does the escaping: a one-element array is serialised, and the outer brackets
    // are cut off, leaving the quoted, escaped string.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact); // ["..."]
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The first row of the query as one JSON object of strings, its members in
// column order (QJsonObject would sort them) and named as the columns.
QString infoRecord(const dataset::DataPacket &packet)
{
    QStringList members;
    // Only the first row is used; the caller checks that the packet has rows.
    const dataset::RowValues &row = packet.rows.front();
    for (int i = 0; i < packet.fields.size(); ++i) {
        const dataset::FieldDef &field = packet.fields[i];
        QString value;
        if (values::isNull(row[i]))
            value = QString();
        else if (isDateOrTime(field.type))
            value = values::toDateTime(field.type, row[i]).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        else
            value = values::toText(field.type, row[i]);
        // Member names are the lower-cased column names, so a column COMPANY_NAME holding X gives
        // "company_name":"X". Dates are written as text, and nulls as "".
        members << jsonString(field.name.toLower()) + QLatin1Char(':') + jsonString(value);
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The entries of this company, of the related companies and those meant for every company.
QString webEntriesCondition(const QString &companyNumber, const QString &companyNumbers)
{
    // Each number is parsed and printed again, so only digits reach the SQL text sent to the
    // center. Text that is not a whole number throws, and the web update is logged and skipped.
    auto number = [](const QString &text) {
        qint64 n = 0;
        if (!dataset::codec::parseInteger(text.trimmed(), n))
            throw std::runtime_error("company number is not a whole number: " + text.toStdString());
        return QString::number(n);
    };
    QString condition = QStringLiteral(" (a.company_number is null or a.company_number<=1  or a.company_number=") + number(companyNumber);
    // Given companyNumber "5" and companyNumbers "7,,9", the empty part is dropped, giving "
    // (a.company_number is null or a.company_number<=1  or a.company_number=5 or
    // a.company_number=7 or a.company_number=9)".
    for (const QString &n : companyNumbers.split(QLatin1Char(','), Qt::SkipEmptyParts))
        condition += QStringLiteral(" or a.company_number=") + number(n);
    return condition + QLatin1Char(')');
}

void saveWebEntries(db::Transaction &t, const dataset::DataStore &received, const QDateTime &updated)
{
    // The condition "1 = 0" returns no rows but still yields the local table's column list.
    const dataset::DataPacket local = t.query(QStringLiteral("select * from ss_main_web where 1 = 0"));
    const qint64 localRows = t.query(QStringLiteral("select count(*) from ss_main_web")).rows.front().front().toLongLong();
    // When both sides are empty nothing is written. web_update_datetime is then left unchanged
    // too, so the next tick downloads again.
    if (received.rows().empty() && localRows == 0)
        return;
    QStringList columns;
    QList<int> sources;
    for (const dataset::FieldDef &field : local.fields) {
        // Columns are matched by name and only those on both sides are copied. Received columns
        // the local table lacks are dropped, and local columns the center lacks are not written.
        const int source = received.fieldIndex(field.name);
        if (source < 0)
            continue;
        columns << field.name;
        sources << source;
    }
    // The delete runs even when no column matches, which leaves the table empty.
    t.execute(QStringLiteral("delete from ss_main_web"));
    if (!columns.isEmpty()) {
        const QString insert = QStringLiteral("insert into ss_main_web (%1) values (?%2)")
                                   .arg(columns.join(QLatin1Char(',')), QStringLiteral(",?").repeated(columns.size() - 1));
        for (const auto &record : received.rows()) {
            QVariantList row;
            for (int source : sources)
                row << values::toPublic(received.fields()[source].type, record->values[source]);
            t.execute(insert, row);
        }
    }
    // This stores the center's timestamp, not the local clock. The next tick then finds the two
    // equal and skips the download.
    t.execute(QStringLiteral("update ss_company set web_update_datetime = ?"),
              {QVariant::fromValue(values::WallClockValue{values::wallMs(updated.date(), updated.time())})});
}

QString messageOf(const std::exception &e)
{
    // DbError and RpcError carry their own message; any other exception falls back to what().
    if (const auto *db = dynamic_cast<const db::DbError *>(&e))
        return db->message();
    if (const auto *rpc = dynamic_cast<const rpc::RpcError *>(&e))
        return rpc->message();
    return QString::fromUtf8(e.what());
}

} // namespace

DataCenterSync::DataCenterSync(AgentDatabase &database, int connectTimeoutMs)
    : m_database(database)
    , m_connectTimeoutMs(connectTimeoutMs)
{}

DataCenterSync::~DataCenterSync() = default;

DataCenterSync::Company DataCenterSync::readCompany()
{
    Company company;
    try {
        // Any exception here is logged and an empty Company is returned, which makes tick stop
        // early.
        m_database.inMainDatabase(true, [&](db::Transaction &t) {
            const dataset::DataPacket packet = t.query(kCompanySql);
            if (packet.rows.empty())
                return;
            const dataset::RowValues &row = packet.rows.front();
            company.companyNumber = text(packet, row, 0);
            company.companyNumbers = text(packet, row, 1);
            company.serverName = text(packet, row, 2);
            company.serverPassword = text(packet, row, 3);
            company.centerHost = text(packet, row, 4);
            company.centerPort = text(packet, row, 5);
            company.centerServerName = text(packet, row, 6);
            if (!values::isNull(row[7]))
                company.webUpdated = values::toDateTime(packet.fields[7].type, row[7]);
        });
    } catch (const std::exception &e) {
        server::WriteServerLog(QStringLiteral("serverAgent Timer2Timer 1:") + messageOf(e));
    }
    return company;
}

rpc::Channel &DataCenterSync::channelTo(const QString &host, quint16 port)
{
    // A new channel is made only when the center's host or port changed; otherwise the same
    // channel is reused across ticks.
    if (!m_channel || m_channel->host() != host || m_channel->port() != port) {
        m_channel = std::make_unique<rpc::Channel>();
        m_channel->setEndpoint(host, port);
        m_channel->options().connectTimeoutMs = m_connectTimeoutMs;
    }
    return *m_channel;
}

void DataCenterSync::tick()
{
    const Company company = readCompany();
    if (!company.complete())
        return;
    bool portOk = false;
    // A port that is not a number from 0 to 65535 ends the tick without any remote call.
    const quint16 port = company.centerPort.toUShort(&portOk);
    if (!portOk)
        return;
    try {
        contracts::VIDuvazirProxy center(channelTo(company.centerHost, port));
        qint32 infoDue = 0;
        QDateTime centerWebUpdated;
        // SetCompanyAddress4 fills infoDue and centerWebUpdated through its out-parameters; any
        // result other than 1 ends the tick.
        if (center.SetCompanyAddress4(company.serverName, company.serverPassword, company.centerServerName, infoDue, centerWebUpdated) != 1)
            return;

        if (infoDue == 1) {
            try {
                dataset::DataPacket info;
                m_database.inMainDatabase(true, [&](db::Transaction &t) {
                    const dataset::DataPacket sql = t.query(kInfoQuerySql);
                    const QString query =
                        sql.rows.empty() || values::isNull(sql.rows.front()[0]) ? QString() : sql.rows.front()[0].toString();
                    if (!query.trimmed().isEmpty())
                        info = t.query(query);
                });
                // The remote call is made after the transaction has returned, so DbLock is not
                // held while the center answers.
                if (!info.rows.empty())
                    center.UpdateCompanyInfo(company.serverName, company.serverPassword, company.centerServerName, infoRecord(info));
            } catch (const std::exception &e) {
                server::WriteServerLog(QStringLiteral("serverAgent Timer2Timer 3:") + messageOf(e));
            }
        }

        // The center's timestamp must be later than day count zero; anything at or before it
        // counts as never updated.
        const QDateTime dayZero = dataset::codec::fromDayCount(0);
        // The download happens only when the local timestamp is missing or older. For example,
        // local 10:00 against center 11:00 downloads, while equal times do not.
        if (centerWebUpdated.isValid() && centerWebUpdated > dayZero
            && (!company.webUpdated.isValid() || company.webUpdated < centerWebUpdated)) {
            try {
                qint32 errorFlag = 0;
                const QVariant data = center.ReturnData_2013(QStringLiteral("select * from SS_MAIN_WEB as a where ")
                                                                 + webEntriesCondition(company.companyNumber, company.companyNumbers),
                                                             errorFlag, company.centerServerName);
                // A bad error flag and a missing payload both become one exception, which is
                // logged below.
                if (errorFlag != 1 || !data.isValid())
                    throw std::runtime_error("the data center could not read its entries");
                const std::shared_ptr<dataset::DataStore> received = dataset::decodeDataStore(data.toByteArray());
                // The write runs in its own read-write transaction, only after the remote call has
                // finished.
                m_database.inMainDatabase(false, [&](db::Transaction &t) { saveWebEntries(t, *received, centerWebUpdated); });
            } catch (const std::exception &e) {
                server::WriteServerLog(QStringLiteral("serverAgent  更新网络资源:") + messageOf(e));
            }
        }
    } catch (const std::exception &) {
        // the data center cannot be reached now: the next tick tries again
    }
}

} // namespace kt::agent
