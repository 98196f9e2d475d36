// Reserves numbers from one counter many times through the data-access
// helpers and prints each reserved number on its own line. Several of these
// run at once to show that no two callers ever get the same number.
//
//   reserve_numbers CONNECTION_INI TABLE TIMES

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: reserve_numbers CONNECTION_INI TABLE TIMES\n");
        return 2;
    }
    if (!kt::data::BuildConnections(QString::fromLocal8Bit(argv[1])))
        return 1;
    const QString table = QString::fromLocal8Bit(argv[2]);
    const int times = std::atoi(argv[3]);
    for (int i = 0; i < times; ++i) {
        const int n = kt::data::GetMaxNumber(0, table, QStringLiteral("order_number"), 0, 1);
        if (n <= 0)
            return 1;
        std::printf("%d\n", n);
    }
    return 0;
}
