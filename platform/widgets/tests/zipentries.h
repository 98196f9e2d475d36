/*
 * Reads a whole zip file into memory and finds the end record by scanning backwards. It then walks
 * the central directory entry by entry, finds each entry's data through its local header and
 * inflates deflated data with zlib. A later entry with the same name replaces an earlier one in
 * the map.
 */
#pragma once

// Reads the entries of a zip file (an .xlsx is one), so that tests can look
// inside without an unzip tool: stored and deflated entries only.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QtEndian>
#include <zlib.h>

namespace kt::widgets::testing {

inline QByteArray inflateRaw(const QByteArray &data, qsizetype size)
{
    QByteArray out(size, '\0');
    z_stream z{};
    // Negative window bits select raw deflate data with no zlib header, which is how zip entries
    // hold it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // The buffer is sized from the directory's stated size, so a stream that does not end inside
    // it gives an empty array.
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Entry name -> contents; empty when the file is no zip.
inline QMap<QString, QByteArray> zipEntries(const QString &path)
{
    QMap<QString, QByteArray> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QByteArray zip = file.readAll();
    const auto u16 = [&zip](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    const auto u32 = [&zip](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    // 22 bytes is the smallest end record; scanning backwards skips any trailing archive comment.
    qsizetype end = zip.size() - 22;
    while (end >= 0 && u32(end) != 0x06054b50)
        --end;
    if (end < 0)
        return entries;
    const int count = u16(end + 10);
    qsizetype at = u32(end + 16);
    for (int i = 0; i < count && at + 46 <= zip.size() && u32(at) == 0x02014b50; ++i) {
        const int method = u16(at + 10);
        const quint32 packed = u32(at + 20), size = u32(at + 24);
        const int nameLength = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
        const quint32 local = u32(at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // The local header has 30 fixed bytes plus its own name and extra lengths, which may
        // differ from the directory's.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        const QByteArray raw = zip.mid(data, packed);
        entries.insert(name, method == 0 ? raw : inflateRaw(raw, size));
        at += 46 + nameLength + extra + comment;
    }
    return entries;
}

} // namespace kt::widgets::testing
