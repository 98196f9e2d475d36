#include "platform/excel/workbook.h"

#include "database/tests/printqstring.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace kt::excel;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each entry of a compound file's directory holds its name in 64 bytes and
// states the name's length. A length beyond the 64 bytes (FreeXL would read
// that far past the entry, and past its buffer) marks the file as damaged.
TEST(XlsReader, DirectoryNameLongerThanItsEntryIsRefused)
{
    const QString saved = qEnvironmentVariable("KT_SOURCE_DIR") + QStringLiteral("/platform/excel/tests/fuzz_seeds/goods.xls");
    const QByteArray bytes = readFile(saved);
    ASSERT_GT(bytes.size(), 1024) << qPrintable(saved);
    ASSERT_EQ(Workbook::open(saved).sheet(0).cellText(2, 1), QStringLiteral("苹果")) << "the file as saved reads";

    const qsizetype sectorSize = qsizetype(1) << qFromLittleEndian<quint16>(bytes.constData() + 0x1E);
    const qsizetype firstEntry = (qFromLittleEndian<quint32>(bytes.constData() + 0x30) + 1) * sectorSize;
    ASSERT_LE(firstEntry + 128, bytes.size());
    QTemporaryDir dir;
    for (const quint16 length : {quint16(66), quint16(0x5420), quint16(0xFFFF)}) {
        QByteArray damaged = bytes;
        qToLittleEndian<quint16>(length, damaged.data() + firstEntry + 64);
        const QString path = dir.filePath(QStringLiteral("name-%1.xls").arg(length));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size());
        file.close();
        try {
            Workbook::open(path);
            ADD_FAILURE() << "a name of " << length << " bytes was read";
        } catch (const ExcelError &e) {
            EXPECT_TRUE(e.message().contains(path) && e.message().contains(QStringLiteral("damaged"))) << e.message().toStdString();
        }
    }
}
