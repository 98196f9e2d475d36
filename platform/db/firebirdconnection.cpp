#include "platform/db/firebirdconnection.h"
#include "platform/db/firebirdapi.h"

#include <QFileInfo>
#include <ibase.h>

namespace kt::db::fb {

namespace {

QByteArray quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return q.toUtf8();
}

} // namespace

FirebirdConnection::FirebirdConnection(ConnectionParams params, Firebird::IAttachment *attachment)
    : Connection(std::move(params)), m_attachment(attachment)
{
}

FirebirdConnection::~FirebirdConnection()
{
    closeOrRelease(m_attachment, [](Firebird::IAttachment *a, Status &status) { a->detach(&status); });
}

std::unique_ptr<Connection> FirebirdConnection::open(const ConnectionParams &params)
{
    if (params.database.trimmed().isEmpty())
        throw DbError(QStringLiteral("No database file is configured"));
    if (params.isEmbedded() && !QFileInfo::exists(params.database))
        throw DbError(QStringLiteral("Database file '%1' does not exist").arg(params.database));
    try {
        Status status;
        Ref<Firebird::IXpbBuilder> dpb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(&status, isc_dpb_user_name, params.user.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password, params.password.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        const QByteArray target = params.attachString().toUtf8();
        Firebird::IAttachment *attachment = provider()->attachDatabase(
            &status, target.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        return std::unique_ptr<Connection>(new FirebirdConnection(params, attachment));
    } catch (const Firebird::FbException &e) {
        throw toDbError(e);
    }
}

std::unique_ptr<Connection> FirebirdConnection::createDatabase(const ConnectionParams &params, int pageSize)
{
    if (params.isEmbedded() && QFileInfo::exists(params.database))
        throw DbError(QStringLiteral("Database file '%1' already exists").arg(params.database));
    const QByteArray sql = "CREATE DATABASE '" + quoted(params.attachString()) + "' USER '" + quoted(params.user)
                           + "' PASSWORD '" + quoted(params.password) + "' PAGE_SIZE " + QByteArray::number(pageSize)
                           + " DEFAULT CHARACTER SET UTF8";
    try {
        Status status;
        FB_BOOLEAN isCreate = false;
        Firebird::IAttachment *attachment =
            util()->executeCreateDatabase(&status, unsigned(sql.size()), sql.constData(), 3, &isCreate);
        // The creating attachment does not speak UTF8 to us; reopen with the normal settings.
        attachment->detach(&status);
    } catch (const Firebird::FbException &e) {
        throw toDbError(e);
    }
    return open(params);
}

std::unique_ptr<Transaction> FirebirdConnection::begin(const TransactionOptions &options)
{
    try {
        Status status;
        Ref<Firebird::IXpbBuilder> tpb(util()->getXpbBuilder(&status, Firebird::IXpbBuilder::TPB, nullptr, 0));
        tpb->insertTag(&status, options.readOnly ? isc_tpb_read : isc_tpb_write);
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
        if (options.lockTimeoutSeconds == 0) {
            tpb->insertTag(&status, isc_tpb_nowait);
        } else {
            tpb->insertTag(&status, isc_tpb_wait);
            if (options.lockTimeoutSeconds > 0)
                tpb->insertInt(&status, isc_tpb_lock_timeout, options.lockTimeoutSeconds);
        }
        Firebird::ITransaction *t = m_attachment->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
        return std::make_unique<FirebirdTransaction>(*this, t);
    } catch (const Firebird::FbException &e) {
        DbError error = toDbError(e);
        if (error.isConnectionLost())
            markLost();
        throw error;
    }
}

} // namespace kt::db::fb
