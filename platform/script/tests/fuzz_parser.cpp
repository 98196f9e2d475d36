// Fuzz target for the whole front end (lexer, parser, compiler) and short
// runs. Whatever the input, the engine must return with either success or
// an error that has a message (and a position when the text caused it).
//
// With libFuzzer (clang -fsanitize=fuzzer) only LLVMFuzzerTestOneInput is
// used. Built as an ordinary program it replays the seed files and a fixed
// set of mutations of them (truncations, byte changes, splices), so that
// the same checks run as a test.

#include "platform/script/engine.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kt::script::Engine engine;
    engine.setStepLimit(20000);
    engine.setMaxCallDepth(200);
    engine.addVariable(QStringLiteral("result"), 0);
    engine.addFunction(QStringLiteral("function XFieldAsVar(s_table,s_field:string;i_flag:integer=0): Variant"),
                       [](const QString &, std::span<const QVariant> args) { return args[1]; });
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool compiled = engine.compile(source);
    const bool ok = compiled && engine.run();
    if (!ok) {
        const kt::script::Error &e = engine.error();
        if (e.message.isEmpty() || (!compiled && e.line <= 0)) {
            std::fprintf(stderr, "error without message or position for input:\n%s\n", source.toUtf8().constData());
            std::abort();
        }
    }
    return 0;
}

#ifndef KT_LIBFUZZER
#include "cmake/fuzz_replay.h"

int main(int argc, char **argv)
{
    QStringList dirs;
    for (int k = 1; k < argc; ++k)
        dirs << QString::fromLocal8Bit(argv[k]);
    if (dirs.isEmpty()) {
        const QString root = qEnvironmentVariable("KT_SOURCE_DIR") + QStringLiteral("/platform/script/tests/");
        dirs << root + QStringLiteral("fuzz_seeds") << root + QStringLiteral("differential");
    }
    const std::vector<std::string> seeds = kt::fuzz::readSeeds(dirs, {QStringLiteral("*.pas")});
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed files in %s\n", qPrintable(dirs.join(QLatin1Char(' '))));
        return 1;
    }
    kt::fuzz::ReplayOptions options;
    options.pieces = "();:=[]'.,{}#$+-*/<>^@ \n0aZ";
    const size_t runs = kt::fuzz::replay(seeds, options);
    std::printf("%zu inputs from %zu seeds: no crash, every error has a message and position\n", runs, seeds.size());
    return 0;
}
#endif
