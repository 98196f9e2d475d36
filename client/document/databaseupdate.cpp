/*
 * Brings the database up to date from an update source. It opens the source with the Firebird
 * admin password of the default connection file, applies it to the session's first connection
 * behind a progress window, and shows the outcome's message.
 */
#include "client/document/databaseupdate.h"

#include "client/data/dahelpers.h"
#include "client/dbsync/systemupdate.h"
#include "client/document/ktorder.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/progresswindow.h"

#include <QCoreApplication>

namespace kt::document {

int updateDatabase(TKTOrder &window, const QString &source)
{
    // The update always goes to the session's first connection; without one nothing is opened or
    // shown.
    data::TDA *database = foundation::Session.da[0].get();
    if (!database)
        return -1;
    QString why;
    std::unique_ptr<data::TDA> file =
        dbsync::openUpdateFile(source, dbsync::firebirdAdminPassword(data::defaultConnectionIniPath()), &why);
    if (!file) {
        foundation::ShowMsg(why, QStringLiteral("系统更新"));
        return -1;
    }
    dbsync::UpdateOutcome outcome;
    {
        shell::TLoadFrmProgress busy(QStringLiteral("正在更新系统 ..."), &window);
        busy.show();
        outcome = dbsync::applyUpdate(*file, *database, [&](const QString &line) {
            busy.setText(QStringLiteral("正在更新系统：") + line);
            // Repaints the progress text while ignoring user input, so the user cannot act during
            // the update.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    foundation::ShowMsg(outcome.message, window.windowCaption());
    // Only the Updated result counts as success; the message is shown in every case.
    return outcome.result == dbsync::UpdateResult::Updated ? 1 : -1;
}

} // namespace kt::document
