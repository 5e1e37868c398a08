#include "ui/complex_data/VariantBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

using juce::var;
using juce::VariantBuffer;

namespace
{
    var call (const var& object, const char* method, std::initializer_list<var> arguments = {})
    {
        const juce::Array<var> args (arguments);
        const var::NativeFunctionArgs callArgs (object, args.begin(), args.size());
        return object.getDynamicObject()->invokeMethod (method, callArgs);
    }

    var makeBuffer (std::initializer_list<float> samples)
    {
        auto* b = new VariantBuffer (static_cast<int> (samples.size()));
        int i = 0;

        for (auto s : samples)
            b->setSample (i++, s);

        return var (b);
    }

    juce::String thrownBy (std::function<void()> f)
    {
        try
        {
            f();
        }
        catch (const juce::String& error)
        {
            return error;
        }

        return "nothing thrown";
    }

    juce::String base64OfZeros (int numSamples)
    {
        juce::MemoryBlock block (sizeof (float) * (size_t) numSamples, true);
        return "Buffer" + block.toBase64Encoding();
    }
}

TEST (VariantBuffer, RestoresFromBase64TextOrRefusesIt)
{
    const struct
    {
        const char* name;
        juce::String text;
        juce::String expectedError;
        bool expectedResult;
        int expectedSize;
    } cases[] = {
        { "one zero sample", "Buffer4.......", {}, true, 1 },
        { "44100 samples", base64OfZeros (44100), {}, true, 44100 },
        { "44101 samples", base64OfZeros (44101), "Too big", false, 3 },
        { "huge declared count", "Buffer2000000000.", "Too big", false, 3 },
        { "negative count", "Buffer-1.", {}, false, 3 },
        { "truncated", "Buffer8.AAA", {}, false, 3 },
        { "foreign character", "Buffer4.....\\.", {}, false, 3 },
        { "no prefix", "4.......", {}, false, 3 },
    };

    for (const auto& c : cases)
    {
        auto buffer = makeBuffer ({ 0.5f, 0.25f, 0.125f });
        var result;
        const auto error = thrownBy ([&] { result = call (buffer, "fromBase64", { c.text }); });

        if (c.expectedError.isNotEmpty())
            EXPECT_EQ (error, c.expectedError) << c.name;
        else
            EXPECT_EQ (static_cast<bool> (result), c.expectedResult) << c.name;

        EXPECT_EQ (VariantBuffer::getBuffer (buffer)->getSize(), c.expectedSize) << c.name;
    }

    EXPECT_EQ (thrownBy ([] { call (makeBuffer ({ 1.0f }), "fromBase64"); }), "expected string");
}

TEST (VariantBuffer, RoundTripsThroughBase64)
{
    auto source = makeBuffer ({ 1.0f, 0.0f, -1.0f, 0.5f });
    EXPECT_EQ (call (makeBuffer ({ 0.0f }), "toBase64").toString(), "Buffer4.......");

    auto target = makeBuffer ({});
    ASSERT_TRUE (call (target, "fromBase64", { call (source, "toBase64") }));

    auto* t = VariantBuffer::getBuffer (target);
    ASSERT_EQ (t->getSize(), 4);
    EXPECT_EQ (t->getSample (2), -1.0f);
    EXPECT_EQ (t->getSample (3), 0.5f);
}

TEST (VariantBuffer, RendersWaveformCharactersPerChunk)
{
    auto ramp = makeBuffer ({ 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f });

    const struct
    {
        const char* name;
        var buffer;
        std::vector<var> arguments;
        int expectedLength;
    } cases[] = {
        { "4 chunks of 2 on 10 samples", ramp, { 4 }, 10 },
        { "more chunks than samples", ramp, { 20 }, 20 },
        { "zero chunks", ramp, { 0 }, 2 },
        { "empty buffer", makeBuffer ({}), { 4 }, 0 },
    };

    for (const auto& c : cases)
    {
        const juce::Array<var> args (c.arguments.data(), (int) c.arguments.size());
        const var::NativeFunctionArgs callArgs (c.buffer, args.begin(), args.size());
        const auto text = c.buffer.getDynamicObject()->invokeMethod ("toCharString", callArgs).toString();
        EXPECT_EQ (text.length(), c.expectedLength) << c.name;
        EXPECT_FALSE (text.containsChar ('\\')) << c.name;
    }

    // The larger magnitude wins: -1 is the bottom of the range, 1 the top.
    const auto range = var (juce::Array<var> { -1.0, 1.0 });
    EXPECT_EQ (call (makeBuffer ({ -1.0f, 0.5f }), "toCharString", { 1, range }).toString(), "((");
    EXPECT_EQ (call (makeBuffer ({ 1.0f }), "toCharString", { 1, range }).toString(), "}(");
    EXPECT_EQ (call (makeBuffer ({ 0.7f }), "toCharString", { 1, var (juce::Array<var> { 0.5, 0.5 }) }).toString(), "((")
        << "an empty range gives code 0";
}

TEST (VariantBuffer, AnalysesRangesWithinTheBuffer)
{
    auto created = var (new VariantBuffer (4));
    EXPECT_EQ (static_cast<double> (call (created, "getMagnitude")), 0.0);
    VariantBuffer::getBuffer (created)->setSample (1, 0.5f);
    EXPECT_EQ (static_cast<double> (call (created, "getMagnitude")), 0.5);

    auto peaks = makeBuffer ({ 0.1f, -0.9f, 0.9f, 0.3f });
    EXPECT_EQ (static_cast<int> (call (peaks, "indexOfPeak")), 1);
    EXPECT_EQ (static_cast<int> (call (peaks, "indexOfPeak", { -5, 100 })), 1);
    EXPECT_EQ (static_cast<int> (call (peaks, "indexOfPeak", { 3, 0 })), 3) << "empty range returns its start";
    EXPECT_NEAR (static_cast<double> (call (peaks, "getRMSLevel", { -3, 2 })), std::sqrt ((0.01 + 0.81) / 2.0), 1.0e-6);

    const auto range = call (peaks, "getPeakRange", { 2, 50 });
    EXPECT_NEAR (static_cast<double> (range[0]), -0.9, 1.0e-6);
    EXPECT_NEAR (static_cast<double> (range[1]), 0.9, 1.0e-6);

    call (peaks, "normalise");
    EXPECT_NEAR (static_cast<double> (call (peaks, "getMagnitude")), 1.0, 1.0e-6);

    EXPECT_EQ (VariantBuffer::getBuffer (makeBuffer ({ 1.0f, 0.0f, -1.0f, 0.0f }))->toDescriptionString(),
               "Buffer (size: 4), Max: 1.000, RMS: 0.707");
}

TEST (VariantBuffer, TrimsWithinBounds)
{
    auto ten = makeBuffer ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });

    const struct
    {
        std::vector<var> arguments;
        int expectedSize;
        float expectedFirst;
    } cases[] = {
        { { 2, 3 }, 5, 2.0f },
        { { 20 }, 1, 9.0f },
        { { -4, 30 }, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        const juce::Array<var> args (c.arguments.data(), (int) c.arguments.size());
        const auto trimmed = ten.getDynamicObject()->invokeMethod ("trim", var::NativeFunctionArgs (ten, args.begin(), args.size()));
        auto* t = VariantBuffer::getBuffer (trimmed);
        ASSERT_NE (t, nullptr);
        EXPECT_EQ (t->getSize(), c.expectedSize);

        if (c.expectedSize > 0)
        {
            EXPECT_EQ (t->getSample (0), c.expectedFirst);
        }
    }

    EXPECT_EQ (VariantBuffer::getBuffer (call (makeBuffer ({}), "trim", { 1, 1 }))->getSize(), 0);
    EXPECT_EQ (VariantBuffer::getBuffer (ten)->getSize(), 10) << "the buffer keeps its samples";
}

TEST (VariantBuffer, RaisesErrorsForBadIndicesAndSizes)
{
    auto four = makeBuffer ({ 1.0f, 0.0f, -1.0f, 0.0f });
    auto two = makeBuffer ({ 0.0f, 0.0f });
    auto* a = VariantBuffer::getBuffer (four);
    auto* b = VariantBuffer::getBuffer (two);

    EXPECT_EQ (thrownBy ([&] { a->getSample (4); }), a->toDescriptionString() + " Error: Invalid get sample index: 4");
    EXPECT_EQ (thrownBy ([&] { a->setSample (-1, 0.0f); }), a->toDescriptionString() + " Error: Invalid set sample index: -1");
    EXPECT_EQ (thrownBy ([&] { a->copyTo (*b); }), "destination buffer too small: 4");
    EXPECT_EQ (thrownBy ([&] { a->copyFrom (b->getBuffer().getReadPointer (0), b->getSize()); }), "second buffer too small: 4");
    EXPECT_EQ (thrownBy ([] { call (makeBuffer ({ 1.0f }), "detectPitch"); }), "samplerate expected as first argument");

    a->setSample (0, std::numeric_limits<float>::infinity());
    a->setSample (1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (a->getSample (0), 0.0f);
    EXPECT_EQ (a->getSample (1), 0.0f);

    // Methods called on something that is not a buffer answer neutrally.
    const var notABuffer (new juce::DynamicObject());
    const var::NativeFunctionArgs onOther (notABuffer, nullptr, 0);
    EXPECT_TRUE (a->invokeMethod ("trim", onOther).isVoid());
    EXPECT_EQ (static_cast<int> (a->invokeMethod ("toBase64", onOther)), 0);
    EXPECT_EQ (a->invokeMethod ("getPeakRange", onOther).size(), 2);
}

TEST (VariantBuffer, FactoryCreatesBuffersAndLendsViewsFromItsPool)
{
    const var factory (new VariantBuffer::Factory());
    auto source = var (new VariantBuffer (100));

    EXPECT_EQ (VariantBuffer::getBuffer (call (factory, "create", { 8 }))->getSize(), 8);
    EXPECT_EQ (VariantBuffer::getBuffer (call (factory, "create", { -5 }))->getSize(), 0);
    EXPECT_EQ (VariantBuffer::getBuffer (call (factory, "create", { 8, 2 }))->getSize(), 0);

    juce::Array<var> views;

    for (int i = 0; i < VariantBuffer::Factory::stackSize; ++i)
        views.add (call (factory, "referTo", { source, i }));

    EXPECT_EQ (thrownBy ([&] { call (factory, "referTo", { source }); }), "Buffer stack size reached!");

    auto* released = VariantBuffer::getBuffer (views[10]);
    views.set (10, {});
    EXPECT_EQ (VariantBuffer::getBuffer (call (factory, "referTo", { source, 90, 50 })), released)
        << "the freed entry is reused";
    EXPECT_EQ (released->getSize(), 10) << "a view ends with its source";

    released->setSample (0, 0.75f);
    EXPECT_EQ (VariantBuffer::getBuffer (source)->getSample (90), 0.75f) << "views write through";

    EXPECT_EQ (thrownBy ([&] { call (factory, "referTo", { 3 }); }), "Referenced object is not a buffer");
    EXPECT_EQ (thrownBy ([&]
    {
        const var args[] = { source };
        factory.getDynamicObject()->invokeMethod ("referTo", var::NativeFunctionArgs (source, args, 1));
    }), "Factory Object is wrong");
}

TEST (VariantBuffer, TravelsAsAnObjectValue)
{
    auto a = makeBuffer ({ 1.0f });
    const auto sameBuffer = var (VariantBuffer::getBuffer (a));

    EXPECT_TRUE (VariantBuffer::isBuffer (a));
    EXPECT_FALSE (VariantBuffer::isBuffer (var (new juce::DynamicObject())));
    EXPECT_FALSE (VariantBuffer::isBuffer (1.0));
    EXPECT_TRUE (a == sameBuffer);
    EXPECT_FALSE (a == makeBuffer ({ 1.0f }));
    EXPECT_TRUE (a.toString().startsWith ("Object 0x"));
    EXPECT_FALSE (VariantBuffer::isBuffer (a.clone())) << "a clone is a plain object";
}
