#include "core/runtime/TempoSyncer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>

namespace
{
using quor::TempoSyncer;

juce::uint32 bitsOf (float f)
{
    juce::uint32 bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

struct TableEntry
{
    const char* name;
    float factor;
};

const TableEntry expectedTable[] = {
    { "1/1",   4.0f },         { "1/2D",  3.0f },    { "1/2",   2.0f },      { "1/2T",  4.0f / 3.0f },
    { "1/4D",  1.5f },         { "1/4",   1.0f },    { "1/4T",  2.0f / 3.0f }, { "1/8D",  0.75f },
    { "1/8",   0.5f },         { "1/8T",  1.0f / 3.0f }, { "1/16D", 0.375f }, { "1/16",  0.25f },
    { "1/16T", 1.0f / 6.0f },  { "1/32D", 0.1875f }, { "1/32",  0.125f },    { "1/32T", 1.0f / 12.0f },
    { "1/64D", 0.09375f },     { "1/64",  0.0625f }, { "1/64T", 1.0f / 24.0f }
};

TEST (TempoSyncer, TableHoldsNamesAndFactorsInIndexOrder)
{
    static_assert (std::size (expectedTable) == TempoSyncer::numTempos);

    const auto names = TempoSyncer::getTempoNames();
    ASSERT_EQ (names.size(), TempoSyncer::numTempos);

    for (int i = 0; i < TempoSyncer::numTempos; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (names[i], juce::String (expectedTable[i].name));
        EXPECT_EQ (TempoSyncer::getTempoName (i), juce::String (expectedTable[i].name));
        EXPECT_EQ (bitsOf (TempoSyncer::getTempoFactor (i)), bitsOf (expectedTable[i].factor));
        EXPECT_EQ (TempoSyncer::getTempoIndex (expectedTable[i].name), i);
    }

    // The thirds are the nearest single-precision values.
    EXPECT_EQ (bitsOf (TempoSyncer::getTempoFactor (3)), 0x3FAAAAABu);
}

TEST (TempoSyncer, UnknownIndexesAndNamesFallBackToQuarterNote)
{
    for (int index : { 19, 25, -1, std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (TempoSyncer::getTempoName (index), "Invalid");
        EXPECT_EQ (TempoSyncer::getTempoFactor (index), 1.0f);
        EXPECT_FLOAT_EQ (TempoSyncer::getTempoInMilliseconds (120.0, index), 500.0f);
    }

    EXPECT_EQ (TempoSyncer::getTempoIndex ("1/8T"), 9);

    for (const char* name : { "1/3", "", "1/8t", " 1/8", "1/8 ", "Invalid" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (TempoSyncer::getTempoIndex (name), 5);
    }
}

TEST (TempoSyncer, ConvertsNoteValuesAtTempo)
{
    struct Case
    {
        double bpm;
        double sampleRate;
        int index;
        double milliseconds, samples, hertz;
    };

    const Case cases[] = {
        { 120.0, 48000.0, 8,  250.0,  12000.0, 4.0 },     // "1/8"
        { 120.0, 48000.0, 0,  2000.0, 96000.0, 0.5 },     // "1/1"
        { 0.0,   48000.0, 5,  500.0,  24000.0, 2.0 },     // 0 BPM counts as 120
        { 90.0,  44100.0, 7,  500.0,  22050.0, 2.0 },     // "1/8D"
        { 120.0, 48000.0, 9,  1000.0 / 6.0, 8000.0, 6.0 } // "1/8T"
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " BPM, index " + juce::String (c.index));
        EXPECT_NEAR (TempoSyncer::getTempoInMilliseconds (c.bpm, c.index), c.milliseconds, 1.0e-3);
        EXPECT_NEAR (TempoSyncer::getTempoInSamples (c.bpm, c.sampleRate, c.index), c.samples, 1.0e-2);
        EXPECT_NEAR (TempoSyncer::getTempoInHertz (c.bpm, c.index), c.hertz, 1.0e-5);
        EXPECT_EQ (TempoSyncer::getTempoInSamples (c.bpm, c.sampleRate, TempoSyncer::getTempoFactor (c.index)),
                   TempoSyncer::getTempoInSamples (c.bpm, c.sampleRate, c.index));
    }

    EXPECT_EQ (TempoSyncer::getTempoInSamples (120.0, 48000.0, 0.5f), 12000.0);
}

TEST (TempoSyncer, FindsClosestTempoIndex)
{
    struct Case
    {
        double bpm, milliseconds;
        int expected;
    };

    const Case cases[] = {
        { 120.0, 520.0,     5 },   // "1/4" is 500 ms
        { 120.0, 250.0,     8 },
        { 0.0,   2000.0,    0 },   // 0 BPM counts as 120
        { 120.0, 1750.0,    0 },   // halfway between "1/1" and "1/2D": the lower index wins
        { 120.0, 0.0,       18 },
        { 120.0, 201999.0,  0 },   // 199999 ms from "1/1" still counts
        { 120.0, 202000.0,  5 },   // nothing within 200000 ms
        { 120.0, 1000000.0, 5 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " BPM, " + juce::String (c.milliseconds) + " ms");
        EXPECT_EQ (TempoSyncer::getClosestTempoIndex (c.bpm, c.milliseconds), c.expected);
    }
}

} // namespace
