// ktscript FILE [--arg NAME=VALUE …]
//
// Runs a script file with the script engine and the formula library's
// window-free functions, plus Write/WriteLn. Prints what the script writes,
// then "result=" and the final value of result. Exit status 0; on an error
// the error (line:column: message near 'token') goes to stderr and the
// status is 1 (2 for a wrong command line or an unreadable file).

#include "client/formula/formulalibrary.h"
#include "platform/script/engine.h"
#include "platform/dataset/valuecodec.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

// Without a document window the window's functions cannot work; say so.
class CommandLineHost final : public kt::formula::FormulaHost {
public:
    QVariant callWindowFunction(const QString &upperName, std::span<const QVariant> args) override
    {
        QString name = upperName;
        if (upperName == QLatin1String("XFUNCTION") && !args.empty())
            name += QStringLiteral(" '%1'").arg(args[0].toString());
        throw kt::script::RuntimeError(QStringLiteral("%1 needs a document window; ktscript has none").arg(name));
    }
    int showMessage(const QString &text, const QString &caption, int) override
    {
        std::printf("%s\n", qPrintable(caption.isEmpty() ? text : QStringLiteral("[%1] %2").arg(caption, text)));
        return 1;   // OK
    }
    QDateTime serverTime() override { return QDateTime::currentDateTime(); }
    void formulaFailed(const QString &, const QString &) override {}
};

QVariant argumentValue(const QString &text)
{
    qint64 i;
    if (kt::dataset::codec::parseInteger(text, i))
        return QVariant(qlonglong(i));
    double d;
    if (kt::dataset::codec::parseFloat(text, d))
        return QVariant(d);
    return QVariant(text);
}

int usage()
{
    std::fprintf(stderr, "usage: ktscript FILE [--arg NAME=VALUE ...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return usage();

    CommandLineHost host;
    kt::formula::FormulaLibrary library(host);
    kt::script::Engine engine;
    library.install(engine);
    engine.setOutput([](const QString &text) { std::fputs(text.toUtf8().constData(), stdout); });

    for (int k = 2; k < args.size(); ++k) {
        if (args[k] != QLatin1String("--arg") || k + 1 >= args.size() || !args[k + 1].contains(QLatin1Char('=')))
            return usage();
        const QString assignment = args[++k];
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        engine.addVariable(assignment.left(eq), argumentValue(assignment.mid(eq + 1)));
    }

    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ktscript: cannot read %s\n", qPrintable(args[1]));
        return 2;
    }
    const QString source = QString::fromUtf8(file.readAll());
    const bool ok = engine.execute(source);
    std::fflush(stdout);
    if (!ok) {
        std::fprintf(stderr, "%s\n", engine.error().toString().toUtf8().constData());
        return 1;
    }
    const QVariant result = engine.variable(QStringLiteral("result"));
    const QString shown = kt::script::Variant::fromQVariant(result).toDisplayString();
    std::printf("result=%s\n", shown.toUtf8().constData());
    return 0;
}
