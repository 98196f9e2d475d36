/*
 * Opens, creates and drops PostgreSQL and SQL Server databases through ODBC, and keeps, per
 * connection, a cache of prepared statements and the single active transaction. open() connects
 * with a built connection string and turns auto-commit off, so statements gather into a
 * transaction. begin() applies the lock timeout and records the new OdbcTransaction. When that
 * transaction ends, it calls transactionEnded(), which frees the cached statements and clears the
 * active slot. createDatabase() and dropDatabase() work through the server's maintenance database,
 * with auto-commit on.
 */
#include "platform/db/odbcconnection.h"
#include "platform/db/operations.h"

#include <QRegularExpression>
#include <QStringList>

namespace kt::db::odbc {

namespace {

// An ODBC connection-string value; in braces when it holds a character that
// would otherwise end it or start another keyword, so that a password or a
// name can never add settings of its own.
QString braced(const QString &value)
{
    // A semicolon, brace, equals sign or whitespace forces braces; an empty value is braced too
    // and gives "{}".
    static const QRegularExpression special(QStringLiteral(R"([;{}=\s])"));
    if (!value.contains(special) && !value.isEmpty())
        return value;
    QString v = value;
    // Inside braces a closing brace is written twice: a}b becomes {a}}b}.
    v.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// The closing quote character is doubled for each engine: SQL Server my]db becomes [my]]db], and
// PostgreSQL my"db becomes "my""db".
QString quotedName(const QString &name, Engine engine)
{
    QString n = name;
    if (engine == Engine::SqlServer) {
        n.replace(QLatin1Char(']'), QLatin1String("]]"));
        return QLatin1Char('[') + n + QLatin1Char(']');
    }
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

SQLHDBC connectTo(ConnectionHandle &dbc, const ConnectionParams &params)
{
    // Checked before connecting, so an empty setting gives this message rather than the driver's.
    if (params.host.trimmed().isEmpty() || params.database.trimmed().isEmpty())
        throw DbError(QStringLiteral("No %1 server or database is configured").arg(engineName(params.engine)));
    // The login timeout of 15 seconds is set before connecting, because it governs the connect
    // itself.
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(15)), 0);
    const QString text = connectionString(params);
    // text.size() counts UTF-16 units, which is what the wide call expects. NOPROMPT makes missing
    // values fail instead of asking for them.
    const SQLRETURN rc = SQLDriverConnectW(dbc.get(), nullptr, const_cast<SQLWCHAR *>(wide(text)), SQLSMALLINT(text.size()),
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    check(rc, SQL_HANDLE_DBC, dbc.get(),
          QStringLiteral("Cannot connect to %1 database %2 on %3").arg(engineName(params.engine), params.database, params.host));
    return dbc.get();
}

// The server's own database, where databases are created and dropped.
ConnectionParams maintenanceParams(const ConnectionParams &params)
{
    ConnectionParams maintenance = params;
    maintenance.database = params.engine == Engine::PostgreSql ? QStringLiteral("postgres") : QStringLiteral("master");
    return maintenance;
}

// One statement with auto-commit on (CREATE and DROP DATABASE run outside any transaction).
void runDirect(SQLHDBC dbc, const QString &sql)
{
    StatementHandle statement(dbc);
    const SQLRETURN rc = SQLExecDirectW(statement.get(), const_cast<SQLWCHAR *>(wide(sql)), SQL_NTS);
    // succeeded() does not accept SQL_NO_DATA, so a statement that reports no rows would otherwise
    // throw.
    if (rc != SQL_NO_DATA)
        check(rc, SQL_HANDLE_STMT, statement.get());
}

} // namespace

QString connectionString(const ConnectionParams &params)
{
    QStringList parts;
    if (params.engine == Engine::PostgreSql) {
        // PostgreSQL defaults to port 5432. For SQL Server the port is left out when it is not
        // set.
        parts << QStringLiteral("Driver={PostgreSQL Unicode}") << QStringLiteral("Server=") + braced(params.host.trimmed())
              << QStringLiteral("Port=%1").arg(params.port > 0 ? params.port : 5432)
              << QStringLiteral("Database=") + braced(params.database) << QStringLiteral("Uid=") + braced(params.user)
              << QStringLiteral("Pwd=") + braced(params.password)
              // bytea as binary, booleans as booleans, text as long text. The
              // driver puts no savepoint around each statement (a second round
              // trip per row): after a failed statement the transaction can only
              // be rolled back, which OdbcTransaction enforces.
              << QStringLiteral("ByteaAsLongVarBinary=1") << QStringLiteral("BoolsAsChar=0")
              << QStringLiteral("TextAsLongVarchar=1") << QStringLiteral("UnknownsAsLongVarchar=0")
              << QStringLiteral("UseServerSidePrepare=1") << QStringLiteral("Protocol=7.4-0");
    } else {
        parts << QStringLiteral("Driver={FreeTDS}") << QStringLiteral("Server=") + braced(params.host.trimmed());
        if (params.port > 0)
            parts << QStringLiteral("Port=%1").arg(params.port);
        parts << QStringLiteral("Database=") + braced(params.database);
        if (params.integratedSecurity)
            parts << QStringLiteral("Trusted_Connection=Yes");
        else
            parts << QStringLiteral("UID=") + braced(params.user) << QStringLiteral("PWD=") + braced(params.password);
        // Text travels as UTF-16/UTF-8 whatever the server's code page.
        parts << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    }
    // The result ends with a separator, as in "Driver={FreeTDS};Server=db;Database=x;...;".
    return parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

// The constructor is private, so connections come only from open() or createDatabase(), after the
// handle has connected.
OdbcConnection::OdbcConnection(ConnectionParams params, ConnectionHandle dbc) : Connection(std::move(params)), m_dbc(std::move(dbc)) {}

OdbcConnection::~OdbcConnection()
{
    // Statement handles are freed before the connection they belong to is disconnected.
    m_statements.clear();
    if (m_dbc.get() != SQL_NULL_HANDLE) {
        // Uncommitted work is rolled back first, because ODBC refuses to disconnect while a
        // manual-commit transaction is open.
        SQLEndTran(SQL_HANDLE_DBC, m_dbc.get(), SQL_ROLLBACK);
        SQLDisconnect(m_dbc.get());
    }
}

std::unique_ptr<Connection> OdbcConnection::open(const ConnectionParams &params)
{
    // If connecting or switching auto-commit throws, dbc frees the handle as it leaves scope.
    ConnectionHandle dbc(environment());
    connectTo(dbc, params);
    // With auto-commit off, the first statement after each commit or rollback opens the next
    // transaction implicitly.
    check(SQLSetConnectAttr(dbc.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)), 0),
          SQL_HANDLE_DBC, dbc.get());
    return std::unique_ptr<Connection>(new OdbcConnection(params, std::move(dbc)));
}

std::unique_ptr<Connection> OdbcConnection::createDatabase(const ConnectionParams &params)
{
    if (params.database.trimmed().isEmpty())
        throw DbError(QStringLiteral("No database name is given"));
    {
        auto maintenance = open(maintenanceParams(params));
        {
            // The existence check runs in its own transaction. That transaction ends, through its
            // destructor, when t leaves this block, before auto-commit is switched on.
            auto t = maintenance->begin({true});
            const QString exists = params.engine == Engine::PostgreSql
                                       ? QStringLiteral("select count(*) from pg_database where datname = ?")
                                       : QStringLiteral("select count(*) from sys.databases where name = ?");
            // The name goes in as a parameter; only the CREATE statement below splices it, through
            // quotedName().
            if (firstValueText(t->query(exists, {params.database})).toLongLong() > 0)
                throw DbError(QStringLiteral("Database '%1' already exists").arg(params.database));
        }
        // CREATE DATABASE runs outside a transaction.
        auto *odbc = static_cast<OdbcConnection *>(maintenance.get());
        // open() always returns an OdbcConnection, so the static_cast holds.
        check(SQLSetConnectAttr(odbc->handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0),
              SQL_HANDLE_DBC, odbc->handle());
        const QString name = quotedName(params.database, params.engine);
        // PostgreSQL accepts an ENCODING that may differ from its default template's only when
        // template0 is the template.
        runDirect(odbc->handle(), params.engine == Engine::PostgreSql ? QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name)
                                                                      : QStringLiteral("CREATE DATABASE %1").arg(name));
    }
    // The maintenance connection closes at the end of the inner block, before the new database is
    // opened.
    return open(params);
}

void OdbcConnection::dropDatabase(const ConnectionParams &params)
{
    ConnectionHandle dbc(environment());
    // Auto-commit is never turned off on this handle and stays at ODBC's default of on, so DROP
    // DATABASE runs outside a transaction.
    connectTo(dbc, maintenanceParams(params));
    // Sessions still on it (a pool's idle connections) are ended with it.
    const QString name = quotedName(params.database, params.engine);
    runDirect(dbc.get(), params.engine == Engine::PostgreSql ? QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)
                                                             : QStringLiteral("DROP DATABASE %1").arg(name));
    SQLDisconnect(dbc.get());
}

SQLHSTMT OdbcConnection::prepared(const QString &sql)
{
    // The cache key is the exact text, so the same SQL with other whitespace is prepared again.
    if (StatementHandle *s = m_statements.value(sql))
        return s->get();
    // Checked once per text, before it is prepared: the cache answers its later executions.
    static const QRegularExpression control(QStringLiteral(R"(^\s*(commit|rollback|begin|start\s+transaction|end|savepoint|release)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Only the leading keyword is checked: "  COMMIT" is refused, but a control statement later in
    // the text is not.
    if (control.match(sql).hasMatch())
        throw DbError(QStringLiteral("Transaction control statements are not allowed here: %1").arg(sql.left(80)));
    // Keep a bounded number of prepared statements per transaction.
    if (m_statements.size() >= 64)
        transactionEnded(nullptr);
    auto statement = std::make_unique<StatementHandle>(m_dbc.get());
    check(SQLPrepareW(statement->get(), const_cast<SQLWCHAR *>(wide(sql)), SQLINTEGER(sql.size())), SQL_HANDLE_STMT,
          statement->get());
    SQLHSTMT handle = statement->get();
    // From here the hash owns the handle; transactionEnded() deletes it.
    m_statements.insert(sql, statement.release());
    return handle;
}

void OdbcConnection::transactionEnded(OdbcTransaction *transaction)
{
    // Statements are freed whenever a transaction ends, so each transaction prepares its own. A
    // nullptr argument frees them without touching m_active.
    qDeleteAll(m_statements);
    m_statements.clear();
    if (transaction && m_active == transaction)
        m_active = nullptr;
}

void OdbcConnection::setLockTimeout(int seconds)
{
    // m_lockTimeoutSeconds starts at -2, so the first begin() always sends a setting, even for -1.
    if (seconds == m_lockTimeoutSeconds)
        return;
    QString sql;
    if (params().engine == Engine::PostgreSql) {
        // PostgreSQL's 0 waits for ever; "at once" is the shortest wait it has.
        const QString value = seconds < 0 ? QStringLiteral("0") : seconds == 0 ? QStringLiteral("1ms") : QStringLiteral("%1s").arg(seconds);
        sql = QStringLiteral("SET lock_timeout = '%1'").arg(value);
    } else {
        // SQL Server takes milliseconds and treats -1 as no limit: 30 becomes SET LOCK_TIMEOUT
        // 30000.
        sql = QStringLiteral("SET LOCK_TIMEOUT %1").arg(seconds < 0 ? -1 : seconds * 1000);
    }
    // Committed at once: a setting made inside a transaction that rolls back would be undone with it.
    StatementHandle statement(m_dbc.get());
    const SQLRETURN rc = SQLExecDirectW(statement.get(), const_cast<SQLWCHAR *>(wide(sql)), SQL_NTS);
    if (!succeeded(rc) && rc != SQL_NO_DATA) {
        DbError error = diagnostics(SQL_HANDLE_STMT, statement.get());
        // A lost connection is marked before the error is rethrown, as OdbcTransaction does for
        // its own failures.
        if (error.isConnectionLost())
            markLost();
        throw error;
    }
    // The remembered value changes only after the commit succeeds, so after a failure the setting
    // is sent again at the next begin().
    check(SQLEndTran(SQL_HANDLE_DBC, m_dbc.get(), SQL_COMMIT), SQL_HANDLE_DBC, m_dbc.get());
    m_lockTimeoutSeconds = seconds;
}

std::unique_ptr<Transaction> OdbcConnection::begin(const TransactionOptions &options)
{
    // ODBC allows one transaction per connection.
    if (m_active)
        throw DbError(QStringLiteral("A transaction is still running on this connection"));
    // The timeout is set before the transaction is recorded, so if it throws, m_active stays null
    // and a later begin() can try again.
    setLockTimeout(options.lockTimeoutSeconds);
    auto transaction = std::make_unique<OdbcTransaction>(*this);
    m_active = transaction.get();
    return transaction;
}

} // namespace kt::db::odbc
