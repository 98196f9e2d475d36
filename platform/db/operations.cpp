/*
 * Wraps whole units of work on a Connection, each in a transaction it opens with begin and commits
 * only as its last step, so an exception thrown on the way leaves the transaction uncommitted. The
 * two readers ask for a read-only transaction and return what its query or queryPacket produced.
 * applyPackets runs every table's decoded delta through applyDelta in one shared transaction, and
 * the trailing script runs only after all packets went through.
 */
#include "platform/db/operations.h"
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/values.h"
#include "platform/db/transaction.h"

namespace kt::db {

dataset::DataPacket readQuery(Connection &connection, const QString &sql)
{
    auto t = connection.begin({true});
    dataset::DataPacket packet = t->query(sql);
    t->commit();
    return packet;
}

QByteArray readQueryPacket(Connection &connection, const QString &sql)
{
    auto t = connection.begin({true});
    QByteArray packet = t->queryPacket(sql);
    t->commit();
    return packet;
}

QString firstValueText(const dataset::DataPacket &packet)
{
    // No row or no field gives empty text; front().front() below needs a first row holding at
    // least one value.
    if (packet.rows.empty() || packet.fields.isEmpty())
        return {};
    return dataset::values::toText(packet.fields.at(0).type, packet.rows.front().front());
}

void runScript(Connection &connection, const QString &script)
{
    auto t = connection.begin();
    // A whitespace-only script is not executed, but the empty transaction is still committed.
    if (!script.trimmed().isEmpty())
        t->executeScript(script);
    t->commit();
}

std::vector<PacketFailure> applyPackets(Connection &connection, const QList<QByteArray> &packets, const QStringList &tables,
                                        const QString &script, const ApplyOptions &options, bool stopAtFirstFailure)
{
    std::vector<PacketFailure> failures;
    auto t = connection.begin();
    for (int i = 0; i < tables.size(); ++i) {
        const QString table = tables.at(i).trimmed();
        // tables drives the loop: a position past the end of packets counts as an empty packet and
        // is skipped, and packets beyond tables.size() are never applied.
        const QByteArray packet = i < packets.size() ? packets.at(i) : QByteArray();
        if (table.isEmpty() || packet.isEmpty())
            continue;
        try {
            const ApplyResult r = applyDelta(*t, table, dataset::decodeDeltaPacket(packet), options);
            if (r.error)
                failures.push_back({i, tables.at(i), *r.error});
        } catch (const dataset::PacketError &e) {
            // A packet that fails to decode is reported as a Modify failure with the decoder's
            // message and error code 0.
            failures.push_back({i, tables.at(i), ApplyError{dataset::DeltaKind::Modify, e.message()}});
        }
        // Without stopAtFirstFailure the remaining packets are still tried so every failure gets
        // reported, although nothing will be committed.
        if (!failures.empty() && stopAtFirstFailure)
            break;
    }
    if (!failures.empty())
        return failures; // rolled back with the transaction; the script would be too
    if (!script.trimmed().isEmpty())
        t->executeScript(script);
    t->commit();
    return failures;
}

} // namespace kt::db
