/*
 * Starts the given number of reserve_numbers processes together, each asked for times numbers from
 * the im_order_head counter. It then checks that their combined output forms one unbroken run
 * starting at first. The program is found beside the running test binary through /proc/self/exe.
 */
#pragma once

// Several reserve_numbers processes on one counter at once, and what they
// were handed: the test checks that no number came twice and none is missing.

#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kt::data::testing {

inline void expectEveryNumberOnce(const QString &ini, int processes, int times, int first,
                                  const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    const QString program =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absoluteDir().filePath(QStringLiteral("reserve_numbers"));
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < processes; ++i) {
        workers.push_back(std::make_unique<QProcess>());
        workers.back()->setProcessEnvironment(env);
        workers.back()->start(program, {ini, QStringLiteral("im_order_head"), QString::number(times)});
    }
    QSet<int> seen;
    int total = 0;
    for (auto &p : workers) {
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // The empty piece after the last newline is skipped.
        for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            ++total;
            seen.insert(line.trimmed().toInt());
        }
    }
    // With 8 processes of 40 numbers each and first set to 41, the run must be exactly 41 to 360,
    // which is 320 distinct values.
    ASSERT_EQ(total, processes * times);
    EXPECT_EQ(seen.size(), total) << "a number was handed out twice";
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), first);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), first + total - 1);
}

} // namespace kt::data::testing
