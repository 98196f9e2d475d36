/*
 * Implements the ktsql command line, which either runs a bare SELECT and prints its rows or runs
 * one named command. parse turns the arguments into Options; runKtsql dispatches on the command.
 * Encrypt, decrypt, show-packet and most of show-sql work without a connection, while every other
 * command first goes through connect, which builds the connections from the ini file and checks
 * the chosen slot in Session.da. Results go to stdout through out, rows as tab-separated text
 * under a header line, and errors go to stderr through fail with the statuses in Exit. Some
 * commands set global Session fields before calling the data layer.
 */
#include "tools/ktsql/commands.h"

#include "client/data/dahelpers.h"
#include "client/data/preparesql.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/saving/fifocheck.h"
#include "common/cipher/passwordcipher.h"
#include "common/contracts/viduvazir.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/dataseterror.h"
#include "platform/ini/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>

namespace kt::tools {

namespace {

using foundation::Session;

// Usage covers bad command lines and also bad MATERIAL or COUNT operands; Failed covers anything
// that goes wrong at run time.
enum Exit { Ok = 0, Failed = 1, Usage = 2 };

// Adds no newline, so every caller appends its own '\n'.
void out(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Returns the status it is given, so a caller can write return fail(...) in one step.
int fail(const QString &message, int status = Failed)
{
    std::fprintf(stderr, "ktsql: %s\n", message.toUtf8().constData());
    return status;
}

// Printed in full before the specific parse error, which is then printed on its own line.
const char *kUsage =
    "usage: ktsql [--ini FILE] [--server N] \"SELECT ...\"\n"
    "       ktsql [--ini FILE] [--server N] --run \"STATEMENTS\" | --string \"QUERY\" | --time\n"
    "             | --max-number TABLE FIELD COUNT [--enterprise E] | --save-packet FILE \"QUERY\"\n"
    "             | --show-packet FILE | --show-sql \"TEXT\" | --download SERVER_PATH LOCAL_PATH\n"
    "             | --upload LOCAL_PATH SERVER_PATH | --check-fifo | --rebuild-fifo [MATERIAL]\n"
    "       ktsql --encrypt TEXT [--key K] | --decrypt HEX [--key K]\n";

// A value as one tab-separated cell: NULL as \N, and the characters that
// would break the layout escaped.
QString cell(const dataset::TField &f)
{
    // Backslashes are doubled before the other escapes are added, so a stored text "\N" prints as
    // "\\N" and cannot be mistaken for NULL. Doing the escapes in the other order would double the
    // backslashes they insert.
    if (f.isNull())
        return QStringLiteral("\\N");
    if (f.dataType() == dataset::FieldType::Blob)
        return QStringLiteral("0x") + QString::fromLatin1(f.asBytes().toHex());
    QString s = f.asString();
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return s;
}

void printRows(dataset::TClientDataSet &ds)
{
    // Leaves the dataset positioned at eof.
    QStringList header;
    for (int i = 0; i < ds.fieldCount(); ++i)
        header << ds.field(i)->fieldName();
    out(header.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList row;
        for (int i = 0; i < ds.fieldCount(); ++i)
            row << cell(*ds.field(i));
        out(row.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
}

// server indexes Session.da and parse limits it to 0 to 4; enterprise is read only by
// --max-number; key defaults to the stored password key unless --key is given.
struct Options {
    QString ini;
    int server = 0;
    QString key = cipher::storedPasswordKey();
    int enterprise = 0;
    QString command;       // empty: a plain query
    QStringList operands;
};

// Splits the command line into options, one command and its operands.
std::optional<Options> parse(const QStringList &args, QString *error)
{
    // The number of operands each command consumes right after its name. --rebuild-fifo is listed
    // as taking 0 but may take one optional operand.
    static const QHash<QString, int> commands = {
        {QStringLiteral("--run"), 1},          {QStringLiteral("--string"), 1},    {QStringLiteral("--time"), 0},
        {QStringLiteral("--max-number"), 3},   {QStringLiteral("--save-packet"), 2}, {QStringLiteral("--show-packet"), 1},
        {QStringLiteral("--show-sql"), 1},     {QStringLiteral("--encrypt"), 1},   {QStringLiteral("--decrypt"), 1},
        {QStringLiteral("--download"), 2},     {QStringLiteral("--upload"), 2},   {QStringLiteral("--check-fifo"), 0},
        {QStringLiteral("--rebuild-fifo"), 0},
    };
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Consumes the following argument by advancing the loop index i, which it captures by
        // reference.
        auto value = [&](QString *target) {
            if (i + 1 >= args.size()) {
                *error = a + QStringLiteral(" needs a value");
                return false;
            }
            *target = args.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--ini")) {
            if (!value(&o.ini))
                return std::nullopt;
        } else if (a == QLatin1String("--key")) {
            if (!value(&o.key))
                return std::nullopt;
        } else if (a == QLatin1String("--server") || a == QLatin1String("--enterprise")) {
            if (!value(&v))
                return std::nullopt;
            bool ok = false;
            const int n = v.toInt(&ok);
            // Only --server is range-checked; --enterprise accepts any integer.
            if (!ok || (a == QLatin1String("--server") && (n < 0 || n > 4))) {
                *error = a + QStringLiteral(" takes a number") + (a == QLatin1String("--server") ? QStringLiteral(" from 0 to 4") : QString());
                return std::nullopt;
            }
            (a == QLatin1String("--server") ? o.server : o.enterprise) = n;
        } else if (commands.contains(a)) {
            if (!o.command.isEmpty()) {
                *error = QStringLiteral("only one command at a time");
                return std::nullopt;
            }
            o.command = a;
            const int n = commands.value(a);
            // For example, "--max-number T F" has i = 0 and size 3, so with n = 3 the check 0 + 3
            // >= 3 rejects it.
            if (i + n >= args.size()) {
                *error = a + QStringLiteral(" needs %1 value(s)").arg(n);
                return std::nullopt;
            }
            o.operands = args.mid(i + 1, n);
            i += n;
            // The rebuild may name one material.
            if (a == QLatin1String("--rebuild-fifo") && i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--")))
                o.operands << args.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option ") + a;
            return std::nullopt;
        } else if (o.command.isEmpty() && o.operands.isEmpty()) {
            o.operands << a;
        } else {
            *error = QStringLiteral("unexpected argument ") + a;
            return std::nullopt;
        }
    }
    if (o.command.isEmpty() && o.operands.isEmpty()) {
        *error = QStringLiteral("nothing to do");
        return std::nullopt;
    }
    // Applied after the loop, so --ini may appear anywhere on the line.
    if (o.ini.isEmpty())
        o.ini = data::defaultConnectionIniPath();
    return o;
}

// Reports only the unconfigured-slot case itself; the other two failures return false without
// printing anything here.
bool connect(const Options &o)
{
    if (!data::BuildConnections(o.ini))
        return false;
    if (foundation::terminateRequested())
        return false;
    if (!Session.da[size_t(o.server)]) {
        fail(QStringLiteral("server %1 is not configured in %2").arg(o.server).arg(o.ini));
        return false;
    }
    return true;
}

int query(const Options &o)
{
    if (!connect(o))
        return Failed;
    dataset::TClientDataSet ds;
    // Any result other than 1 from GetData counts as failure and prints nothing here.
    if (data::GetData(ds, o.operands.at(0), o.server) != 1)
        return Failed;
    printRows(ds);
    return Ok;
}

int showSql(const Options &o)
{
    // The back-end is known from connection.ini alone; nothing is run.
    ini::IniFile ini;
    try {
        ini = ini::IniFile(o.ini);
    } catch (const ini::IniError &e) {
        return fail(e.message());
    }
    // Sections are numbered from 1, so --server 0 reads Connection1.
    const QString section = QStringLiteral("Connection%1").arg(o.server + 1);
    // ConnectType 1 with Provider PostgreSQL becomes the PostgreSQL dialect. Type 2 asks the
    // connected server for its dialect. Type 3 also loads the Firebird caption aliases before the
    // text is prepared.
    int dialect = ini.readInteger(section, QStringLiteral("ConnectType"), 0);
    if (dialect < 1 || dialect > 3)
        return fail(QStringLiteral("server %1 has no connection type in %2").arg(o.server).arg(o.ini));
    if (dialect == 1 && ini.readString(section, QStringLiteral("Provider")).compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        dialect = int(contracts::SqlDialect::PostgreSql);
    if (dialect == 2) {
        // The application server answers for the database behind it.
        if (!connect(o))
            return Failed;
        dialect = Session.da[size_t(o.server)]->sqlDialect();
    }
    // Always read from Connection1, whichever server was chosen.
    Session.xb_web = ini.readInteger(QStringLiteral("Connection1"), QStringLiteral("Web"), 0) == 1;
    if (dialect == 3)
        data::FirebirdCaptionAliases = data::firebirdCaptions();
    out(data::PrepareSql(dialect, o.operands.at(0), false) + QLatin1Char('\n'));
    return Ok;
}

int fileTransfer(const Options &o, bool download)
{
    if (!connect(o))
        return Failed;
    // ss_setup is always read from server 0, even with --server; a field it lacks gives an empty
    // string, and so 0 for the type number.
    dataset::TClientDataSet setup;
    if (data::GetData(setup, QStringLiteral("select * from ss_setup"), 0) != 1 || setup.isEmpty())
        return fail(QStringLiteral("cannot read ss_setup"));
    auto text = [&](const char *name) {
        dataset::TField *f = setup.findField(QLatin1String(name));
        return f ? f->asString() : QString();
    };
    Session.file_server_type_number = text("file_server_type_number").toInt();
    Session.file_path = text("file_path");
    Session.ftp_file_path = text("ftp_file_path");
    // The server path is the first argument of both calls: download operands are SERVER_PATH
    // LOCAL_PATH, while upload operands are LOCAL_PATH SERVER_PATH and are passed swapped. The
    // printed number is 1 on success.
    const int r = download ? data::DownloadFile(o.operands.at(0), o.operands.at(1), o.server)
                           : data::UploadFile(o.operands.at(1), o.operands.at(0), o.server);
    out(QString::number(r) + QLatin1Char('\n'));
    return r == 1 ? Ok : Failed;
}

// The FIFO matches of the main database checked against a full recomputation
// ("differences N") or rebuilt; materials that issued more than they received
// are listed ("shortfall MATERIAL QUANTITY") either way.
int fifoMaintenance(const Options &o)
{
    // A negative result means failure for both commands, but shortfalls are printed in every case
    // before the status is chosen. A rebuild result of 0 prints no "rebuilt" line yet still exits
    // with Ok.
    saving::TSetup_CheckFIFO fifo;
    int result = 0;
    if (o.command == QLatin1String("--check-fifo")) {
        result = fifo.checkFifo();
        if (result >= 0)
            out(QStringLiteral("differences\t%1\n").arg(result));
    } else {
        const QString material = o.operands.value(0);
        // An empty material passes the check and reaches ReBuildFifo as an empty string.
        bool isNumber = material.isEmpty();
        if (!isNumber)
            material.toInt(&isNumber);
        if (!isNumber)
            return fail(QStringLiteral("MATERIAL must be a material number"), Usage);
        result = fifo.ReBuildFifo(material);
        if (result > 0)
            out(QStringLiteral("rebuilt\n"));
    }
    for (const saving::TSetup_CheckFIFO::Shortfall &s : fifo.shortfalls())
        out(QStringLiteral("shortfall\t%1\t%2\n").arg(s.material_number).arg(s.quantity));
    return result < 0 ? fail(QStringLiteral("the FIFO data cannot be read or saved")) : Ok;
}

} // namespace

int runKtsql(const QStringList &arguments)
{
    // Runs before parsing, so Session holds its defaults before any command reads or sets its
    // fields.
    foundation::initSessionDefaults();
    QString error;
    const std::optional<Options> parsed = parse(arguments, &error);
    if (!parsed) {
        std::fputs(kUsage, stderr);
        return fail(error, Usage);
    }
    const Options &o = *parsed;
    // Any DataSetError or std::exception thrown by a command becomes status 1 with its message.
    try {
        if (o.command.isEmpty())
            return query(o);
        // --encrypt and --decrypt need no connection; a --key option replaces the stored password
        // key.
        if (o.command == QLatin1String("--encrypt")) {
            out(cipher::Encrypt(o.operands.at(0), o.key) + QLatin1Char('\n'));
            return Ok;
        }
        if (o.command == QLatin1String("--decrypt")) {
            try {
                out(cipher::Decrypt(o.operands.at(0), o.key) + QLatin1Char('\n'));
                return Ok;
            } catch (const cipher::ConversionError &e) {
                return fail(QStringLiteral("not a valid cipher text: ") + QString::fromUtf8(e.what()));
            }
        }
        // show-sql and show-packet are dispatched before the shared connect, so show-packet only
        // reads a local file.
        if (o.command == QLatin1String("--show-sql"))
            return showSql(o);
        if (o.command == QLatin1String("--show-packet")) {
            dataset::TClientDataSet ds;
            ds.loadFromFile(o.operands.at(0));
            printRows(ds);
            return Ok;
        }
        // Every command below needs a live connection. Download and upload call connect again
        // inside fileTransfer.
        if (!connect(o))
            return Failed;
        if (o.command == QLatin1String("--run")) {
            // The number RunSql returns is printed; only 1 gives status 0.
            const int r = data::RunSql(o.operands.at(0), o.server);
            out(QString::number(r) + QLatin1Char('\n'));
            return r == 1 ? Ok : Failed;
        }
        if (o.command == QLatin1String("--string")) {
            out(data::GetString(o.operands.at(0), o.server) + QLatin1Char('\n'));
            return Ok;
        }
        if (o.command == QLatin1String("--time")) {
            // A server time that is not valid becomes a failure instead of printing an empty
            // timestamp.
            const QDateTime t = data::GetTime(o.server);
            if (!t.isValid())
                return fail(QStringLiteral("the server's time cannot be read"));
            out(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\n'));
            return Ok;
        }
        if (o.command == QLatin1String("--max-number")) {
            bool ok = false;
            const int count = o.operands.at(2).toInt(&ok);
            // COUNT must be an integer of at least 1; a result of 0 or less from GetMaxNumber is
            // reported as Failed.
            if (!ok || count < 1)
                return fail(QStringLiteral("COUNT must be a positive number"), Usage);
            const int r = data::GetMaxNumber(o.enterprise, o.operands.at(0), o.operands.at(1), o.server, count);
            out(QString::number(r) + QLatin1Char('\n'));
            return r > 0 ? Ok : Failed;
        }
        if (o.command == QLatin1String("--save-packet")) {
            dataset::TClientDataSet ds;
            // Operands are FILE then QUERY, so the query is operand 1.
            if (data::GetData(ds, o.operands.at(1), o.server) != 1)
                return Failed;
            ds.saveToFile(o.operands.at(0));
            return Ok;
        }
        if (o.command == QLatin1String("--check-fifo") || o.command == QLatin1String("--rebuild-fifo"))
            return fifoMaintenance(o);
        if (o.command == QLatin1String("--download"))
            return fileTransfer(o, true);
        if (o.command == QLatin1String("--upload"))
            return fileTransfer(o, false);
    } catch (const dataset::DataSetError &e) {
        return fail(e.message());
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // Each command in parse's table has a branch above, so this line is reached only if the table
    // gains a command without one.
    return fail(QStringLiteral("unknown command"), Usage);
}

} // namespace kt::tools
