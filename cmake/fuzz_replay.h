#pragma once

// The replay side of the fuzz targets, built with any compiler as a plain
// program that CTest runs: every seed file, every prefix of it, and random
// mutations of it go through LLVMFuzzerTestOneInput. (With libFuzzer the
// targets are built without this and the fuzzer drives them.)

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace kt::fuzz {

// The files of the folders matching the name filters (all files when empty), in name order.
inline std::vector<std::string> readSeeds(const QStringList &folders, const QStringList &nameFilters = {})
{
    std::vector<std::string> seeds;
    for (const QString &folder : folders)
        for (const QFileInfo &file : QDir(folder).entryInfoList(nameFilters, QDir::Files, QDir::Name)) {
            QFile f(file.filePath());
            if (f.open(QIODevice::ReadOnly))
                seeds.push_back(f.readAll().toStdString());
        }
    return seeds;
}

struct ReplayOptions {
    size_t prefixStep = 5;      // prefixes of every seed, this many bytes apart
    int mutationsPerSeed = 1500;
    unsigned randomSeed = 12345;
    std::string pieces;         // bytes to put in; empty: any byte (and single-bit flips)
};

// Feeds the seeds, their prefixes and their mutations; returns the number of inputs.
inline size_t replay(const std::vector<std::string> &seeds, const ReplayOptions &options)
{
    const auto feed = [](const std::string &input) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
    };
    std::mt19937 rng(options.randomSeed);
    size_t runs = 0;
    for (const std::string &seed : seeds) {
        feed(seed);
        ++runs;
        for (size_t cut = 0; cut < seed.size(); cut += options.prefixStep, ++runs)
            feed(seed.substr(0, cut));
        for (int k = 0; k < options.mutationsPerSeed && !seed.empty(); ++k, ++runs) {
            std::string mutated = seed;
            const size_t at = rng() % mutated.size();
            switch (rng() % 4) {
            case 0:
                mutated[at] = options.pieces.empty() ? char(rng()) : options.pieces[rng() % options.pieces.size()];
                break;
            case 1:
                if (options.pieces.empty())
                    mutated[at] = char(mutated[at] ^ (1 << (rng() % 8)));
                else
                    mutated.erase(at, 1);
                break;
            case 2: mutated.erase(at, 1 + rng() % 8); break;
            default: mutated.insert(at, seeds[rng() % seeds.size()].substr(0, 1 + rng() % 40)); break;
            }
            feed(mutated);
        }
    }
    return runs;
}

// The whole main() of a plain replay program: the seeds of the folder named on
// the command line, or of `sourceFolder` in the source tree (KT_SOURCE_DIR).
inline int replayMain(int argc, char **argv, const QString &sourceFolder, const ReplayOptions &options, const char *verdict)
{
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("KT_SOURCE_DIR") + QLatin1Char('/') + sourceFolder;
    const std::vector<std::string> seeds = readSeeds({dir});
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed files in %s\n", qPrintable(dir));
        return 1;
    }
    const size_t runs = replay(seeds, options);
    std::printf("%zu inputs from %zu seeds: %s\n", runs, seeds.size(), verdict);
    return 0;
}

} // namespace kt::fuzz
