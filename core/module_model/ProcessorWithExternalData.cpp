#include "core/module_model/ProcessorWithExternalData.h"

#include "core/controller/MainController.h"
#include "resources/PooledAudioFileDataProvider.h"

namespace quor
{

using DataType = bral::ExternalData::DataType;

namespace
{
bool hasLinkFor (const juce::Array<ProcessorWithExternalData::LinkedData>& links, DataType type, int index)
{
    for (const auto& l : links)
        if (l.dataType == static_cast<int> (type) && l.index == index)
            return true;

    return false;
}
} // namespace

ProcessorWithExternalData::ProcessorWithExternalData (MainController* mc) : mainController (mc) {}

ProcessorWithExternalData::~ProcessorWithExternalData() = default;

FilterDataObject* ProcessorWithExternalData::getFilterData (int)
{
    return nullptr;
}

void ProcessorWithExternalData::linkTo (DataType type, bral::ExternalDataHolder& source, int sourceIndex, int ownIndex)
{
    auto* sourceHolder = dynamic_cast<ProcessorWithExternalData*> (&source);

    if (sourceHolder == nullptr)
        return;

    const auto linkId = juce::Random().nextInt();

    if (! hasLinkFor (sourceHolder->linkedData, type, sourceIndex))
        sourceHolder->linkedData.add ({ static_cast<int> (type), sourceIndex, linkId });

    if (! hasLinkFor (linkedData, type, ownIndex))
        linkedData.add ({ static_cast<int> (type), ownIndex, linkId });

    dataLinked (type, ownIndex);
}

void ProcessorWithExternalData::dataLinked (DataType, int) {}

ComplexDataUIBase::Ptr ProcessorWithExternalData::createDataObject (DataType type)
{
    switch (type)
    {
        case DataType::Table:
        {
            auto table = new SampleLookupTable();
            table->fillLookUpTable();
            return table;
        }
        case DataType::SliderPack:      return new SliderPackData();
        case DataType::AudioFile:       return new MultiChannelAudioBuffer();
        case DataType::Filter:          return new FilterDataObject();
        case DataType::DisplayBuffer:   return new SimpleRingBuffer();
        case DataType::None:
        default:                        return nullptr;
    }
}

ComplexDataUIBase::Ptr ProcessorWithExternalData::createAndInitDataObject (DataType type)
{
    auto object = createDataObject (type);

    if (object != nullptr && mainController != nullptr)
    {
        object->setGlobalUIUpdater (mainController->getGlobalUIUpdater());
        object->setUndoManager (&mainController->getMainUndoManager());

        // Each slot gets a provider of its own, so that its root folder is its own too.
        if (auto* audioFile = dynamic_cast<MultiChannelAudioBuffer*> (object.get()))
            audioFile->setProvider (new PooledAudioFileDataProvider (mainController));
    }

    return object;
}

ComplexDataUIBase* ProcessorWithExternalData::getDataObject (bral::ExternalDataHolder& holder, DataType type, int index)
{
    switch (type)
    {
        case DataType::Table:           return holder.getTable (index);
        case DataType::SliderPack:      return holder.getSliderPack (index);
        case DataType::AudioFile:       return holder.getAudioFile (index);
        case DataType::Filter:          return holder.getFilterData (index);
        case DataType::DisplayBuffer:   return holder.getDisplayBuffer (index);
        case DataType::None:
        default:                        return nullptr;
    }
}

//==============================================================================
ProcessorWithSingleStaticExternalData::ProcessorWithSingleStaticExternalData (MainController* mc, DataType type,
                                                                              int numObjects)
    : ProcessorWithExternalData (mc), dataType (type)
{
    jassert (numObjects >= 1 && numObjects <= maxDataObjectsPerType);

    for (int i = 0; i < numObjects; ++i)
        objects.add (createAndInitDataObject (type));
}

ProcessorWithSingleStaticExternalData::~ProcessorWithSingleStaticExternalData() = default;

int ProcessorWithSingleStaticExternalData::getNumDataObjects (DataType type) const
{
    return type == dataType ? objects.size() : 0;
}

template <class ObjectType>
ObjectType* ProcessorWithSingleStaticExternalData::getObject (DataType type, int index) const
{
    // Only objects of the holder's own type ever enter the list.
    if (type != dataType)
        return nullptr;

    return static_cast<ObjectType*> (objects[index].get());
}

Table* ProcessorWithSingleStaticExternalData::getTable (int index)
{
    return getObject<Table> (DataType::Table, index);
}

SliderPackData* ProcessorWithSingleStaticExternalData::getSliderPack (int index)
{
    return getObject<SliderPackData> (DataType::SliderPack, index);
}

MultiChannelAudioBuffer* ProcessorWithSingleStaticExternalData::getAudioFile (int index)
{
    return getObject<MultiChannelAudioBuffer> (DataType::AudioFile, index);
}

FilterDataObject* ProcessorWithSingleStaticExternalData::getFilterData (int)
{
    return nullptr;
}

SimpleRingBuffer* ProcessorWithSingleStaticExternalData::getDisplayBuffer (int index)
{
    return getObject<SimpleRingBuffer> (DataType::DisplayBuffer, index);
}

void ProcessorWithSingleStaticExternalData::linkTo (DataType type, bral::ExternalDataHolder& source,
                                                    int sourceIndex, int ownIndex)
{
    if (type != dataType || ownIndex < 0)
        return;

    if (sourceIndex >= source.getNumDataObjects (dataType))
        return;

    // The replaced object must outlive this call even when the source hands back the same one.
    const ComplexDataUIBase::Ptr previous = objects[ownIndex];
    const ComplexDataUIBase::Ptr shared = getDataObject (source, type, sourceIndex);

    if (shared == nullptr)
        return;

    if (ownIndex >= objects.size())
    {
        if (objects.size() >= maxDataObjectsPerType)
            return;

        // An index beyond the list appends; the link is recorded where the object now is.
        ownIndex = objects.size();
        objects.add (shared);
    }
    else
    {
        objects.set (ownIndex, shared);
    }

    ProcessorWithExternalData::linkTo (type, source, sourceIndex, ownIndex);
}

//==============================================================================
ProcessorWithStaticExternalData::ProcessorWithStaticExternalData (MainController* mc, int numTables, int numSliderPacks)
    : ProcessorWithExternalData (mc)
{
    jassert (numTables <= maxDataObjectsPerType && numSliderPacks <= maxDataObjectsPerType);

    for (int i = 0; i < numTables; ++i)
        tables.add (static_cast<Table*> (createAndInitDataObject (DataType::Table).get()));

    for (int i = 0; i < numSliderPacks; ++i)
        sliderPacks.add (static_cast<SliderPackData*> (createAndInitDataObject (DataType::SliderPack).get()));

    displayBuffers.add (static_cast<SimpleRingBuffer*> (createAndInitDataObject (DataType::DisplayBuffer).get()));
}

ProcessorWithStaticExternalData::~ProcessorWithStaticExternalData() = default;

int ProcessorWithStaticExternalData::getNumDataObjects (DataType type) const
{
    switch (type)
    {
        case DataType::Table:           return tables.size();
        case DataType::SliderPack:      return sliderPacks.size();
        case DataType::AudioFile:       return audioFiles.size();
        case DataType::DisplayBuffer:   return displayBuffers.size();
        case DataType::Filter:
        case DataType::None:
        default:                        return 0;
    }
}

Table* ProcessorWithStaticExternalData::getTable (int index)                          { return tables[index].get(); }
SliderPackData* ProcessorWithStaticExternalData::getSliderPack (int index)            { return sliderPacks[index].get(); }
MultiChannelAudioBuffer* ProcessorWithStaticExternalData::getAudioFile (int index)    { return audioFiles[index].get(); }
SimpleRingBuffer* ProcessorWithStaticExternalData::getDisplayBuffer (int index)       { return displayBuffers[index].get(); }

void ProcessorWithStaticExternalData::linkTo (DataType type, bral::ExternalDataHolder& source,
                                              int sourceIndex, int ownIndex)
{
    if (! juce::isPositiveAndBelow (ownIndex, getNumDataObjects (type)))
        return;

    auto* shared = getDataObject (source, type, sourceIndex);

    if (shared == nullptr)
        return;

    switch (type)
    {
        case DataType::Table:           tables.set (ownIndex, static_cast<Table*> (shared)); break;
        case DataType::SliderPack:      sliderPacks.set (ownIndex, static_cast<SliderPackData*> (shared)); break;
        case DataType::AudioFile:       audioFiles.set (ownIndex, static_cast<MultiChannelAudioBuffer*> (shared)); break;
        case DataType::DisplayBuffer:   displayBuffers.set (ownIndex, static_cast<SimpleRingBuffer*> (shared)); break;
        case DataType::Filter:
        case DataType::None:
        default:                        return;
    }

    ProcessorWithExternalData::linkTo (type, source, sourceIndex, ownIndex);
}

//==============================================================================
ProcessorWithDynamicExternalData::ProcessorWithDynamicExternalData (MainController* mc)
    : ProcessorWithExternalData (mc)
{
}

ProcessorWithDynamicExternalData::~ProcessorWithDynamicExternalData() = default;

int ProcessorWithDynamicExternalData::getNumDataObjects (DataType type) const
{
    switch (type)
    {
        case DataType::Table:           return tables.size();
        case DataType::SliderPack:      return sliderPacks.size();
        case DataType::AudioFile:       return audioFiles.size();
        case DataType::Filter:          return filters.size();
        case DataType::DisplayBuffer:   return displayBuffers.size();
        case DataType::None:
        default:                        return 0;
    }
}

template <class ObjectType>
void ProcessorWithDynamicExternalData::store (juce::ReferenceCountedArray<ObjectType>& list, int index,
                                              ComplexDataUIBase* object)
{
    while (list.size() < index)
        list.add (nullptr);

    auto* typed = static_cast<ObjectType*> (object);

    if (index < list.size())
        list.set (index, typed);
    else
        list.add (typed);
}

template <class ObjectType>
ObjectType* ProcessorWithDynamicExternalData::getOrCreate (juce::ReferenceCountedArray<ObjectType>& list,
                                                           DataType type, int index)
{
    if (! juce::isPositiveAndBelow (index, maxDataObjectsPerType))
        return nullptr;

    if (auto* existing = list[index].get())
        return existing;

    auto object = createAndInitDataObject (type);
    store (list, index, object.get());
    return list.getUnchecked (index).get();
}

Table* ProcessorWithDynamicExternalData::getTable (int index)
{
    return getOrCreate (tables, DataType::Table, index);
}

SliderPackData* ProcessorWithDynamicExternalData::getSliderPack (int index)
{
    return getOrCreate (sliderPacks, DataType::SliderPack, index);
}

MultiChannelAudioBuffer* ProcessorWithDynamicExternalData::getAudioFile (int index)
{
    return getOrCreate (audioFiles, DataType::AudioFile, index);
}

FilterDataObject* ProcessorWithDynamicExternalData::getFilterData (int index)
{
    return getOrCreate (filters, DataType::Filter, index);
}

SimpleRingBuffer* ProcessorWithDynamicExternalData::getDisplayBuffer (int index)
{
    return getOrCreate (displayBuffers, DataType::DisplayBuffer, index);
}

void ProcessorWithDynamicExternalData::linkTo (DataType type, bral::ExternalDataHolder& source,
                                               int sourceIndex, int ownIndex)
{
    if (! juce::isPositiveAndBelow (ownIndex, getNumDataObjects (type)))
        return;

    auto* shared = getDataObject (source, type, sourceIndex);

    if (shared == nullptr)
        return;

    switch (type)
    {
        case DataType::Table:           store (tables, ownIndex, shared); break;
        case DataType::SliderPack:      store (sliderPacks, ownIndex, shared); break;
        case DataType::AudioFile:       store (audioFiles, ownIndex, shared); break;
        case DataType::Filter:          store (filters, ownIndex, shared); break;
        case DataType::DisplayBuffer:   store (displayBuffers, ownIndex, shared); break;
        case DataType::None:
        default:                        return;
    }

    ProcessorWithExternalData::linkTo (type, source, sourceIndex, ownIndex);
}

void ProcessorWithDynamicExternalData::saveComplexDataTypeAmounts (juce::ValueTree& state) const
{
    for (int i = 0; i < bral::ExternalData::numDataTypes; ++i)
    {
        const auto type = static_cast<DataType> (i);

        if (const auto n = getNumDataObjects (type); n > 0)
            state.setProperty ("Num" + bral::ExternalData::getDataTypeName (type, true), n, nullptr);
    }
}

juce::Result ProcessorWithDynamicExternalData::restoreComplexDataTypes (const juce::ValueTree& state)
{
    juce::StringArray refused;

    for (int i = 0; i < bral::ExternalData::numDataTypes; ++i)
    {
        const auto type = static_cast<DataType> (i);
        const juce::Identifier key ("Num" + bral::ExternalData::getDataTypeName (type, true));

        // Read wide so that a huge stored count is refused instead of wrapping around.
        const auto count = static_cast<juce::int64> (state.getProperty (key, 0));

        if (count > maxDataObjectsPerType)
        {
            refused.add (key.toString() + " " + juce::String (count));
            continue;
        }

        for (int index = 0; index < static_cast<int> (count); ++index)
            getDataObject (*this, type, index);
    }

    if (refused.isEmpty())
        return juce::Result::ok();

    return juce::Result::fail ("More than " + juce::String (maxDataObjectsPerType)
                               + " data objects of one kind: " + refused.joinIntoString (", "));
}

} // namespace quor
