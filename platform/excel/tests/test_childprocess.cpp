/*
 * Exercises runInChildProcess. The work's answer must come back byte for byte, and its side
 * effects must stay out of the caller. A crash, a signal, an exception, an odd exit, a timeout or
 * an oversized answer must each give no answer.
 */
#include "platform/excel/childprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

using namespace kt::excel;

TEST(ChildProcess, GivesBackWhatTheWorkReturns)
{
    // Larger than a pipe holds at once, with every byte value.
    QByteArray expected;
    // 7 is coprime with 256, so char(i * 7) cycles through all 256 byte values over the 786432
    // bytes.
    for (int i = 0; i < 3 << 18; ++i)
        expected.append(char(i * 7));
    const std::optional<QByteArray> answer = runInChildProcess([&] { return expected; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, expected);
    // An empty answer is still an answer, unlike the empty optional of a failed child.
    EXPECT_EQ(runInChildProcess([] { return QByteArray(); }), std::optional<QByteArray>(QByteArray()));
}

TEST(ChildProcess, WhatTheWorkDoesStaysInTheChild)
{
    int touched = 0;
    const std::optional<QByteArray> answer = runInChildProcess([&] {
        touched = 1;
        return QByteArray("done");
    });
    EXPECT_EQ(answer, std::optional<QByteArray>(QByteArray("done")));
    // The lambda captures by reference, yet the write lands only in the child's memory.
    EXPECT_EQ(touched, 0);
}

TEST(ChildProcess, AChildThatDoesNotEndNormallyGivesNothing)
{
    EXPECT_FALSE(runInChildProcess([]() -> QByteArray { std::abort(); }));
    EXPECT_FALSE(runInChildProcess([]() -> QByteArray { ::raise(SIGSEGV); return "unreached"; }));
    EXPECT_FALSE(runInChildProcess([]() -> QByteArray { throw std::runtime_error("refused"); }));
    EXPECT_FALSE(runInChildProcess([]() -> QByteArray { _exit(3); }));
}

TEST(ChildProcess, LimitsEndTheChild)
{
    ChildLimits shortTime;
    shortTime.timeoutMs = 100;
    // pause() waits for a signal that never comes, so only the 100 ms limit ends the work.
    EXPECT_FALSE(runInChildProcess([] { ::pause(); return QByteArray("woken"); }, shortTime));
    ChildLimits smallAnswer;
    smallAnswer.maxAnswerBytes = 1000;
    EXPECT_FALSE(runInChildProcess([] { return QByteArray(1001, 'x'); }, smallAnswer));
    // The answer limit is inclusive: 1000 bytes pass and 1001 do not.
    EXPECT_TRUE(runInChildProcess([] { return QByteArray(1000, 'x'); }, smallAnswer));
}
