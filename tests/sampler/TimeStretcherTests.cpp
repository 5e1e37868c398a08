#include "sampler/TimeStretcher.h"
#include "sampler/SignalSmithStretcher.h"
#include "ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace quor
{
struct TimeStretcherTestAccess
{
    static void setEngine (time_stretcher& s, std::unique_ptr<timestretch_engine_base> e)
    {
        s.engine = std::move (e);
    }
};
} // namespace quor

namespace
{
using quor::time_stretcher;
using quor::timestretch_engine_base;
using quor::test::Gate;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr float untouched = 1234.0f;

std::vector<float> makeSine (double frequency, int length)
{
    std::vector<float> s ((size_t) length);

    for (int i = 0; i < length; ++i)
        s[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

    return s;
}

/** The frequency from the upward zero crossings of `s` in [from, to), placed between samples. */
double measureFrequency (const std::vector<float>& s, int from, int to)
{
    double first = -1.0, last = -1.0;
    int numCrossings = 0;

    for (int i = from + 1; i < to; ++i)
    {
        const auto a = s[(size_t) i - 1], b = s[(size_t) i];

        if (a < 0.0f && b >= 0.0f)
        {
            const auto position = (i - 1) + a / (a - b);

            if (first < 0.0)
                first = position;

            last = position;
            ++numCrossings;
        }
    }

    return numCrossings > 1 ? (numCrossings - 1) * sampleRate / (last - first) : 0.0;
}

/** A stereo stretcher with an engine, prepared for 44.1 kHz and no resampling. */
std::unique_ptr<time_stretcher> makeStretcher()
{
    auto s = std::make_unique<time_stretcher> (true);
    s->prepareToPlay (2, sampleRate);
    s->setResampleRatio (1.0, nullptr, 0);
    return s;
}

/** Feeds the same mono signal to both channels of `stretcher` at a tempo ratio, block by block,
    and returns the left output. Every block's output must be written exactly up to its length.
*/
std::vector<float> stretch (time_stretcher& stretcher, const std::vector<float>& input, double ratio, int numBlocks)
{
    std::vector<float> result;
    std::vector<float> left (blockSize + 16), right (blockSize + 16);
    double inputPosition = 0.0;

    for (int b = 0; b < numBlocks; ++b)
    {
        const auto start = juce::roundToInt (inputPosition);
        const auto numIn = juce::roundToInt (inputPosition + blockSize * ratio) - start;
        inputPosition += blockSize * ratio;

        const float* inputs[] = { input.data() + start, input.data() + start };
        float* outputs[] = { left.data(), right.data() };
        std::fill (left.begin(), left.end(), untouched);
        std::fill (right.begin(), right.end(), untouched);

        stretcher.process (inputs, numIn, outputs, blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            EXPECT_NE (left[(size_t) i], untouched);
            EXPECT_EQ (left[(size_t) i], right[(size_t) i]);
        }

        EXPECT_EQ (left[blockSize], untouched);
        result.insert (result.end(), left.begin(), left.begin() + blockSize);
    }

    return result;
}

TEST (TimeStretcher, KeepsThePitchAndWritesTheRequestedOutputAtEveryRatio)
{
    for (auto ratio : { 0.5, 1.0, 1.5, 2.0 })
    {
        SCOPED_TRACE (ratio);

        constexpr int numBlocks = 60;
        const auto input = makeSine (440.0, (int) (numBlocks * blockSize * ratio) + 16);
        auto stretcher = makeStretcher();

        const auto output = stretch (*stretcher, input, ratio, numBlocks);

        // After the latency (in output samples) the output is the stretched sine at half level.
        const auto steady = (int) (stretcher->getEngine()->getLatency (ratio) / ratio) + 2048;
        EXPECT_NEAR (measureFrequency (output, steady, (int) output.size()), 440.0, 440.0 * 0.01);

        float peak = 0.0f;

        for (size_t i = (size_t) steady; i < output.size(); ++i)
            peak = std::max (peak, std::abs (output[i]));

        EXPECT_NEAR (peak, 0.5f, 0.05f);
    }
}

TEST (TimeStretcher, PassesAnUnstretchedSignalThroughAtHalfLevelOnceTheLatencyIsSkipped)
{
    juce::Random random (42);
    std::vector<float> noise (4096 + 40 * blockSize);

    for (auto& v : noise)
        v = random.nextFloat() * 2.0f - 1.0f;

    auto stretcher = makeStretcher();
    const float* start[] = { noise.data(), noise.data() };
    const auto consumed = stretcher->skipLatency (start, 1.0);
    ASSERT_EQ (consumed, 4096);

    std::vector<float> left (blockSize), right (blockSize);

    for (int b = 0; b < 40; ++b)
    {
        const float* inputs[] = { noise.data() + consumed + b * blockSize, noise.data() + consumed + b * blockSize };
        float* outputs[] = { left.data(), right.data() };
        stretcher->process (inputs, blockSize, outputs, blockSize);

        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (left[(size_t) i], 0.5f * noise[(size_t) (b * blockSize + i)], 1.0e-5f) << "block " << b << ", sample " << i;
    }
}

TEST (TimeStretcher, TransposesByResamplingWithoutChangingTheTempo)
{
    struct Case { double ratio; double factor; double semitones; double expected; };

    for (auto c : { Case { 1.0, 1.5, 0.0, 660.0 }, Case { 2.0, 0.75, 0.0, 330.0 }, Case { 1.0, 0.0, 12.0, 880.0 } })
    {
        SCOPED_TRACE (c.expected);

        constexpr int numBlocks = 60;
        const auto input = makeSine (440.0, (int) (numBlocks * blockSize * c.ratio) + 16);
        auto stretcher = makeStretcher();

        if (c.semitones != 0.0)
            stretcher->getEngine()->setTransposeSemitones (c.semitones, 0.17);
        else
            stretcher->getEngine()->setTransposeFactor (c.factor, 0.17);

        const auto output = stretch (*stretcher, input, c.ratio, numBlocks);
        EXPECT_NEAR (measureFrequency (output, 12000, (int) output.size()), c.expected, c.expected * 0.01);
    }
}

TEST (TimeStretcher, LatencySkipConsumesTheEngineLatencyInChunks)
{
    struct Case { double ratio; int expected; };

    for (auto c : { Case { 1.0, 4096 }, Case { 0.5, 3072 }, Case { 2.0, 6144 }, Case { 0.01, 2068 } })
    {
        SCOPED_TRACE (c.ratio);

        // Exactly as long as the latency: reading further is caught by the address sanitizer.
        std::vector<float> input ((size_t) c.expected, 0.25f);
        const float* inputs[] = { input.data(), input.data() };

        auto stretcher = makeStretcher();
        EXPECT_EQ (stretcher->skipLatency (inputs, c.ratio), c.expected);
    }
}

TEST (TimeStretcher, WithoutEngineWritesSilenceAndSkipsNoLatency)
{
    time_stretcher stretcher (false);
    stretcher.prepareToPlay (2, sampleRate);
    stretcher.setResampleRatio (1.0, nullptr, 0);
    EXPECT_FALSE (stretcher.isEnabled());

    std::vector<float> input (blockSize, 0.5f), left (blockSize, untouched), right (blockSize, untouched);
    const float* inputs[] = { input.data(), input.data() };
    float* outputs[] = { left.data(), right.data() };

    stretcher.process (inputs, blockSize, outputs, blockSize);
    EXPECT_EQ (stretcher.skipLatency (inputs, 1.0), 0);

    for (int i = 0; i < blockSize; ++i)
    {
        EXPECT_EQ (left[(size_t) i], 0.0f);
        EXPECT_EQ (right[(size_t) i], 0.0f);
    }
}

TEST (TimeStretcher, SelectsTheDefaultEngineForEmptyOrUnknownIdsAndKeepsAnEngineThatFits)
{
    time_stretcher stretcher (false);
    EXPECT_EQ (stretcher.getEngine(), nullptr);

    for (auto id : { juce::Identifier(), juce::Identifier ("unknown"), juce::Identifier ("signalsmith") })
    {
        stretcher.setEnabled (true, id);
        ASSERT_NE (stretcher.getEngine(), nullptr);
        EXPECT_EQ (stretcher.getEngine()->getEngineId(), juce::Identifier ("signalsmith"));
    }

    const auto* engine = stretcher.getEngine();
    stretcher.setEnabled (true, "signalsmith");
    EXPECT_EQ (stretcher.getEngine(), engine);

    stretcher.setEnabled (false);
    EXPECT_EQ (stretcher.getEngine(), nullptr);

    EXPECT_NE (time_stretcher (true).getEngine(), nullptr);
}

TEST (TimeStretcher, ResamplesTheEngineOutputOrWritesSilenceWhenItCannot)
{
    struct Case { double ratio; int bufferSize; int expectedLength; bool silent; };

    for (auto c : { Case { 2.0, 1024, 256, false },
                    Case { 0.5, 1024, 1024, false },
                    Case { 2.0, 512, 256, true },       // 512 engine samples don't fit 256 per channel
                    Case { 0.0, 1024, 512, true } })    // no ratio set up yet
    {
        SCOPED_TRACE (c.ratio);
        SCOPED_TRACE (c.bufferSize);

        time_stretcher stretcher (true);
        stretcher.prepareToPlay (2, sampleRate);

        std::vector<float> intermediate ((size_t) c.bufferSize);
        stretcher.setResampleRatio (c.ratio, intermediate.data(), c.bufferSize);

        // Longer than the engine's latency, so that sound comes out when it can.
        constexpr int numBlocks = 16;
        const auto input = makeSine (440.0, numBlocks * blockSize);
        std::vector<float> left (2048, untouched), right (2048, untouched);
        float* outputs[] = { left.data(), right.data() };
        bool anyNonZero = false;

        for (int b = 0; b < numBlocks; ++b)
        {
            const float* inputs[] = { input.data() + b * blockSize, input.data() + b * blockSize };
            std::fill (left.begin(), left.end(), untouched);
            stretcher.process (inputs, blockSize, outputs, blockSize);

            for (int i = 0; i < c.expectedLength; ++i)
            {
                ASSERT_NE (left[(size_t) i], untouched);
                anyNonZero = anyNonZero || left[(size_t) i] != 0.0f;
            }

            EXPECT_EQ (left[(size_t) c.expectedLength], untouched);
        }

        EXPECT_EQ (anyNonZero, ! c.silent);
    }
}

TEST (TimeStretcher, TakesTheNewIntermediateBufferEvenWhenTheRatioStays)
{
    time_stretcher stretcher (true);
    stretcher.prepareToPlay (2, sampleRate);

    auto first = std::make_unique<std::vector<float>> (2048);
    stretcher.setResampleRatio (2.0, first->data(), 2048);

    std::vector<float> second (2048);
    stretcher.setResampleRatio (2.0, second.data(), 2048);
    first.reset();      // an owner frees the buffer it replaced

    // Using the freed buffer would be caught by the address sanitizer.
    std::vector<float> input (blockSize, 0.5f), left (blockSize), right (blockSize);
    const float* inputs[] = { input.data(), input.data() };
    float* outputs[] = { left.data(), right.data() };
    stretcher.process (inputs, blockSize, outputs, blockSize);
    EXPECT_DOUBLE_EQ (stretcher.getResampleRatio(), 2.0);
}

/** An engine whose reset waits until the test lets it go, so that the stretcher's lock is held
    by another thread for as long as the test needs.
*/
struct BlockingEngine : public timestretch_engine_base
{
    juce::Identifier getEngineId() const override              { return "signalsmith"; }

    void process (const float* const*, int, float* const* outputs, int numOutput) override
    {
        for (int c = 0; c < 2; ++c)
            std::fill (outputs[c], outputs[c] + numOutput, 0.25f);

        ++numProcessCalls;
    }

    void reset() override
    {
        if (blockNextReset)
        {
            blockNextReset = false;
            resetEntered.open();
            release.wait();
        }
    }

    void configure (int, double) override                      {}
    void setTransposeSemitones (double, double) override       {}
    void setTransposeFactor (double, double) override          {}
    void setEngineFlag (int) override                          {}
    double getLatency (double) const override                  { return 0.0; }

    bool blockNextReset = true;
    int numProcessCalls = 0;
    Gate resetEntered, release;
};

TEST (TimeStretcher, SkipsTheBlockWhileAnotherThreadHoldsTheLock)
{
    auto stretcher = makeStretcher();
    auto engine = std::make_unique<BlockingEngine>();
    auto& blocking = *engine;
    quor::TimeStretcherTestAccess::setEngine (*stretcher, std::move (engine));

    std::thread resetter ([&] { stretcher->reset(); });
    ASSERT_TRUE (blocking.resetEntered.wait());

    std::vector<float> input (blockSize, 0.5f), left (blockSize, untouched), right (blockSize, untouched);
    const float* inputs[] = { input.data(), input.data() };
    float* outputs[] = { left.data(), right.data() };

    stretcher->process (inputs, blockSize, outputs, blockSize);
    EXPECT_EQ (stretcher->skipLatency (inputs, 1.0), 0);
    EXPECT_EQ (blocking.numProcessCalls, 0);
    EXPECT_EQ (left[0], untouched);
    EXPECT_EQ (right[blockSize - 1], untouched);

    blocking.release.open();
    resetter.join();

    stretcher->process (inputs, blockSize, outputs, blockSize);
    EXPECT_EQ (blocking.numProcessCalls, 1);
    EXPECT_EQ (left[0], 0.25f);
}

} // namespace
