/*
 * Records client errors, first as an ss_error row sent through RunSql to the main server. When
 * that does not report exactly one row written, the entry becomes a line appended to a monthly
 * local file. Both paths catch their own exceptions, so the noexcept functions keep their promise.
 * Exceptions are also classified: only an rpc::TransportError counts as a lost connection and gets
 * the extra wording for users.
 */
#include "client/data/errorjournal.h"

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/foundation/textutils.h"
#include "platform/rpc/rpcerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace kt::data {

using foundation::Session;

namespace {

// Appends one line to the local journal; a journal that cannot be written is left alone.
void appendLocally(const QString &line) noexcept
{
    // Exceptions from the path, mkpath or the write are all caught here, so a journal failure
    // never escapes into the noexcept caller.
    try {
        const QString path = localErrorJournalPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write((line + QLatin1Char('\n')).toUtf8());
    } catch (...) {
    }
}

} // namespace

QString localErrorJournalPath()
{
    return QDir(foundation::workFolder()).filePath(QStringLiteral("log/client_error_") + QDate::currentDate().toString(QStringLiteral("yyyyMM"))
                                 + QStringLiteral(".txt"));
}

void XSaveErrorMessage(int order_type_number, int order_number, const QString &text) noexcept
{
    // In web mode, the enterprise number and four spaces lead the text. The 2000-character cut
    // applies to the text before this prefix is added.
    const QString prefix = Session.xb_web ? QString::number(Session.enterprise_number) + QStringLiteral("    ") : QString();
    const QString message = prefix + text.left(2000);
    int written = -1;
    try {
        written = RunSql(QStringLiteral("INSERT INTO ss_error VALUES (getdate(),%1,%2,%3,'%4')")
                             .arg(Session.employee_number)
                             .arg(order_type_number)
                             .arg(order_number)
                             .arg(foundation::QuoteSql(message)));
    } catch (...) {
        written = -1;
    }
    // Anything but exactly one affected row sends the same fields to the local file, including the
    // -1 of an unconfigured server and an exception.
    if (written != 1)
        appendLocally(QStringLiteral("%1: %2 %3 %4 %5")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                          .arg(Session.employee_number)
                          .arg(order_type_number)
                          .arg(order_number)
                          .arg(message));
}

bool isLostConnection(const std::exception &e)
{
    // The test is on the dynamic type, so classes derived from TransportError count too.
    return dynamic_cast<const rpc::TransportError *>(&e) != nullptr;
}

QString userErrorText(const std::exception &e)
{
    if (isLostConnection(e))
        return QStringLiteral("无法连接到应用服务器，请稍后再试（") + QString::fromUtf8(e.what()) + QStringLiteral("）");
    return QString::fromUtf8(e.what());
}

} // namespace kt::data
