/*
 * Checks the typed layer without a server. Dispatch turns a ValueList of in-parameters into a call
 * on TestServiceImpl and answers with the result followed by the out-parameters. Lists of the
 * wrong count or types are refused with ProtocolError. describe reports an operation's name and
 * every wire parameter.
 */
#include "testservice.h"

using namespace kt::rpc;
using namespace kt::rpc::testing;

namespace {

struct Fixture {
    Meeting meeting;
    // Peer hands back the address given in this context.
    TestServiceImpl service{meeting, CallContext{QStringLiteral("10.0.0.1"), {}}};
};

} // namespace

TEST(Typed, DispatchReadsInsInOrderAndAnswersResultThenOuts)
{
    Fixture f;
    // Echo of two characters answers the text as the result, then the out length 2.
    EXPECT_EQ((Dispatch<ITestService, ops::Echo>::run(f.service, {QStringLiteral("你好")})),
              (ValueList{QStringLiteral("你好"), qint32(2)}));
    // Repeated<Int, 3> takes three list entries, so Sum needs four values: 1 + 20 + 300 = 321,
    // with an empty mode.
    EXPECT_EQ((Dispatch<ITestService, ops::Sum>::run(f.service, {qint32(1), qint32(20), qint32(300), QString()})),
              (ValueList{qint32(321)}));
    EXPECT_EQ((Dispatch<ITestService, ops::Peer>::run(f.service, {})), (ValueList{QStringLiteral("10.0.0.1")}));
}

TEST(Typed, ParametersThatDoNotFitTheOperationAreRefused)
{
    Fixture f;
    const struct {
        const char *what;
        ValueList ins;
    } cases[] = {
        {"too few", {qint32(1), qint32(2), QString()}},
        {"too many", {qint32(1), qint32(2), qint32(3), QString(), QString()}},
        {"wrong type", {qint32(1), QStringLiteral("2"), qint32(3), QString()}},
        {"null where a number goes", {qint32(1), std::monostate(), qint32(3), QString()}},
    };
    for (const auto &c : cases)
        EXPECT_THROW((Dispatch<ITestService, ops::Sum>::run(f.service, c.ins)), ProtocolError) << c.what;
}

TEST(Typed, DescriptionsListEveryWireParameter)
{
    // Compile-time check that each kParameterNames lists as many names as the signature has wire
    // parameters.
    static_assert(namesMatchSignature<ops::Sum>() && namesMatchSignature<ops::Echo>() && namesMatchSignature<ops::Peer>());
    const OperationInfo sum = describe<ops::Sum>();
    EXPECT_EQ(sum.name, QStringLiteral("Sum"));
    EXPECT_EQ(sum.resultType, QStringLiteral("Int"));
    // The repeated in counts as the three parameters a, b and c, and mode is the fourth.
    ASSERT_EQ(sum.parameters.size(), 4);
    EXPECT_EQ(sum.parameters.at(2).name, QStringLiteral("c"));
    EXPECT_EQ(sum.parameters.at(3).type, QStringLiteral("Text"));
    const OperationInfo echo = describe<ops::Echo>();
    EXPECT_TRUE(echo.parameters.at(0).isIn);
    EXPECT_FALSE(echo.parameters.at(1).isIn);
}
