// ktscript run as a user runs it: a real process on script files.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// status stays -1 when the process did not exit normally, such as after a crash, so a crash never
// looks like a real exit code.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

class KtScript : public ::testing::Test {
protected:
    // Truncates script.pas on every call, so the error cases that share one fixture each replace
    // the previous script. The file path always comes first, followed by any extra arguments.
    Outcome run(const QString &script, const QStringList &extra = {})
    {
        const QString file = dir.filePath(QStringLiteral("script.pas"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(script.toUtf8());
        f.close();
        return start(QStringList{file} + extra);
    }
    Outcome start(const QStringList &args)
    {
        QProcess p;
        // The binary is found under KT_BINARY_DIR/bin, and the test waits at most 60 seconds for
        // it.
        p.start(QDir(qEnvironmentVariable("KT_BINARY_DIR")).filePath(QStringLiteral("bin/ktscript")), args);
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(KtScript, PrintsOutputThenResult)
{
    // qty=21 is parsed as an integer, so qty * 2 gives 42. name=x=y is split at its first '=', so
    // name holds "x=y". The expected output therefore ends in result=qh42x=y.
    const Outcome o = run(QStringLiteral("var i: Integer;\nbegin\n  for i := 1 to 3 do WriteLn('line ', i);\n"
                                         "  result := XChnToPy('青禾') + IntToStr(qty * 2) + name;\nend."),
                          {QStringLiteral("--arg"), QStringLiteral("qty=21"), QStringLiteral("--arg"), QStringLiteral("name=x=y")});
    EXPECT_EQ(o.status, 0) << qPrintable(o.err);
    EXPECT_EQ(o.out, QStringLiteral("line 1\nline 2\nline 3\nresult=qh42x=y\n"));
    EXPECT_TRUE(o.err.isEmpty());
}

TEST_F(KtScript, ErrorsGoToStderrWithPosition)
{
    // Each case expects status 1, exactly this line:column text on stderr, and no result= line. In
    // the second case, "before" is still written to stdout before the error.
    const struct {
        const char *script;
        const char *error;
    } cases[] = {
        {"begin\n  x := 1;\nend.", "2:3: Undeclared identifier: 'x' near 'x'\n"},
        {"WriteLn('before');\nresult := 1 div (result - result);", "2:13: Division by zero near 'div'\n"},
        {"result := XFieldAsVar('t', 'f');", "1:11: XFIELDASVAR needs a document window; ktscript has none near 'XFieldAsVar'\n"},
        {"while True do ;", "1:1: Script stopped: step limit exceeded near 'while'\n"},
    };
    for (const auto &c : cases) {
        const Outcome o = run(QString::fromUtf8(c.script));
        EXPECT_EQ(o.status, 1) << c.script;
        EXPECT_EQ(o.err, QString::fromUtf8(c.error)) << c.script;
        EXPECT_FALSE(o.out.contains(QLatin1String("result="))) << c.script;
    }
}

TEST_F(KtScript, BadCommandLine)
{
    // No arguments, an unreadable file, and --arg without '=' all give status 2.
    EXPECT_EQ(start({}).status, 2);
    EXPECT_EQ(start({dir.filePath(QStringLiteral("missing.pas"))}).status, 2);
    EXPECT_EQ(run(QStringLiteral("result := 1;"), {QStringLiteral("--arg"), QStringLiteral("novalue")}).status, 2);
}
