#include "core/runtime/PooledUIUpdater.h"
#include "dsp_graph/nodes/OscillatorDisplayProvider.h"
#include "dsp_graph/nodes/envelope/EnvelopeBases.h"
#include "ui/complex_data/ModPlotter.h"
#include "ui/complex_data/SimpleRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using quor::SimpleRingBuffer;
using EventType = quor::ComplexDataUIUpdaterBase::EventType;

namespace
{
    struct RedirectCounter : public quor::ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (EventType type, juce::var) override
        {
            if (type == EventType::ContentRedirected)
                ++count;
        }

        int count = 0;
    };

    /** A policy that accepts any size, to show the buffer's own limits. */
    struct PermissivePolicy : public SimpleRingBuffer::PropertyObject
    {
        bool validateInt (const juce::Identifier&, int&) const override    { return true; }
    };

    void writeRamp (SimpleRingBuffer& ring, int numSamples, float firstValue, int numChannels = 1)
    {
        juce::AudioSampleBuffer block (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (c, i, firstValue + (float) i);

        ring.write (block, 0);
    }

    juce::AudioSampleBuffer readAll (SimpleRingBuffer& ring, int* numAvailable = nullptr)
    {
        juce::AudioSampleBuffer target (ring.getNumChannels(), ring.getRingBufferSize());
        const auto n = ring.read (target);

        if (numAvailable != nullptr)
            *numAvailable = n;

        return target;
    }
}

TEST (SimpleRingBuffer, PoliciesCorrectSizes)
{
    SimpleRingBuffer::PropertyObject standard;
    quor::ModPlotter::ModPlotterPropertyObject plotter;

    const struct
    {
        const SimpleRingBuffer::PropertyObject& policy;
        const char* id;
        int requested;
        int expected;
        bool valid;
    } cases[] = {
        { standard, "BufferLength", 300, 512, false },
        { standard, "BufferLength", 200000, 131072, false },
        { standard, "BufferLength", 2048, 2048, true },
        { standard, "NumChannels", 0, 1, false },
        { standard, "NumChannels", 5, 2, false },
        { standard, "NumChannels", 2, 2, true },
        { plotter, "BufferLength", 5000, 8192, false },
        { plotter, "BufferLength", 3000, 4096, false },
        { plotter, "BufferLength", 300000, 131072, false },
        { plotter, "BufferLength", 65536, 65536, true },
        { plotter, "NumChannels", 2, 1, true },
        { plotter, "NumChannels", 1, 1, false },
    };

    for (const auto& c : cases)
    {
        auto value = c.requested;
        EXPECT_EQ (c.policy.validateInt (c.id, value), c.valid) << c.id << " " << c.requested;
        EXPECT_EQ (value, c.expected) << c.id << " " << c.requested;
    }
}

TEST (SimpleRingBuffer, SizesComeFromThePolicyAndTheHardLimits)
{
    SimpleRingBuffer fresh;
    EXPECT_EQ (fresh.getNumChannels(), 0);
    EXPECT_EQ (fresh.getRingBufferSize(), 0);
    writeRamp (fresh, 64, 1.0f);
    EXPECT_EQ (fresh.getUpdater().getLastDisplayValue(), 0.0f) << "an empty ring posts nothing";

    const struct
    {
        const char* name;
        int initialChannels, initialLength, classIndex;
        int expectedChannels, expectedLength;
    } cases[] = {
        { "default on 300", 1, 300, 0, 1, 512 },
        { "plotter on empty", 0, 0, 1000, 1, 65536 },
        { "plotter on 2 x 512", 2, 512, 1000, 1, 4096 },
        { "AHDSR", 2, 512, 2002, 1, 9 },
    };

    for (const auto& c : cases)
    {
        SimpleRingBuffer ring;

        if (c.initialLength > 0)
            ring.setRingBufferSize (c.initialChannels, c.initialLength);

        ring.setRequestedClassIndex (c.classIndex);
        ring.updatePropertyObjectForClassIndex();
        EXPECT_EQ (ring.getNumChannels(), c.expectedChannels) << c.name;
        EXPECT_EQ (ring.getRingBufferSize(), c.expectedLength) << c.name;
        EXPECT_EQ (ring.getReadBuffer().getNumSamples(), c.expectedLength) << c.name;
    }

    SimpleRingBuffer limited;
    limited.setPropertyObject (new PermissivePolicy());
    limited.setRingBufferSize (40, 1000000);
    EXPECT_EQ (limited.getNumChannels(), SimpleRingBuffer::maxNumChannels);
    EXPECT_EQ (limited.getRingBufferSize(), SimpleRingBuffer::maxLength);
}

TEST (SimpleRingBuffer, InstallsThePolicyOfTheRequestedClassIndex)
{
    struct Envelope : public dravix::envelope::pimpl::simple_ar_base {};
    struct Oscillator : public quor::OscillatorDisplayProvider {};

    Envelope envelope;
    Oscillator oscillator;
    SimpleRingBuffer ring;

    const auto initial = ring.getPropertyObject();
    ring.updatePropertyObjectForClassIndex();
    EXPECT_EQ (ring.getPropertyObject(), initial) << "class index 0 is already installed";

    ring.setCurrentWriter (&envelope);
    ring.setRequestedClassIndex (2001);
    ring.updatePropertyObjectForClassIndex();
    auto* ar = dynamic_cast<dravix::envelope::pimpl::simple_ar_base::PropertyObject*> (ring.getPropertyObject().get());
    ASSERT_NE (ar, nullptr);
    EXPECT_EQ (ar->getEnvelope(), &envelope);

    ring.setCurrentWriter (&oscillator);
    ring.setRequestedClassIndex (9000);
    ring.updatePropertyObjectForClassIndex();
    auto* osc = dynamic_cast<quor::OscillatorDisplayProvider::OscillatorDisplayObject*> (ring.getPropertyObject().get());
    ASSERT_NE (osc, nullptr);
    EXPECT_EQ (osc->getProvider(), &oscillator);
}

TEST (SimpleRingBuffer, WritesWrapAroundTheRing)
{
    const struct
    {
        const char* name;
        int startIndex, blockLength;
        int expectedWriteIndex;
        int probeIndex;
        float expectedProbe;
    } cases[] = {
        { "100 at 480", 480, 100, 68, 67, 100.0f + 99.0f },
        { "ends at the end", 412, 100, 512, 511, 100.0f + 99.0f },
        { "from the end", 512, 100, 100, 0, 100.0f },
        { "longer than the ring", 0, 2048, 512, 511, 100.0f + 2047.0f },
        { "longer, wrapped", 100, 2048, 100, 99, 100.0f + 2047.0f },
    };

    for (const auto& c : cases)
    {
        SimpleRingBuffer ring;
        ring.setRingBufferSize (1, 512);

        if (c.startIndex > 0)
            writeRamp (ring, c.startIndex, -1000.0f);

        writeRamp (ring, c.blockLength, 100.0f);
        EXPECT_EQ (ring.getWriteIndex(), c.expectedWriteIndex) << c.name;

        const auto copy = readAll (ring);
        EXPECT_EQ (copy.getSample (0, c.probeIndex), c.expectedProbe) << c.name;
    }

    SimpleRingBuffer stereo;
    stereo.setRingBufferSize (2, 512);
    writeRamp (stereo, 16, 5.0f, 1);
    writeRamp (stereo, 16, 7.0f, 4);
    const auto copy = readAll (stereo);
    EXPECT_EQ (copy.getSample (0, 16), 7.0f);
    EXPECT_EQ (copy.getSample (1, 0), 0.0f) << "a mono block leaves the second channel alone";
    EXPECT_EQ (copy.getSample (1, 16), 7.0f);
}

TEST (SimpleRingBuffer, ReadsUnrolledFromTheLongerRingsAndSanitised)
{
    for (const auto length : { 4095, 4096 })
    {
        SimpleRingBuffer ring;
        ring.setRingBufferSize (1, length);
        writeRamp (ring, 100, 1.0f);

        int numAvailable = 0;
        const auto copy = readAll (ring, &numAvailable);
        EXPECT_EQ (numAvailable, 100) << length;
        EXPECT_EQ (copy.getSample (0, 0), length >= 4096 ? 0.0f : 1.0f) << length;
        EXPECT_EQ (copy.getSample (0, length - 1), length >= 4096 ? 100.0f : 0.0f) << length;

        readAll (ring, &numAvailable);
        EXPECT_EQ (numAvailable, 0) << "nothing new";
    }

    SimpleRingBuffer ring;
    ring.setRingBufferSize (1, 512);
    const float nan[] = { std::numeric_limits<float>::quiet_NaN(), 1.0e-40f, 0.5f };
    const float* channels[] = { nan };
    ring.write (channels, 1, 3);
    const auto copy = readAll (ring);
    EXPECT_EQ (copy.getSample (0, 0), 0.0f);
    EXPECT_EQ (copy.getSample (0, 1), 0.0f);
    EXPECT_EQ (copy.getSample (0, 2), 0.5f);
}

TEST (SimpleRingBuffer, PitchSynchronisedLengthStaysInsideTheRing)
{
    SimpleRingBuffer ring;
    ring.setRingBufferSize (1, 512);
    ring.setMaxLengthInSamples (100000.0);
    writeRamp (ring, 2000, 1.0f);

    int numAvailable = -1;
    const auto copy = readAll (ring, &numAvailable);
    EXPECT_EQ (numAvailable, 0);
    EXPECT_EQ (copy.getSample (0, 0), 1.0f + 1536.0f);

    ring.setMaxLengthInSamples (0.0);
    writeRamp (ring, 10, 1.0f);
}

TEST (SimpleRingBuffer, AnnouncesEachRealResizeOnce)
{
    SimpleRingBuffer ring;
    RedirectCounter counter;
    ring.getUpdater().addEventListener (&counter);

    ring.setRingBufferSize (1, 512);
    writeRamp (ring, 10, 1.0f);
    ring.setRingBufferSize (1, 512);
    ring.setRingBufferSize (0, 300);
    EXPECT_EQ (counter.count, 1) << "the same size is no change, nor is one the policy corrects back to it";
    EXPECT_EQ (readAll (ring).getSample (0, 0), 1.0f) << "and keeps the samples";

    auto policy = ring.getPropertyObject();
    policy->setProperty ("BufferLength", 0);
    EXPECT_EQ (ring.getRingBufferSize(), 512);
    policy->setProperty ("BufferLength", 2048);
    EXPECT_EQ (ring.getRingBufferSize(), 2048);
    EXPECT_EQ (counter.count, 2);
    EXPECT_EQ (readAll (ring).getSample (0, 0), 0.0f) << "a real change clears";

    ring.getUpdater().removeEventListener (&counter);
}

TEST (SimpleRingBuffer, PolicyAnswersFromStoredValuesOnceItsBufferIsGone)
{
    SimpleRingBuffer::PropertyObject::Ptr policy;

    {
        SimpleRingBuffer ring;
        ring.setRingBufferSize (2, 1024);
        policy = ring.getPropertyObject();
        EXPECT_EQ (static_cast<int> (policy->getProperty ("NumChannels")), 2);
    }

    EXPECT_TRUE (policy->getProperty ("NumChannels").isVoid());
    EXPECT_TRUE (policy->createPath ({ 0, 10 }, { 0.0f, 1.0f }, { 0.0f, 0.0f, 100.0f, 50.0f }, 0.0).isEmpty());
}

TEST (SimpleRingBuffer, TickReadsOnceBeforeTheDisplaysHearOfIt)
{
    struct Display : public quor::ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (EventType, juce::var) override
        {
            firstSample = ring->getReadBuffer().getSample (0, 0);
            ++calls;
        }

        SimpleRingBuffer* ring = nullptr;
        float firstSample = -1.0f;
        int calls = 0;
    };

    quor::PooledUIUpdater updater;
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setGlobalUIUpdater (&updater);
    ring->setRingBufferSize (1, 512);

    Display display;
    display.ring = ring.get();
    ring->getUpdater().addEventListener (&display);

    writeRamp (*ring, 64, 3.0f);
    writeRamp (*ring, 64, 3.0f);
    EXPECT_EQ (display.calls, 0);

    updater.timerCallback();
    EXPECT_EQ (display.calls, 1);
    EXPECT_EQ (display.firstSample, 3.0f);

    const auto path = ring->getPropertyObject()->createPath ({ 0, 512 }, { 0.0f, 1.0f }, { 10.0f, 20.0f, 100.0f, 50.0f }, 0.0);
    const auto bounds = path.getBounds();
    EXPECT_NEAR (bounds.getX(), 10.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getY(), 20.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getRight(), 110.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getBottom(), 70.0f, 1.0e-3f);

    ring->getUpdater().removeEventListener (&display);
}

TEST (SimpleRingBuffer, AudioThreadWritesWhileTicksReadAndAThirdThreadResizes)
{
    quor::PooledUIUpdater updater;
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setGlobalUIUpdater (&updater);
    ring->setRingBufferSize (2, 512);

    // Each block fills the whole ring with one value: a copy holding two values is torn.
    struct Checker : public quor::ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (EventType type, juce::var) override
        {
            if (type == EventType::ContentRedirected)
                return;

            const juce::ScopedLock sl (ring->getReadBufferLock());
            const auto& copy = ring->getReadBuffer();

            for (int c = 0; c < copy.getNumChannels(); ++c)
                for (int i = 0; i < copy.getNumSamples(); ++i)
                    if (copy.getSample (c, i) != copy.getSample (0, 0) && copy.getSample (c, i) != 0.0f)
                        ++tornCopies;

            ++reads;
        }

        SimpleRingBuffer* ring = nullptr;
        std::atomic<int> tornCopies { 0 };
        std::atomic<int> reads { 0 };
    };

    Checker checker;
    checker.ring = ring.get();
    ring->getUpdater().addEventListener (&checker);

    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        juce::AudioSampleBuffer block (2, 2048);

        for (int n = 1; ! stop.load(); ++n)
        {
            // Longer than any size the ring takes, so that the whole ring gets the new value.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), (float) (n % 1000 + 1), block.getNumSamples());

            const float* channels[] = { block.getReadPointer (0), block.getReadPointer (1) };
            ring->write (channels, 2, block.getNumSamples());
        }
    });

    std::atomic<int> resizes { 0 };

    std::thread resizer ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            ring->setRingBufferSize (2, i % 2 == 0 ? 1024 : 512);
            ++resizes;
        }
    });

    while (resizes.load() < 200 || checker.reads.load() < 50)
        updater.timerCallback();

    resizer.join();
    stop = true;
    audio.join();

    EXPECT_EQ (checker.tornCopies, 0);
    ring->getUpdater().removeEventListener (&checker);
}
