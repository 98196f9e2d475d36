/*
 * Checks a name and password against the user tables, fills the global Session with identity,
 * enterprise and file-server settings, records the name in the remembered list, then runs the
 * self-update check. signIn builds the connections first, reads one joined user row, and turns any
 * read, cipher or data-set error into a message plus a terminate request. In the multi-enterprise
 * mode the enterprise values are set before the identity fields. checkForUpdate compares a stored
 * timestamp with the local program's modification time and, when due, writes the new files and
 * starts the updater if its digest is listed.
 */
#include "client/shell/signin.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/clientpaths.h"
#include "client/shell/rememberednames.h"
#include "common/cipher/passwordcipher.h"
#include "platform/dataset/dataseterror.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace kt::shell {

using foundation::Session;
using foundation::ShowMsg;

namespace {

const QString kCaption = QStringLiteral("系统登录");

struct ReadFailure {};

// GetData reports success as 1; any other result becomes ReadFailure, so signIn's catch handles it
// with the other errors.
void readOrThrow(dataset::TClientDataSet &ds, const QString &sql)
{
    if (data::GetData(ds, sql) != 1)
        throw ReadFailure{};
}

// A missing column yields a null string, which signIn treats like an empty role.
QString textField(dataset::TClientDataSet &ds, const char *name)
{
    dataset::TField *f = ds.findField(QLatin1String(name));
    return f ? f->asString() : QString();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any earlier
    // file at path as it was; the size check catches partial writes.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// The updater comes out of the database; it is started only when its digest
// is listed in trusted_updaters.txt beside the program (one SHA-256 in hex per
// line), which the administrator installs with the program.
bool updaterTrusted(const QByteArray &program)
{
    QFile list(besideExe(QStringLiteral("trusted_updaters.txt")));
    // Without the list file no updater is accepted.
    if (!list.open(QIODevice::ReadOnly))
        return false;
    // toHex gives lowercase hex, so each line is lowered and trimmed (which also drops a trailing
    // carriage return) before comparing.
    const QByteArray digest = QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex();
    for (const QByteArray &line : list.readAll().split('\n'))
        if (line.trimmed().toLower() == digest)
            return true;
    return false;
}

// The user with employee, role and font size. In the multi-enterprise
// database the employee and role are those of the user's enterprise, and the
// tables are named with their schema so that they are read whole, not
// through the table functions of an enterprise not yet known.
QString userQuery(bool web)
{
    // Both queries end with an opening quote; signIn appends the escaped name and the closing
    // quote. Only the web form selects login_enterprise_number.
    if (web)
        return QStringLiteral(
            " select a.employee_number,b.dept_number,a.user_passwd,b.employee_id,b.employee_name,a.user_name,"
            "a.font_size_number,d.font_size,a.enterprise_number as login_enterprise_number,c.* from dbo.ss_user as a "
            "left join dbo.dd_employee as b on b.employee_number=a.employee_number and b.enterprise_number=a.enterprise_number "
            "left join dbo.ss_role as c on c.role_number=b.role_number and c.enterprise_number=a.enterprise_number "
            "left join dbo.fm_font_size as d on d.font_size_number=a.font_size_number where rtrim(a.user_name)='");
    return QStringLiteral(" select a.employee_number,b.dept_number,a.user_passwd,b.employee_id,b.employee_name,a.user_name,"
                          "a.font_size_number,d.font_size,c.* from ss_user as a left join dd_employee as b on "
                          "b.employee_number=a.employee_number left join ss_role as c on c.role_number=b.role_number left join "
                          "fm_font_size as d on d.font_size_number=a.font_size_number where rtrim(a.user_name)='");
}

// The session values of the multi-enterprise mode: the enterprise's number,
// the filter that the client's own statements append, and the table-function
// call that its queries use in place of a table.
void enterEnterprise(int enterprise)
{
    Session.enterprise_number = enterprise;
    // For enterprise 7 this gives the filter " and enterprise_number=7" and the arguments "(7)".
    Session.enterprise_filter = QStringLiteral(" and enterprise_number=") + QString::number(enterprise);
    Session.function_prefix = QStringLiteral("fn_");
    Session.function_args = QStringLiteral("(%1)").arg(enterprise);
}

} // namespace

bool checkForUpdate(const std::function<void(bool downloading)> &onUpdateFound)
{
    dataset::TClientDataSet t;
    // A failed read or no row ends the check before onUpdateFound is called.
    if (data::GetData(t, QStringLiteral("select kterp_datetime from ss_exe ")) != 1 || t.isEmpty())
        return false;
    const QDateTime stored = t.field(0)->asDateTime();
    // The program in the work folder (the folder the client is started in).
    const QFileInfo program(QDir(Session.work_dir).filePath(QStringLiteral("KTErp")));
    // A missing program counts as the epoch, so any valid stored time that has arrived makes the
    // update due.
    const QDateTime current = program.exists() ? program.lastModified() : QDateTime::fromMSecsSinceEpoch(0);
    // Due only when the stored time is newer than the local file and has already come; a stored
    // time of tomorrow stays pending even over an older file.
    const bool due = stored.isValid() && stored > current && QDateTime::currentDateTime() >= stored;
    // The callback hears the outcome before any download, with false when nothing is due.
    if (onUpdateFound)
        onUpdateFound(due);
    if (!due)
        return false;
    dataset::TClientDataSet files;
    if (data::GetData(files, QStringLiteral("select kterp,ktupdate from ss_exe")) != 1 || files.isEmpty())
        return false;
    // Columns 0 and 1 follow the select order: kterp, then ktupdate.
    const QByteArray newProgram = files.field(0)->asBytes();
    const QByteArray updater = files.field(1)->asBytes();
    const QDir work(Session.work_dir);
    const QString updaterPath = work.filePath(QStringLiteral("KTUpdate.exe"));
    // The new program goes to KTErp.tmp rather than over KTErp.
    if (!writeWhole(work.filePath(QStringLiteral("KTErp.tmp")), newProgram) || !writeWhole(updaterPath, updater)) {
        ShowMsg(QStringLiteral("无法写入更新文件"), kCaption);
        return false;
    }
    if (!updaterTrusted(updater)) {
        ShowMsg(QStringLiteral("更新程序未通过校验，未启动。请联系系统管理员。"), kCaption);
        return false;
    }
    // Adds execute rights for the owner, since writeWhole creates a plain file.
    QFile::setPermissions(updaterPath, QFile::permissions(updaterPath) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // Detached, so the updater outlives this process; true makes signIn return 0.
    if (!QProcess::startDetached(updaterPath, {}, Session.work_dir)) {
        ShowMsg(QStringLiteral("无法启动更新程序"), kCaption);
        return false;
    }
    return true;
}

int signIn(const QString &name, const QString &password, SignInContext &context)
{
    // Returns -1 before any user row is read; the try counter is not advanced.
    if (!data::BuildConnections(context.connectionIni))
        return -1;
    try {
        dataset::TClientDataSet login;
        QString literal = name;
        // Doubling single quotes keeps the name inside the SQL literal: a'b becomes a''b.
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        readOrThrow(login, userQuery(context.web) + literal + QLatin1Char('\''));
        login.first();
        // Outside the web mode a positive enterprise_number is reported as a configuration error
        // and stops the sign-in without counting a try.
        if (dataset::TField *enterprise = login.findField(QStringLiteral("enterprise_number"));
            !context.web && enterprise && !login.isEmpty() && enterprise->asInteger() > 0) {
            ShowMsg(QStringLiteral("系统配置文件设置错误，无法连接到服务器"), kCaption);
            return -1;
        }
        // An unknown name and a wrong password get the same message; a stored password the cipher
        // cannot convert throws ConversionError instead.
        if (login.isEmpty()
            || cipher::Decrypt(login.fieldByName(QStringLiteral("user_passwd"))->asString(), cipher::storedPasswordKey()) != password) {
            ShowMsg(QStringLiteral("错误的用户名或密码"), kCaption);
            // With the counter starting at 0, the third wrong attempt requests termination; a null
            // tryCount means no limit.
            if (context.tryCount && ++*context.tryCount >= 3)
                foundation::requestTerminate();
            return -1;
        }
        if (context.web) {
            const int enterprise = login.fieldByName(QStringLiteral("login_enterprise_number"))->asInteger();
            // Thrown as a read failure so it ends with the same message and terminate request.
            if (enterprise <= 0) // a login that belongs to no enterprise opens none
                throw ReadFailure{};
            enterEnterprise(enterprise);
        }
        Session.employee_number = login.fieldByName(QStringLiteral("employee_number"))->asInteger();
        Session.dept_number = login.fieldByName(QStringLiteral("dept_number"))->asInteger();
        const QString role = textField(login, "role_number").trimmed();
        // A missing role fails the sign-in without asking the program to end; role_number is
        // cleared so no earlier role stays in the Session.
        if (role.isEmpty()) {
            Session.role_number.clear();
            ShowMsg(QStringLiteral("员工未设定系统操作角色"), kCaption);
            return -1;
        }
        Session.role_number = role;
        Session.user_name = login.fieldByName(QStringLiteral("user_name"))->asString();
        Session.employee_name = login.fieldByName(QStringLiteral("employee_name"))->asString();
        const int fontSize = login.fieldByName(QStringLiteral("font_size"))->asInteger();
        // A zero or negative font size falls back to the small size.
        Session.font_size = fontSize >= 1 ? fontSize : Session.font_size_small;
    } catch (const ReadFailure &) {
        ShowMsg(QStringLiteral("无法读取数据!"), kCaption);
        foundation::requestTerminate();
        return -1;
    } catch (const cipher::ConversionError &) {
        ShowMsg(QStringLiteral("无法读取数据!"), kCaption);
        foundation::requestTerminate();
        return -1;
    } catch (const dataset::DataSetError &) {
        ShowMsg(QStringLiteral("无法读取数据!"), kCaption);
        foundation::requestTerminate();
        return -1;
    }

    // Reached only after all checks pass, so failed attempts never change the remembered names;
    // the in-memory list keeps the change even when log.ini cannot be written.
    if (context.remembered) {
        context.remembered->signedIn(name, password, context.rememberPassword);
        try {
            ini::IniFile logIni(context.logIni);
            context.remembered->write(logIni);
            logIni.save();
        } catch (const ini::IniError &) {
            // The remembered names are a convenience; failing to keep them does not stop the sign-in.
        }
    }

    dataset::TClientDataSet setup;
    // The setup row is optional: a failed read or no row leaves the file-server fields as they
    // were and still signs in.
    if (data::GetData(setup, QStringLiteral(" select file_server_type_number,ftp_server,ftp_port,ftp_user_name,ftp_passwd,file_path,"
                                            "ftp_file_path from ss_setup")) == 1
        && !setup.isEmpty()) {
        setup.first();
        Session.file_server_type_number = setup.fieldByName(QStringLiteral("file_server_type_number"))->asInteger();
        const QString ftpServer = setup.fieldByName(QStringLiteral("ftp_server"))->asString();
        // A blank ftp_server falls back to the connection host.
        Session.ftp_server = ftpServer.trimmed().isEmpty() ? Session.host : ftpServer;
        Session.ftp_port = setup.fieldByName(QStringLiteral("ftp_port"))->asInteger();
        Session.ftp_user_name = setup.fieldByName(QStringLiteral("ftp_user_name"))->asString();
        const QString ftpPassword = setup.fieldByName(QStringLiteral("ftp_passwd"))->asString();
        try {
            // A blank or unconvertible FTP password leaves ftp_passwd empty instead of failing the
            // sign-in.
            Session.ftp_passwd = ftpPassword.trimmed().isEmpty() ? QString() : cipher::Decrypt(ftpPassword.trimmed(), cipher::storedPasswordKey());
        } catch (const cipher::ConversionError &) {
            Session.ftp_passwd.clear();
        }
        Session.file_path = setup.fieldByName(QStringLiteral("file_path"))->asString();
        Session.ftp_file_path = setup.fieldByName(QStringLiteral("ftp_file_path"))->asString();
    }

    // Identity and file settings are already in the Session when the update check runs.
    if (checkForUpdate(context.onUpdateFound))
        return 0; // the updater takes over; the program ends without signing in
    return 1;
}

} // namespace kt::shell
