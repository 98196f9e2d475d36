/*
 * Checks IniFile against the Windows-style rules it keeps: case-insensitive lookup, the first of
 * two equal keys winning, and values that are neither split nor left quoted. It also covers
 * spelling kept across writes, missing versus unreadable files, refused saves that leave the old
 * file whole, and values that come back unchanged after a write and a read. Each test builds its
 * own IniFile, either from text or from a file in a fresh QTemporaryDir.
 */
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kt::ini::IniError;
using kt::ini::IniFile;

TEST(IniFile, WindowsSemantics)
{
    // Mixes CRLF and bare LF line ends, padded keys and values, a key repeated in another case,
    // and a quoted value, so one text reaches most branches of parse.
    const IniFile ini = IniFile::fromText(QStringLiteral(
        "\xEF\xBB\xBF; comment\r\n[Connection1]\r\n ConnectType = 3 \r\nDBName=C:\\data\\erp.fdb\r\n"
        "ServerDesc=总部, 二楼\r\nconnecttype=9\r\nQuoted=\" a b \"\r\n[connection2]\nHost=10.0.0.1\n"));
    // " ConnectType = 3 " trims to key ConnectType and value 3, and the later "connecttype=9" is
    // dropped by parse.
    EXPECT_EQ(ini.readInteger(QStringLiteral("CONNECTION1"), QStringLiteral("connecttype")), 3) << "first key wins, any case";
    EXPECT_EQ(ini.readString(QStringLiteral("Connection1"), QStringLiteral("DBName")), QStringLiteral("C:\\data\\erp.fdb"));
    EXPECT_EQ(ini.readString(QStringLiteral("Connection1"), QStringLiteral("ServerDesc")), QStringLiteral("总部, 二楼"))
        << "values are not split at commas";
    // The quotes go, but the blanks inside them stay.
    EXPECT_EQ(ini.readString(QStringLiteral("Connection1"), QStringLiteral("Quoted")), QStringLiteral(" a b "));
    EXPECT_EQ(ini.readString(QStringLiteral("Connection2"), QStringLiteral("host")), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(ini.readString(QStringLiteral("Connection3"), QStringLiteral("Host"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Connection2"), QStringLiteral("Host"), 7), 7) << "not a number: default";
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("CONNECTION2")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Connection2"), QStringLiteral("DBName")));
}

TEST(IniFile, WritesKeepSpellingAndSaveAtomically)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("connection.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Connection1]\nConnectType=2\n[Connection2]\nConnectType=3\n");
    }
    IniFile ini(path);
    EXPECT_TRUE(ini.exists());
    // Erasing by a name in another case still removes "[Connection2]".
    ini.eraseSection(QStringLiteral("connection2"));
    ini.writeString(QStringLiteral("CONNECTION1"), QStringLiteral("host"), QStringLiteral("服务器,1"));
    ini.writeInteger(QStringLiteral("Connection1"), QStringLiteral("connecttype"), 3);
    ini.save();
    const IniFile back(path);
    EXPECT_EQ(back.sections(), QStringList{QStringLiteral("Connection1")});
    // ConnectType keeps its file spelling although it was written as "connecttype". host is new
    // and keeps the spelling of its first write.
    EXPECT_EQ(back.keys(QStringLiteral("Connection1")), (QStringList{QStringLiteral("ConnectType"), QStringLiteral("host")}));
    EXPECT_EQ(back.readString(QStringLiteral("Connection1"), QStringLiteral("Host")), QStringLiteral("服务器,1"));

    IniFile elsewhere = back;
    // The folder does not exist, so QSaveFile cannot open the file and saveAs throws.
    EXPECT_THROW(elsewhere.saveAs(dir.filePath(QStringLiteral("no/such/folder/connection.ini"))), IniError);
}

TEST(IniFile, ARefusedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("connection.ini"));
    IniFile ini(path);
    ini.writeString(QStringLiteral("Connection1"), QStringLiteral("Host"), QStringLiteral("old"));
    ini.save();
    // A folder without write permission stops QSaveFile from creating its temporary file, so the
    // save fails before connection.ini is touched.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Where these rights ignore folder permissions, rights are given back before skipping so the
    // temporary folder can still be removed.
    if (QFileInfo(dir.path()).isWritable()) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "these rights ignore folder permissions, so no write can be refused here";
    }
    ini.writeString(QStringLiteral("Connection1"), QStringLiteral("Host"), QStringLiteral("new"));
    EXPECT_THROW(ini.save(), IniError);
    // Rights are restored before reading so that the check and QTemporaryDir's cleanup can use the
    // folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Connection1"), QStringLiteral("Host")), QStringLiteral("old"));
}

TEST(IniFile, MissingFileIsEmptyAndUnreadableFileIsAnError)
{
    QTemporaryDir dir;
    const IniFile missing(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_FALSE(missing.exists());
    EXPECT_TRUE(missing.sections().isEmpty());
    // A folder exists but cannot be opened for reading as a file, which takes the throwing branch
    // of the constructor.
    EXPECT_THROW(IniFile(dir.path()), IniError) << "a folder cannot be read as a file";
}

TEST(IniFile, ValuesComeBackFromTheFileAsTheyWereWritten)
{
    // Blanks at either end and quotes at both ends would be lost if written bare.
    const QStringList values = {QStringLiteral(" "), QStringLiteral(" 张采购"), QStringLiteral("pass "), QStringLiteral("\"quoted\""),
                                QStringLiteral("'single'"), QStringLiteral("\""), QStringLiteral("a \"b\" c"), QString()};
    IniFile ini;
    for (int i = 0; i < values.size(); ++i)
        ini.writeString(QStringLiteral("Values"), QStringLiteral("v%1").arg(i), values.at(i));
    const IniFile back = IniFile::fromText(ini.toText());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.readString(QStringLiteral("Values"), QStringLiteral("v%1").arg(i)), values.at(i)) << i;
}
