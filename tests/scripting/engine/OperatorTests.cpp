#include "ExpressionTestHelpers.h"

#include <limits>

namespace quor::test
{


TEST (Operators, EvaluateArithmeticByOperandType)
{
    ExpressionFixture f;
    f.variables->setProperty ("s", "ab");
    f.variables->setProperty ("arr", juce::Array<juce::var> { 1, 2 });
    f.variables->setProperty ("obj", new juce::DynamicObject());

    expectCases (f, {
        { "7 / 2",                  "double 3.5" },
        { "7 / 0",                  "double inf" },
        { "-7 / 0",                 "double inf" },
        { "0 / 0",                  "double inf" },
        { "7.0 / 0.0",              "double inf" },
        { "7 % 0",                  "double inf" },
        { "7 % -2",                 "int 1" },
        { "-7 % 2",                 "int -1" },
        { "7.6 % 2.5",              "int 0" },
        { "7.5 % 0.4",              "double inf" },
        { "1 << 33",                "int 2" },
        { "-8 >> 1",                "int -4" },
        { "-8 >>> 28",              "int 15" },
        { "5 & 3",                  "int 1" },
        { "5 | 3",                  "int 7" },
        { "5 ^ 3",                  "int 6" },
        { "2 * 3.5",                "double 7" },
        { "true + true",            "int 2" },
        { "undefined + undefined",  "int 0" },
        { "null + 1",               "int 1" },
        { "s + 1",                  "string ab1" },
        { "1 + s",                  "string 1ab" },
        { "3.5 & 1",                "error: '&' is not allowed on the Double type" },
        { "1.5 << 1",               "error: '<<' is not allowed on the Double type" },
        { "s - 1",                  "error: '-' is not allowed on the String type" },
        { "s * s",                  "error: '*' is not allowed on the String type" },
        { "arr + 1",                "error: '+' is not allowed on the Array type" },
        { "obj / 2",                "error: '/' is not allowed on the Object type" },
        { "arr >>> 1",              "error: '>>>' is not allowed on the Array type" },
    });
}

// Integer overflow, out-of-range conversions and shifts of negative values are undefined in C++;
// these cases run clean under UBSan and give the wrapped or saturated results.
TEST (Operators, OverflowingOperandsGiveDefinedResults)
{
    ExpressionFixture f;
    f.variables->setProperty ("minInt64", std::numeric_limits<juce::int64>::min());
    f.variables->setProperty ("maxInt64", std::numeric_limits<juce::int64>::max());
    f.variables->setProperty ("nan", std::numeric_limits<double>::quiet_NaN());

    expectCases (f, {
        { "1e20 % 7",               "int 1" },
        { "-1e20 % 7",              "int -2" },
        { "nan % 7",                "int 0" },
        { "7 % nan",                "double inf" },
        { "minInt64 % -1",          "int 0" },
        { "-2147483648.0 % -1.0",   "int 0" },
        { "maxInt64 + 1",           "int -9223372036854775808" },
        { "minInt64 - 1",           "int 9223372036854775807" },
        { "minInt64 * -1",          "int -9223372036854775808" },
        { "-1 << 31",               "int -2147483648" },
        { "-8 >> 33",               "int -4" },
        { "-1 >> 31",               "int -1" },
        { "1 << -1",                "int -2147483648" },
        { "maxInt64 << 1",          "int -2" },
    });
}

TEST (Operators, AssignmentsWriteTheirTargets)
{
    ExpressionFixture f;
    f.variables->setProperty ("a", 1);
    f.variables->setProperty ("b", 2);
    f.variables->setProperty ("c", true);

    expectCases (f, {
        { "a = b = 3",              "int 3" },
        { "a",                      "int 3" },
        { "a += b += 1",            "int 7" },
        { "b",                      "int 4" },
        { "a <<= 1",                "int 14" },
        { "(c ? a : b) = 5",        "int 5" },
        { "a",                      "int 5" },
        { "c = false",              "bool false" },
        { "(c ? a : b) = 6",        "int 6" },
        { "b",                      "int 6" },
        { "a++",                    "int 5" },
        { "a",                      "int 6" },
        { "--a",                    "int 5" },
        { "1 = 2",                  "error: Cannot assign to this expression!" },
        { "undeclared = 2",         "error: Unqualified assignments are not supported anymore. Use `var` or `const var` or `reg` for definitions" },
    });
}

TEST (Operators, CompoundAssignmentEvaluatesItsTargetTwice)
{
    ExpressionFixture f;
    int numCalls = 0;
    f.variables->setProperty ("v", juce::Array<juce::var> { 5 });
    f.variables->setMethod ("g", [&numCalls] (const juce::var::NativeFunctionArgs&) -> juce::var { ++numCalls; return 0; });

    EXPECT_EQ (f.run ("v[g()] += 1"), "int 6");
    EXPECT_EQ (numCalls, 2);
    EXPECT_EQ (f.run ("v[0]"), "int 6");
}

//==============================================================================
TEST (BufferOperators, ComputeInPlaceOnTheLeftBuffer)
{
    ExpressionFixture f;
    auto* a = f.addBuffer ("a", 4, 1.0f);
    auto* b = f.addBuffer ("b", 4, 0.25f);
    f.variables->setProperty ("inf", std::numeric_limits<double>::infinity());

    struct Case { const char* text; float a; };

    for (auto c : { Case { "a + b", 1.25f }, Case { "a - b", 1.0f }, Case { "a * b", 0.25f }, Case { "a + 1", 1.25f },
                    Case { "a - 0.5", 0.75f }, Case { "a * 2", 1.5f }, Case { "a + inf", 1.5f }, Case { "a * 1", 1.5f } })
    {
        EXPECT_EQ (f.run (c.text), "buffer") << c.text;
        EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*a, c.a)) << c.text;
    }

    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*b, 0.25f));

    // An infinite factor sanitises to 0, which sets every sample to 0.
    EXPECT_EQ (f.run ("a * inf"), "buffer");
    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*a, 0.0f));

    // Scaling leaves a buffer marked clear alone; adding marks it as holding data.
    a->getBuffer().clear();
    EXPECT_EQ (f.run ("a * 2"), "buffer");
    EXPECT_TRUE (a->getBuffer().hasBeenCleared());
    EXPECT_EQ (f.run ("a + 0.5"), "buffer");
    EXPECT_FALSE (a->getBuffer().hasBeenCleared());
}

TEST (BufferOperators, ShiftsFillAndCopy)
{
    ExpressionFixture f;
    auto* a = f.addBuffer ("a", 4, 1.0f);
    auto* b = f.addBuffer ("b", 4, 0.0f);
    f.variables->setProperty ("tiny", 1.0e-40);

    EXPECT_EQ (f.run ("0.5 >> b"), "double 0.5");
    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*b, 0.5f));

    // Filling from the left keeps the number as it is; from the right it is sanitised.
    EXPECT_TRUE (f.run ("tiny >> b").startsWith ("double"));
    EXPECT_EQ (b->getBuffer().getSample (0, 3), static_cast<float> (1.0e-40));
    EXPECT_EQ (f.run ("b << tiny"), "buffer");
    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*b, 0.0f));

    EXPECT_EQ (f.run ("b << 0.75"), "buffer");
    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*b, 0.75f));

    EXPECT_EQ (f.run ("a >> b"), "buffer");
    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*b, 1.0f));

    EXPECT_EQ (f.run ("a << 0.25"), "buffer");
    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*a, 0.25f));
    EXPECT_EQ (f.run ("b << a"), "buffer");
    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*b, 0.25f));

    // Anything else on the right of "<<" does nothing.
    EXPECT_EQ (f.run ("b << \"x\""), "buffer");
    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*b, 0.25f));
}

TEST (BufferOperators, FailuresLeaveBothBuffersUnchanged)
{
    ExpressionFixture f;
    auto* big = f.addBuffer ("big", 512, 0.5f);
    auto* small = f.addBuffer ("small", 256, 0.25f);

    expectCases (f, {
        { "big + small",    "error: Buffer size mismatch: 512 vs. 256" },
        { "small * big",    "error: Buffer size mismatch: 256 vs. 512" },
        { "big >> small",   "error: destination buffer too small: 512" },
        { "big << small",   "error: second buffer too small: 512" },
        { "big / 2",        "error: '/' is not allowed on the Object type" },
    });

    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*big, 0.5f));
    EXPECT_TRUE (ExpressionFixture::allSamplesEqual (*small, 0.25f));
}

} // namespace quor::test
