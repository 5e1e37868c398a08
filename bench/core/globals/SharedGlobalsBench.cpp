#include "core/globals/AllGlobals.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>

// The embedded Lato Bold file, as the core library's generated font data defines it.
namespace quor::fonts
{
extern const unsigned char latoBold[];
extern const std::size_t latoBoldSize;
}

namespace
{
#define QUOR_TEXT_OF_ID(name) #name,
#define QUOR_TEXT_OF_NAMED_ID(name, text) text,

/** The texts of every shared identifier constant of the three layers, in load order. */
const char* const allTexts[] = {
    QUOR_MONOLITH_INFO_IDS (QUOR_TEXT_OF_ID)
    QUOR_DISPATCH_IDS (QUOR_TEXT_OF_ID)
    QUOR_MARKDOWN_STYLE_IDS (QUOR_TEXT_OF_ID)
    QUOR_MARKDOWN_DATABASE_IDS (QUOR_TEXT_OF_ID)
    QUOR_EDITOR_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_EDITOR_SHORTCUT_IDS (QUOR_TEXT_OF_ID)
    QUOR_RING_BUFFER_IDS (QUOR_TEXT_OF_ID)
    QUOR_NETWORK_PROPERTY_IDS (QUOR_TEXT_OF_ID)
    QUOR_SETTING_FILE_IDS (QUOR_TEXT_OF_ID)
    QUOR_PROJECT_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_COMPILER_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_EXPANSION_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_USER_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_SCRIPTING_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_OTHER_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_DOCUMENTATION_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_AUDIO_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_MIDI_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_WORKBENCH_SETTING_IDS (QUOR_TEXT_OF_ID)
    QUOR_USER_PRESET_IDS (QUOR_TEXT_OF_ID)
    QUOR_AUDIO_FILE_LOOP_IDS (QUOR_TEXT_OF_ID)
    QUOR_EXPANSION_IDS (QUOR_TEXT_OF_ID)
    QUOR_TIME_SIGNATURE_IDS (QUOR_TEXT_OF_ID)
    QUOR_SAMPLE_IDS (QUOR_TEXT_OF_ID)
    QUOR_PARAMETER_TYPE_IDS (QUOR_TEXT_OF_ID, QUOR_TEXT_OF_NAMED_ID)
};

constexpr size_t numConstants = std::size (allTexts);
static_assert (numConstants == 325);

/** A sample tree with 40 properties: the 29 sample keys, then the 11 expansion keys. */
juce::ValueTree makeFortyPropertyTree()
{
    juce::ValueTree tree ("Sample");
    int value = 0;

#define QUOR_SET_SAMPLE_ID(name) tree.setProperty (quor::SampleIds::name, ++value, nullptr);
#define QUOR_SET_EXPANSION_ID(name) tree.setProperty (quor::ExpansionIds::name, ++value, nullptr);
    QUOR_SAMPLE_IDS (QUOR_SET_SAMPLE_ID)
    QUOR_EXPANSION_IDS (QUOR_SET_EXPANSION_ID)

    return tree;
}

/** Reads four properties spread over the tree and reports the allocations made meanwhile. */
template <class Lookup>
void lookUpFourProperties (benchmark::State& state, Lookup&& lookup)
{
    const auto tree = makeFortyPropertyTree();
    jassert (tree.getNumProperties() == 40);

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
        benchmark::DoNotOptimize (lookup (tree));

    const auto allocations = allocationCounter.getNumAllocations();
    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocations));
    state.SetItemsProcessed (state.iterations() * 4);
}

void BM_PropertyLookupByConstant (benchmark::State& state)
{
    lookUpFourProperties (state, [] (const juce::ValueTree& tree)
    {
        return (int) tree[quor::SampleIds::Root] + (int) tree[quor::SampleIds::LoopEnd]
             + (int) tree[quor::SampleIds::NumQuarters] + (int) tree[quor::ExpansionIds::Data];
    });

    if (state.counters["allocations"] != 0)
        state.SkipWithError ("a lookup by constant allocated");
}

/** The same lookups by string literal: each one pools its text again. */
void BM_PropertyLookupByLiteral (benchmark::State& state)
{
    lookUpFourProperties (state, [] (const juce::ValueTree& tree)
    {
        return (int) tree["Root"] + (int) tree["LoopEnd"] + (int) tree["NumQuarters"] + (int) tree["Data"];
    });
}

/** What one unit's load does for its 325 constants once an earlier unit has pooled the texts. */
void BM_LoadOneUnitsConstants (benchmark::State& state)
{
    std::array<juce::Identifier, numConstants> ids;

    for (auto _ : state)
    {
        for (size_t i = 0; i < numConstants; ++i)
            ids[i] = juce::Identifier (allTexts[i]);

        benchmark::DoNotOptimize (ids.data());
    }

    state.SetItemsProcessed (state.iterations() * (long long) numConstants);
}

/** Anchor: the same 325 texts as plain strings, which are copied but not pooled. */
void BM_MakeTheSameTextsAsStrings (benchmark::State& state)
{
    std::array<juce::String, numConstants> strings;

    for (auto _ : state)
    {
        for (size_t i = 0; i < numConstants; ++i)
            strings[i] = juce::String (allTexts[i]);

        benchmark::DoNotOptimize (strings.data());
    }

    state.SetItemsProcessed (state.iterations() * (long long) numConstants);
}

juce::Font dejaVuSans()
{
    return juce::Font ("DejaVu Sans", 14.0f, juce::Font::plain);
}

/** Runs `create` once outside the measurement (JUCE scans the system fonts then), then times it. */
template <class Create>
void timeTypefaceCreation (benchmark::State& state, const char* family, Create&& create)
{
    if (create()->getName() != family)
    {
        state.SkipWithError ("the typeface is not installed");
        return;
    }

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
        benchmark::DoNotOptimize (create());

    state.counters["allocations"] = benchmark::Counter (static_cast<double> (allocationCounter.getNumAllocations()),
                                                        benchmark::Counter::kAvgIterations);
}

void BM_CreateBoldTypefaceFromEmbeddedData (benchmark::State& state)
{
    timeTypefaceCreation (state, "Lato", []
    {
        return juce::Typeface::createSystemTypefaceFor (quor::fonts::latoBold, quor::fonts::latoBoldSize);
    });
}

/** Anchor: JUCE's typeface for an installed system font, which FreeType reads from its file. */
void BM_CreateSystemTypefaceDejaVuSans (benchmark::State& state)
{
    timeTypefaceCreation (state, "DejaVu Sans", []
    {
        return juce::Typeface::createSystemTypefaceFor (dejaVuSans());
    });
}

/** Draws a 14-px "Threshold" label 1000 times into an image with the typeface of the argument:
    the four shared typefaces, then as anchors Lato Bold made directly from the same data (no
    shared stand-in in between) and JUCE's system typeface for DejaVu Sans.
*/
void BM_Draw1000Labels (benchmark::State& state)
{
    const juce::Typeface::Ptr typefaces[] = {
        quor::GlobalTypefaces::boldTypeface,
        quor::GlobalTypefaces::regularTypeface,
        quor::GlobalTypefaces::monoTypeface,
        quor::GlobalTypefaces::monoBoldTypeface,
        juce::Typeface::createSystemTypefaceFor (quor::fonts::latoBold, quor::fonts::latoBoldSize),
        juce::Typeface::createSystemTypefaceFor (dejaVuSans())
    };

    const char* const names[] = { "shared Lato Bold", "shared Lato Regular", "shared Source Code Pro",
                                  "shared Source Code Pro Bold", "direct Lato Bold", "system DejaVu Sans" };

    const auto index = (size_t) state.range (0);
    const juce::Font font (typefaces[index]);
    state.SetLabel (names[index]);

    juce::Image image (juce::Image::ARGB, 160, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setFont (font);
    g.setColour (juce::Colours::white);

    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
            g.drawSingleLineText ("Threshold", 20, 26);

        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * 1000);
}
} // namespace

BENCHMARK (BM_PropertyLookupByConstant);
BENCHMARK (BM_PropertyLookupByLiteral);
BENCHMARK (BM_LoadOneUnitsConstants);
BENCHMARK (BM_MakeTheSameTextsAsStrings);
BENCHMARK (BM_CreateBoldTypefaceFromEmbeddedData)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CreateSystemTypefaceDejaVuSans)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Draw1000Labels)->DenseRange (0, 5)->Unit (benchmark::kMillisecond);
