// Each program of tests/differential runs in this engine and, compiled by
// Free Pascal, as a native program; both must print the same text. The
// programs keep to what the two dialects share.

#include "scriptrunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString corpusDir()
{
    return qEnvironmentVariable("KT_SOURCE_DIR") + QStringLiteral("/platform/script/tests/differential");
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Compiles with fpc into `work` and runs the program; empty on failure (with
// the reason in `why`).
QString runWithFreePascal(const QString &fpc, const QString &source, const QDir &work, QString &why)
{
    const QString name = QFileInfo(source).completeBaseName();
    QProcess compiler;
    compiler.start(fpc, {QStringLiteral("-O1"), QStringLiteral("-v0"), QStringLiteral("-FE") + work.path(),
                         QStringLiteral("-FU") + work.path(), QStringLiteral("-o") + work.filePath(name), source});
    if (!compiler.waitForFinished(30000) || compiler.exitCode() != 0) {
        why = QStringLiteral("fpc failed: ") + QString::fromLocal8Bit(compiler.readAllStandardOutput() + compiler.readAllStandardError());
        return QString();
    }
    QProcess program;
    program.start(work.filePath(name), {});
    if (!program.waitForFinished(10000) || program.exitCode() != 0) {
        why = QStringLiteral("program failed");
        return QString();
    }
    return QString::fromUtf8(program.readAllStandardOutput());
}

} // namespace

TEST(Differential, SameOutputAsFreePascal)
{
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (fpc.isEmpty())
        GTEST_SKIP() << "fpc (Debian fp-compiler) is not installed";
    const QStringList programs = QDir(corpusDir()).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    ASSERT_GE(programs.size(), 8) << qPrintable(corpusDir());
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    for (const QString &file : programs) {
        const QString path = QDir(corpusDir()).filePath(file);
        const ScriptRun ours = runScript(readText(path));
        ASSERT_TRUE(ours.ran) << qPrintable(file) << ": " << qPrintable(ours.error.toString());
        QString why;
        const QString theirs = runWithFreePascal(fpc, path, QDir(work.path()), why);
        ASSERT_FALSE(theirs.isEmpty()) << qPrintable(file) << ": " << qPrintable(why);
        EXPECT_EQ(ours.output, theirs) << qPrintable(file);
    }
}
