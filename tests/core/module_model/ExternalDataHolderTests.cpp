#include "core/module_model/AudioSampleProcessor.h"
#include "core/module_model/LookupTableProcessor.h"
#include "core/module_model/ProcessorWithExternalData.h"
#include "core/module_model/SliderPackProcessor.h"
#include "TestController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using quor::ComplexDataUIBase;
using quor::ProcessorWithDynamicExternalData;
using quor::ProcessorWithExternalData;
using quor::ProcessorWithSingleStaticExternalData;
using quor::ProcessorWithStaticExternalData;
using DataType = bral::ExternalData::DataType;

constexpr auto maxObjects = ProcessorWithExternalData::maxDataObjectsPerType;

constexpr DataType allTypes[] = { DataType::Table, DataType::SliderPack, DataType::AudioFile,
                                  DataType::Filter, DataType::DisplayBuffer };

ComplexDataUIBase* get (bral::ExternalDataHolder& h, DataType type, int index)
{
    switch (type)
    {
        case DataType::Table:           return h.getTable (index);
        case DataType::SliderPack:      return h.getSliderPack (index);
        case DataType::AudioFile:       return h.getAudioFile (index);
        case DataType::Filter:          return h.getFilterData (index);
        case DataType::DisplayBuffer:   return h.getDisplayBuffer (index);
        case DataType::None:
        default:                        return nullptr;
    }
}

std::vector<int> countsOf (const bral::ExternalDataHolder& h)
{
    std::vector<int> counts;

    for (auto t : allTypes)
        counts.push_back (h.getNumDataObjects (t));

    return counts;
}

/** Records the calls of `dataLinked`. */
template <class HolderType>
struct RecordingHolder : public HolderType
{
    using HolderType::HolderType;

    void dataLinked (DataType type, int ownIndex) override   { linked.push_back ({ type, ownIndex }); }

    std::vector<std::pair<DataType, int>> linked;
};

/** A holder that is not a module: one table. */
struct ForeignHolder : public bral::ExternalDataHolder
{
    int getNumDataObjects (DataType t) const override           { return t == DataType::Table ? 1 : 0; }
    quor::Table* getTable (int index) override                  { return index == 0 ? table.get() : nullptr; }
    quor::SliderPackData* getSliderPack (int) override          { return nullptr; }
    quor::MultiChannelAudioBuffer* getAudioFile (int) override  { return nullptr; }
    quor::FilterDataObject* getFilterData (int) override        { return nullptr; }
    quor::SimpleRingBuffer* getDisplayBuffer (int) override     { return nullptr; }
    bool isModuleHolder() const override                        { return false; }

    quor::Table::Ptr table { new quor::SampleLookupTable() };
};

struct ExternalDataHolderTest : public ::testing::Test
{
    quor::test::TestController mc;
};

//==============================================================================
TEST_F (ExternalDataHolderTest, SingleTypeHolderAnswersOnlyForItsTypeAndRange)
{
    ProcessorWithSingleStaticExternalData holder (&mc, DataType::Table, 2);

    EXPECT_EQ (countsOf (holder), (std::vector<int> { 2, 0, 0, 0, 0 }));
    EXPECT_NE (holder.getTable (0), nullptr);
    EXPECT_NE (holder.getTable (1), nullptr);
    EXPECT_NE (holder.getTable (0), holder.getTable (1));

    for (auto t : allTypes)
    {
        for (int index : { -1, 0, 1, 2 })
        {
            const bool expected = t == DataType::Table && (index == 0 || index == 1);
            EXPECT_EQ (get (holder, t, index) != nullptr, expected) << (int) t << " at " << index;
        }
    }
}

TEST_F (ExternalDataHolderTest, FixedHolderHasItsTablesSliderPacksAndOneDisplayBuffer)
{
    struct Case { int tables, sliderPacks; };

    for (auto c : { Case { 1, 0 }, Case { 0, 3 }, Case { 2, 2 } })
    {
        ProcessorWithStaticExternalData holder (&mc, c.tables, c.sliderPacks);

        EXPECT_EQ (countsOf (holder), (std::vector<int> { c.tables, c.sliderPacks, 0, 0, 1 }));

        for (auto t : allTypes)
            for (int i = -1; i <= holder.getNumDataObjects (t); ++i)
                EXPECT_EQ (get (holder, t, i) != nullptr, i >= 0 && i < holder.getNumDataObjects (t));
    }
}

TEST_F (ExternalDataHolderTest, DynamicHolderCreatesExactlyTheObjectAskedFor)
{
    for (auto t : allTypes)
    {
        ProcessorWithDynamicExternalData holder (&mc);

        auto* third = get (holder, t, 3);
        ASSERT_NE (third, nullptr);
        EXPECT_EQ (holder.getNumDataObjects (t), 4);
        EXPECT_EQ (get (holder, t, 3), third);

        auto* first = get (holder, t, 1);
        EXPECT_NE (first, nullptr);
        EXPECT_NE (first, third);
        EXPECT_EQ (holder.getNumDataObjects (t), 4);

        for (auto other : allTypes)
        {
            if (other != t)
            {
                EXPECT_EQ (holder.getNumDataObjects (other), 0);
            }
        }
    }
}

TEST_F (ExternalDataHolderTest, DynamicHolderRefusesNegativeAndCappedIndices)
{
    for (auto t : allTypes)
    {
        ProcessorWithDynamicExternalData holder (&mc);

        EXPECT_EQ (get (holder, t, -1), nullptr);
        EXPECT_EQ (get (holder, t, maxObjects), nullptr);
        EXPECT_EQ (get (holder, t, std::numeric_limits<int>::max()), nullptr);
        EXPECT_EQ (holder.getNumDataObjects (t), 0);

        EXPECT_NE (get (holder, t, maxObjects - 1), nullptr);
        EXPECT_EQ (holder.getNumDataObjects (t), maxObjects);
    }
}

TEST_F (ExternalDataHolderTest, CreatedObjectsAreOfTheirTypeAndBoundToTheController)
{
    ProcessorWithDynamicExternalData holder (&mc);

    EXPECT_NE (dynamic_cast<quor::SampleLookupTable*> (holder.createAndInitDataObject (DataType::Table).get()), nullptr);
    EXPECT_NE (dynamic_cast<quor::SliderPackData*> (holder.createAndInitDataObject (DataType::SliderPack).get()), nullptr);
    EXPECT_NE (dynamic_cast<quor::MultiChannelAudioBuffer*> (holder.createAndInitDataObject (DataType::AudioFile).get()), nullptr);
    EXPECT_NE (dynamic_cast<quor::FilterDataObject*> (holder.createAndInitDataObject (DataType::Filter).get()), nullptr);
    EXPECT_NE (dynamic_cast<quor::SimpleRingBuffer*> (holder.createAndInitDataObject (DataType::DisplayBuffer).get()), nullptr);
    EXPECT_EQ (holder.createAndInitDataObject (DataType::None), nullptr);

    for (auto t : allTypes)
    {
        auto* object = get (holder, t, 0);
        ASSERT_NE (object, nullptr);
        EXPECT_EQ (object->getGlobalUIUpdater(), mc.getGlobalUIUpdater());
        EXPECT_EQ (object->getUndoManager(), &mc.getMainUndoManager());
    }

    // A new table has its lookup rendered: the default curve rises from 0 to 1.
    auto* table = holder.getTable (0);
    EXPECT_FLOAT_EQ (table->getReadPointer()[0], 0.0f);
    EXPECT_FLOAT_EQ (table->getReadPointer()[table->getTableSize() - 1], 1.0f);

    // A new audio file is empty.
    auto* audio = holder.getAudioFile (0);
    EXPECT_TRUE (audio->toBase64String().isEmpty());
    EXPECT_TRUE (audio->currentRange.isEmpty());
}

//==============================================================================
TEST_F (ExternalDataHolderTest, SavingWritesOnlyTheCountsOfPresentTypes)
{
    ProcessorWithDynamicExternalData holder (&mc);
    holder.getSliderPack (0);

    juce::ValueTree state ("Processor");
    holder.saveComplexDataTypeAmounts (state);

    EXPECT_EQ (state.getNumProperties(), 1);
    EXPECT_EQ ((int) state["NumSliderPacks"], 1);
}

TEST_F (ExternalDataHolderTest, SavedCountsRoundTripThroughTheStateTree)
{
    ProcessorWithDynamicExternalData holder (&mc);
    holder.getTable (2);
    holder.getAudioFile (0);
    holder.getFilterData (1);
    holder.getDisplayBuffer (4);

    juce::ValueTree state ("Processor");
    holder.saveComplexDataTypeAmounts (state);

    EXPECT_EQ (state.getNumProperties(), 4);
    EXPECT_EQ ((int) state["NumTables"], 3);
    EXPECT_EQ ((int) state["NumAudioFiles"], 1);
    EXPECT_EQ ((int) state["NumFilters"], 2);
    EXPECT_EQ ((int) state["NumDisplayBuffers"], 5);

    ProcessorWithDynamicExternalData restored (&mc);
    EXPECT_TRUE (restored.restoreComplexDataTypes (state).wasOk());
    EXPECT_EQ (countsOf (restored), countsOf (holder));

    // Restoring creates the objects themselves, not empty entries.
    for (auto t : allTypes)
        for (int i = 0; i < restored.getNumDataObjects (t); ++i)
            EXPECT_NE (get (restored, t, i), nullptr);

    EXPECT_EQ (countsOf (restored), countsOf (holder));
}

TEST_F (ExternalDataHolderTest, RestoringRefusesCountsAboveTheCapAndReportsThem)
{
    struct Case { juce::var stored; int expectedTables; bool ok; };

    const Case cases[] = {
        { 3, 3, true },
        { maxObjects, maxObjects, true },
        { maxObjects + 1, 0, false },
        { (juce::int64) 1 << 31, 0, false },
        { -4, 0, true },
    };

    for (const auto& c : cases)
    {
        ProcessorWithDynamicExternalData holder (&mc);
        juce::ValueTree state ("Processor");
        state.setProperty ("NumTables", c.stored, nullptr);
        state.setProperty ("NumSliderPacks", 2, nullptr);

        const auto result = holder.restoreComplexDataTypes (state);

        EXPECT_EQ (result.wasOk(), c.ok) << c.stored.toString();
        EXPECT_EQ (result.getErrorMessage().contains ("NumTables"), ! c.ok);
        EXPECT_EQ (holder.getNumDataObjects (DataType::Table), c.expectedTables);
        EXPECT_EQ (holder.getNumDataObjects (DataType::SliderPack), 2) << "other kinds still restore";
    }
}

//==============================================================================
TEST_F (ExternalDataHolderTest, SingleTypeLinkBeyondTheListAppendsAndRecordsOneLinkOnEachSide)
{
    ProcessorWithSingleStaticExternalData source (&mc, DataType::Table, 1);
    RecordingHolder<ProcessorWithSingleStaticExternalData> holder (&mc, DataType::Table, 1);

    auto* ownFirst = holder.getTable (0);
    holder.linkTo (DataType::Table, source, 0, 5);

    EXPECT_EQ (holder.getNumDataObjects (DataType::Table), 2);
    EXPECT_EQ (holder.getTable (0), ownFirst);
    EXPECT_EQ (holder.getTable (1), source.getTable (0));

    ASSERT_EQ (source.getLinkedData().size(), 1);
    ASSERT_EQ (holder.getLinkedData().size(), 1);
    EXPECT_EQ (source.getLinkedData()[0].linkId, holder.getLinkedData()[0].linkId);
    EXPECT_EQ (source.getLinkedData()[0].index, 0);

    // The link names the index where the shared table now sits, not the one asked for.
    EXPECT_EQ (holder.getLinkedData()[0].index, 1);
    EXPECT_EQ (holder.linked, (std::vector<std::pair<DataType, int>> { { DataType::Table, 1 } }));
}

TEST_F (ExternalDataHolderTest, LinkingGivesBothHoldersTheSameObject)
{
    struct Case { const char* kind; DataType type; };

    const Case cases[] = {
        { "single", DataType::SliderPack },
        { "fixed", DataType::Table },
        { "fixed", DataType::SliderPack },
        { "fixed", DataType::DisplayBuffer },
        { "dynamic", DataType::Table },
        { "dynamic", DataType::AudioFile },
        { "dynamic", DataType::Filter },
        { "dynamic", DataType::DisplayBuffer },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " " + juce::String ((int) c.type));

        ProcessorWithDynamicExternalData source (&mc);
        auto* shared = get (source, c.type, 2);

        std::unique_ptr<ProcessorWithExternalData> holder;

        if (juce::String (c.kind) == "single")
            holder = std::make_unique<ProcessorWithSingleStaticExternalData> (&mc, c.type, 2);
        else if (juce::String (c.kind) == "fixed")
            holder = std::make_unique<ProcessorWithStaticExternalData> (&mc, 2, 2);
        else
            holder = std::make_unique<ProcessorWithDynamicExternalData> (&mc);

        get (*holder, c.type, 1);

        const quor::ComplexDataUIBase::Ptr replaced = get (*holder, c.type, 0);
        holder->linkTo (c.type, source, 2, 0);

        EXPECT_EQ (get (*holder, c.type, 0), shared);
        EXPECT_EQ (replaced->getReferenceCount(), 1) << "the replaced object is released";
        ASSERT_EQ (holder->getLinkedData().size(), 1);
        EXPECT_EQ (holder->getLinkedData()[0].linkId, source.getLinkedData()[0].linkId);
        EXPECT_EQ (holder->getLinkedData()[0].dataType, (int) c.type);
    }
}

TEST_F (ExternalDataHolderTest, LinksThatCannotBeMadeChangeNothing)
{
    struct Case { const char* what; DataType type; int sourceIndex; int ownIndex; };

    // The source holds one table and one slider pack; every holder starts with one of each kind it
    // can hold.
    const Case cases[] = {
        { "foreign type into a single-type holder", DataType::Table, 0, 0 },
        { "source index beyond the source", DataType::SliderPack, 1, 0 },
        { "negative source index", DataType::SliderPack, -1, 0 },
        { "negative own index", DataType::SliderPack, 0, -1 },
        { "filter", DataType::Filter, 0, 0 },
        { "none", DataType::None, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        ProcessorWithStaticExternalData source (&mc, 1, 1);

        ProcessorWithSingleStaticExternalData single (&mc, DataType::SliderPack, 1);
        ProcessorWithStaticExternalData fixed (&mc, 1, 1);
        ProcessorWithDynamicExternalData dynamic (&mc);
        dynamic.getSliderPack (0);
        dynamic.getTable (0);
        dynamic.getFilterData (0);

        for (ProcessorWithExternalData* holder : { (ProcessorWithExternalData*) &single,
                                                   (ProcessorWithExternalData*) &fixed,
                                                   (ProcessorWithExternalData*) &dynamic })
        {
            // The foreign-type case only concerns the single-type holder.
            if (c.type == DataType::Table && holder != &single)
                continue;

            std::vector<ComplexDataUIBase*> before;

            for (auto t : allTypes)
                before.push_back (get (*holder, t, 0));

            const auto countsBefore = countsOf (*holder);

            holder->linkTo (c.type, source, c.sourceIndex, c.ownIndex);

            EXPECT_EQ (countsOf (*holder), countsBefore);

            for (size_t i = 0; i < std::size (allTypes); ++i)
                EXPECT_EQ (get (*holder, allTypes[i], 0), before[i]);

            EXPECT_TRUE (holder->getLinkedData().isEmpty());
        }

        EXPECT_TRUE (source.getLinkedData().isEmpty());
    }
}

TEST_F (ExternalDataHolderTest, SingleTypeLinksStopAtTheCap)
{
    ProcessorWithSingleStaticExternalData source (&mc, DataType::Table, 1);
    ProcessorWithSingleStaticExternalData holder (&mc, DataType::Table, maxObjects);

    holder.linkTo (DataType::Table, source, 0, maxObjects);

    EXPECT_EQ (holder.getNumDataObjects (DataType::Table), maxObjects);
    EXPECT_TRUE (holder.getLinkedData().isEmpty());
}

TEST_F (ExternalDataHolderTest, LinkingToAHolderThatIsNoModuleSharesWithoutRecording)
{
    ForeignHolder source;
    RecordingHolder<ProcessorWithDynamicExternalData> holder (&mc);
    holder.getTable (0);

    holder.linkTo (DataType::Table, source, 0, 0);

    EXPECT_EQ (holder.getTable (0), source.table.get());
    EXPECT_TRUE (holder.getLinkedData().isEmpty());
    EXPECT_TRUE (holder.linked.empty());
}

TEST_F (ExternalDataHolderTest, RelinkingTheSameIndexKeepsOneEntryPerSide)
{
    ProcessorWithDynamicExternalData source (&mc);
    ProcessorWithDynamicExternalData holder (&mc);
    holder.getTable (0);

    holder.linkTo (DataType::Table, source, 0, 0);
    holder.linkTo (DataType::Table, source, 0, 0);

    EXPECT_EQ (source.getLinkedData().size(), 1);
    EXPECT_EQ (holder.getLinkedData().size(), 1);
}

//==============================================================================
TEST_F (ExternalDataHolderTest, LookupTablesShowTheConverterInForce)
{
    quor::LookupTableProcessor module (&mc, 2);

    auto textOf = [&module] (int table) { return module.getTable (table)->getYValueText (0.5f); };
    auto tagged = [] (juce::String tag) { return [tag] (float) { return tag; }; };

    EXPECT_EQ (textOf (0), "50%");

    auto first = std::make_unique<ProcessorWithDynamicExternalData> (&mc);
    ProcessorWithDynamicExternalData second (&mc);

    module.setValueConverterFor (tagged ("first"), first.get());
    EXPECT_EQ (textOf (0), "first");
    EXPECT_EQ (textOf (1), "first");

    module.setValueConverterFor (tagged ("first again"), first.get());
    EXPECT_EQ (textOf (0), "first again") << "a module's new converter replaces its earlier one";

    module.setValueConverterFor (tagged ("second"), &second);
    EXPECT_EQ (textOf (0), "50%") << "two registered converters fall back to the module's own";

    first.reset();
    module.removeDeadValueConverters();
    EXPECT_EQ (textOf (0), "second");

    module.setValueConverterFor (tagged ("own"), &module);
    EXPECT_EQ (textOf (0), "second") << "the single registered converter still wins";

    module.setValueConverterFor (tagged ("third"), &second);
    module.setValueConverterFor (tagged ("fourth"), &module);
    EXPECT_EQ (textOf (1), "third");
}

TEST_F (ExternalDataHolderTest, OwnConverterReachesTheTablesAtOnce)
{
    quor::LookupTableProcessor module (&mc, 1);

    module.setValueConverterFor ([] (float v) { return "own " + juce::String (juce::roundToInt (v * 10.0f)); }, &module);

    EXPECT_EQ (module.getTable (0)->getYValueText (0.5f), "own 5");
}

TEST_F (ExternalDataHolderTest, SliderPackModuleHoldsItsSliderPacks)
{
    quor::SliderPackProcessor module (&mc, 3);

    EXPECT_EQ (countsOf (module), (std::vector<int> { 0, 3, 0, 0, 0 }));
}

//==============================================================================
/** Loads "len:<n>" as one channel of n samples and counts its loads. */
struct LengthProvider : public quor::MultiChannelAudioBuffer::DataProvider
{
    SampleReference::Ptr loadFile (const juce::String& reference) override
    {
        if (! reference.startsWith ("len:"))
            return nullptr;

        ++loads;
        SampleReference::Ptr result (new SampleReference (true, reference));
        result->buffer.setSize (1, reference.fromFirstOccurrenceOf ("len:", false, false).getIntValue());
        result->sampleRate = 44100.0;
        return result;
    }

    juce::String parseFileReference (const juce::String&) override  { return {}; }

    int loads = 0;
};

struct AudioSampleProcessorTest : public ExternalDataHolderTest
{
    AudioSampleProcessorTest()
    {
        module.getAudioFile (0)->setProvider (provider.get());
    }

    quor::MultiChannelAudioBuffer& audio() { return *module.getAudioFile (0); }

    quor::AudioSampleBufferPool pool { &mc, nullptr, quor::FileHandlerBase::AudioFiles };
    quor::AudioSampleProcessor module { &mc, &pool };
    juce::ReferenceCountedObjectPtr<LengthProvider> provider { new LengthProvider() };
};

TEST_F (AudioSampleProcessorTest, SavesTheSampleRangeWhenTheLoopIsEmptyOrOutside)
{
    struct Case { juce::Range<int> range, loop; int loopStart, loopEnd; };

    const Case cases[] = {
        { { 100, 800 }, {}, 100, 800 },
        { { 100, 800 }, { 900, 950 }, 100, 800 },
        { { 100, 800 }, { 50, 400 }, 100, 400 },
        { { 100, 800 }, { 300, 950 }, 300, 800 },
    };

    for (const auto& c : cases)
    {
        audio().fromBase64String ("len:1000");
        audio().setRange (c.range);
        audio().loopRange = c.loop;

        juce::ValueTree state ("Processor");
        module.saveToValueTree (state);

        EXPECT_EQ (state["FileName"].toString(), "len:1000");
        EXPECT_EQ ((int) state["min"], c.range.getStart());
        EXPECT_EQ ((int) state["max"], c.range.getEnd());
        EXPECT_EQ ((int) state["loopStart"], c.loopStart);
        EXPECT_EQ ((int) state["loopEnd"], c.loopEnd);
    }
}

TEST_F (AudioSampleProcessorTest, RestoresTheReferenceAndClampsTheRanges)
{
    struct Case { const char* file; int min, max, loopStart, loopEnd; const char* loaded; juce::Range<int> range, loop; };

    const Case cases[] = {
        { "len:1000", 100, 600, 200, 500, "len:1000", { 100, 600 }, { 200, 500 } },
        { "len:1000", 100, 5000, 50, 2000, "len:1000", { 100, 1000 }, { 100, 1000 } },
        { "len:1000", 300, 200, 0, 0, "len:1000", { 300, 300 }, { 300, 300 } },
        { "len:1000", 100, 600, 700, 650, "len:1000", { 100, 600 }, { 600, 600 } },
        { "len:1000", -50, 600, -20, 500, "len:1000", { 0, 600 }, { 0, 500 } },
        { "missing", 100, 600, 200, 500, "missing", { 0, 0 }, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.file) + " " + juce::String (c.min) + ".." + juce::String (c.max));

        juce::ValueTree state ("Processor");
        state.setProperty ("FileName", c.file, nullptr);
        state.setProperty ("min", c.min, nullptr);
        state.setProperty ("max", c.max, nullptr);
        state.setProperty ("loopStart", c.loopStart, nullptr);
        state.setProperty ("loopEnd", c.loopEnd, nullptr);

        module.restoreFromValueTree (state);

        EXPECT_EQ (audio().toBase64String(), c.loaded);
        EXPECT_EQ (audio().currentRange, c.range);
        EXPECT_EQ (audio().loopRange, c.loop);
    }
}

TEST_F (AudioSampleProcessorTest, StateRoundTrips)
{
    audio().fromBase64String ("len:2000");
    audio().setRange ({ 10, 1500 });
    audio().loopRange = { 20, 1000 };

    juce::ValueTree state ("Processor");
    module.saveToValueTree (state);

    quor::AudioSampleProcessor other (&mc, &pool);
    other.getAudioFile (0)->setProvider (provider.get());
    other.restoreFromValueTree (state);

    EXPECT_EQ (other.getAudioFile (0)->toBase64String(), "len:2000");
    EXPECT_EQ (other.getAudioFile (0)->currentRange, juce::Range<int> (10, 1500));
    EXPECT_EQ (other.getAudioFile (0)->loopRange, juce::Range<int> (20, 1000));

    juce::ValueTree empty ("Processor");
    other.restoreFromValueTree (empty);
    EXPECT_TRUE (other.getAudioFile (0)->toBase64String().isEmpty());
    EXPECT_EQ (other.getAudioFile (0)->getNumSamples(), 0);
}

TEST_F (AudioSampleProcessorTest, ReloadsOnlyItsOwnPoolEntry)
{
    audio().fromBase64String ("len:1000");
    const auto loadsBefore = provider->loads;

    module.poolEntryReloaded (quor::PoolHelpers::Reference (&pool, "len:500", quor::FileHandlerBase::AudioFiles));
    EXPECT_EQ (provider->loads, loadsBefore);

    module.poolEntryReloaded (quor::PoolHelpers::Reference (&pool, "len:1000", quor::FileHandlerBase::AudioFiles));
    EXPECT_EQ (provider->loads, loadsBefore + 1);
    EXPECT_EQ (audio().toBase64String(), "len:1000");
    EXPECT_EQ (audio().getNumSamples(), 1000);
}

TEST_F (AudioSampleProcessorTest, LeavesThePoolWhenDestroyed)
{
    auto other = std::make_unique<quor::AudioSampleProcessor> (&mc, &pool);
    pool.addListener (other.get());
    ASSERT_EQ (pool.getNumListeners(), 1);

    other.reset();

    EXPECT_EQ (pool.getNumListeners(), 0);
}

} // namespace
