/*
 * Runs real programs through ProcessRunner and checks started, the exit code, the output and
 * succeeded. The cases cover a success whose arguments a shell would change, a failure whose
 * message is written to standard error and still shows up in the output, and a missing program,
 * which is never started.
 */
#include "setup/commandrunner.h"

#include <gtest/gtest.h>

using kt::setup::ProcessRunner;

namespace {

struct RunCase {
    const char *name;
    QString program;
    QStringList arguments;
    bool started;
    int exitCode;
    QString output;
};

class Runner : public ::testing::TestWithParam<RunCase> {};

// Arguments reach the program as they are: no shell splits or expands them.
TEST_P(Runner, RunsTheProgramWithItsArguments)
{
    const RunCase &c = GetParam();
    const kt::setup::CommandResult r = ProcessRunner().run(c.program, c.arguments);
    EXPECT_EQ(r.started, c.started);
    if (c.started) {
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.output, c.output);
    }
    EXPECT_EQ(r.succeeded(), c.started && c.exitCode == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Setup, Runner,
    ::testing::Values(RunCase{"Succeeds", u"echo"_qs, {u"a b"_qs, u"$HOME;`id`"_qs}, true, 0, u"a b $HOME;`id`"_qs},
                      RunCase{"Fails", u"sh"_qs, {u"-c"_qs, u"echo no >&2; exit 3"_qs}, true, 3, u"no"_qs},
                      RunCase{"Missing", u"/nonexistent/KTServer"_qs, {u"-install"_qs}, false, -1, {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
