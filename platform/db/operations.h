#pragma once

// The few whole units of work that every data-access back-end performs on a
// connection, each in one transaction of its own: read a query, run a script,
// apply change packets with a trailing script. Callers report failures their
// own way (message boxes in the client, log lines in the servers).

#include "platform/dataset/datapacket.h"
#include "platform/db/connection.h"
#include "platform/db/provider.h"

#include <QStringList>
#include <vector>

namespace kt::db {

// All rows of a query, read in a read-only transaction. Throws DbError.
dataset::DataPacket readQuery(Connection &connection, const QString &sql);

// The same rows as the data packet encodeDataPacket(readQuery(…)) makes,
// written into the packet as they are fetched. Throws DbError.
QByteArray readQueryPacket(Connection &connection, const QString &sql);

// The first column of the first row as text; empty when there is no row.
QString firstValueText(const dataset::DataPacket &packet);

// Runs every statement of a script in one transaction (a blank script commits
// nothing). Throws DbError after rolling back.
void runScript(Connection &connection, const QString &script);

struct PacketFailure {
    int position;      // index into the packets
    QString table;
    ApplyError error;
};

// Applies each non-empty packet to its table (a blank table name skips the
// position), then the script, in one transaction that commits only when no
// packet failed; a malformed packet counts as a failed one. With
// stopAtFirstFailure the packets after a failure are not tried. Returns the
// failures (none: committed). Throws DbError (rolled back) when a statement
// of the script or the connection fails.
std::vector<PacketFailure> applyPackets(Connection &connection, const QList<QByteArray> &packets, const QStringList &tables,
                                        const QString &script, const ApplyOptions &options, bool stopAtFirstFailure);

} // namespace kt::db
