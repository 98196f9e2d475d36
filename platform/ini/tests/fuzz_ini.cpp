// Fuzz target for the settings reader: any text must read, give its sections
// and keys, and come back from toText() as a file that reads to the same
// values. Anything else (a crash, another exception, a value that changes on
// the round trip) is a fault.
//
// With libFuzzer only LLVMFuzzerTestOneInput is used; built as an ordinary
// program it replays the seed files, their prefixes and mutations as a test.

#include "platform/ini/inifile.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const kt::ini::IniFile ini = kt::ini::IniFile::fromText(text);
    const kt::ini::IniFile again = kt::ini::IniFile::fromText(ini.toText());
    for (const QString &section : ini.sections())
        for (const QString &key : ini.keys(section))
            if (again.readString(section, key) != ini.readString(section, key)) {
                std::fprintf(stderr, "[%s] %s changed on the round trip\n", qPrintable(section), qPrintable(key));
                std::abort();
            }
    return 0;
}

#ifndef KT_LIBFUZZER
#include "cmake/fuzz_replay.h"

int main(int argc, char **argv)
{
    kt::fuzz::ReplayOptions options;
    options.pieces = "[]=;\r\n \t\"'#xA1";
    options.mutationsPerSeed = 3000;
    return kt::fuzz::replayMain(argc, argv, QStringLiteral("platform/ini/tests/fuzz_seeds"), options, "every text read and came back unchanged");
}
#endif
