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
namespace {

std::vector<std::string> readSeeds(const QStringList &dirs)
{
    std::vector<std::string> seeds;
    for (const QString &dir : dirs)
        for (const QFileInfo &file : QDir(dir).entryInfoList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name)) {
            QFile f(file.filePath());
            if (f.open(QIODevice::ReadOnly))
                seeds.push_back(f.readAll().toStdString());
        }
    return seeds;
}

void feed(const std::string &input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

} // namespace

int main(int argc, char **argv)
{
    QStringList dirs;
    for (int k = 1; k < argc; ++k)
        dirs << QString::fromLocal8Bit(argv[k]);
    if (dirs.isEmpty()) {
        const QString root = qEnvironmentVariable("KT_SOURCE_DIR") + QStringLiteral("/platform/script/tests/");
        dirs << root + QStringLiteral("fuzz_seeds") << root + QStringLiteral("differential");
    }
    const std::vector<std::string> seeds = readSeeds(dirs);
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed files in %s\n", qPrintable(dirs.join(QLatin1Char(' '))));
        return 1;
    }
    static const char pieces[] = "();:=[]'.,{}#$+-*/<>^@ \n0aZ";
    std::mt19937 rng(12345);
    size_t runs = 0;
    for (const std::string &seed : seeds) {
        feed(seed);
        ++runs;
        for (size_t cut = 0; cut < seed.size(); cut += 5, ++runs)
            feed(seed.substr(0, cut));
        for (int k = 0; k < 1500; ++k, ++runs) {
            std::string mutated = seed;
            const size_t at = rng() % mutated.size();
            switch (rng() % 3) {
            case 0: mutated[at] = pieces[rng() % (sizeof pieces - 1)]; break;
            case 1: mutated.erase(at, 1 + rng() % 8); break;
            default: mutated.insert(at, seeds[rng() % seeds.size()].substr(0, 1 + rng() % 40)); break;
            }
            feed(mutated);
        }
    }
    std::printf("%zu inputs from %zu seeds: no crash, every error has a message and position\n", runs, seeds.size());
    return 0;
}
#endif
