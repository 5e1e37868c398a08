#pragma once

#include "core/module_model/ExternalDataHolder.h"
#include "ui/complex_data/FilterDataObject.h"
#include "ui/complex_data/MultiChannelAudioBuffer.h"
#include "ui/complex_data/SimpleRingBuffer.h"
#include "ui/complex_data/SliderPackData.h"
#include "ui/complex_data/Table.h"

#include <juce_data_structures/juce_data_structures.h>

namespace quor
{

class MainController;

/** The data holder that a module is: it creates its data objects for its controller and records
    the links that it takes part in.

    The module derives from one of the three holder kinds below. Creation, linking and restoring
    run on the message or script thread while the module is built or changed; the holder takes no
    lock around its lists, so its owner serialises those calls.
*/
class ProcessorWithExternalData : public bral::ExternalDataHolder
{
public:
    /** One side of a link: both holders of a link carry an entry with the same id. */
    struct LinkedData
    {
        juce::int32 dataType = 0;
        juce::int32 index = 0;
        juce::int32 linkId = 0;
    };

    /** Counts and indices beyond this are refused, so that a stored or scripted number cannot
        grow a holder without bound.
    */
    static constexpr int maxDataObjectsPerType = 256;

    explicit ProcessorWithExternalData (MainController* mc);
    ~ProcessorWithExternalData() override;

    quor::FilterDataObject* getFilterData (int index) override;

    /** Records the link in both holders when the source is a module holder, then calls
        `dataLinked`. The holder kinds store the shared object first.
    */
    void linkTo (DataType type, bral::ExternalDataHolder& source, int sourceIndex, int ownIndex) override;

    bool isModuleHolder() const override                { return true; }

    /** Called at the end of every `linkTo`; modules that cache or set up their own object
        re-read it here.
    */
    virtual void dataLinked (DataType type, int ownIndex);

    /** A new object of the type with its own defaults; none for `DataType::None`. */
    static ComplexDataUIBase::Ptr createDataObject (DataType type);

    /** A new object bound to this holder's controller: its interface updater and undo manager,
        and for an audio file a pooled data provider of its own.
    */
    ComplexDataUIBase::Ptr createAndInitDataObject (DataType type);

    const juce::Array<LinkedData>& getLinkedData() const noexcept   { return linkedData; }

protected:
    /** The object of the type at the index of any holder, through its getters. */
    static ComplexDataUIBase* getDataObject (bral::ExternalDataHolder& holder, DataType type, int index);

    MainController* getDataController() const noexcept  { return mainController; }

private:
    juce::Array<LinkedData> linkedData;
    MainController* mainController;

    JUCE_DECLARE_NON_COPYABLE (ProcessorWithExternalData)
};

//==============================================================================
/** A holder of objects of one type, all created with the module. */
class ProcessorWithSingleStaticExternalData : public ProcessorWithExternalData
{
public:
    /** Creates `numObjects` (at least 1) objects of the type. */
    ProcessorWithSingleStaticExternalData (MainController* mc, DataType type, int numObjects);
    ~ProcessorWithSingleStaticExternalData() override;

    int getNumDataObjects (DataType type) const override;

    quor::Table* getTable (int index) override;
    quor::SliderPackData* getSliderPack (int index) override;
    quor::MultiChannelAudioBuffer* getAudioFile (int index) override;
    quor::FilterDataObject* getFilterData (int index) override;
    quor::SimpleRingBuffer* getDisplayBuffer (int index) override;

    /** Replaces the own object at `ownIndex`, or appends it when `ownIndex` is beyond the list.
        Objects of another type than the holder's are refused.
    */
    void linkTo (DataType type, bral::ExternalDataHolder& source, int sourceIndex, int ownIndex) override;

    DataType getDataType() const noexcept               { return dataType; }

private:
    template <class ObjectType>
    ObjectType* getObject (DataType type, int index) const;

    DataType dataType;
    juce::ReferenceCountedArray<ComplexDataUIBase> objects;

    JUCE_DECLARE_NON_COPYABLE (ProcessorWithSingleStaticExternalData)
};

//==============================================================================
/** A holder of fixed numbers of tables and slider packs and one display buffer, all created with
    the module. It has no audio files and no filters.
*/
class ProcessorWithStaticExternalData : public ProcessorWithExternalData
{
public:
    ProcessorWithStaticExternalData (MainController* mc, int numTables, int numSliderPacks);
    ~ProcessorWithStaticExternalData() override;

    int getNumDataObjects (DataType type) const override;

    quor::Table* getTable (int index) override;
    quor::SliderPackData* getSliderPack (int index) override;
    quor::MultiChannelAudioBuffer* getAudioFile (int index) override;
    quor::SimpleRingBuffer* getDisplayBuffer (int index) override;

    /** Replaces the own object at `ownIndex`; indices beyond the own list are refused. */
    void linkTo (DataType type, bral::ExternalDataHolder& source, int sourceIndex, int ownIndex) override;

private:
    juce::ReferenceCountedArray<SliderPackData> sliderPacks;
    juce::ReferenceCountedArray<Table> tables;
    juce::ReferenceCountedArray<MultiChannelAudioBuffer> audioFiles;
    juce::ReferenceCountedArray<SimpleRingBuffer> displayBuffers;

    JUCE_DECLARE_NON_COPYABLE (ProcessorWithStaticExternalData)
};

//==============================================================================
/** A holder whose objects are created when they are first asked for, as script modules need.

    Asking for an index beyond the list creates that one object and leaves the entries before it
    empty until they are asked for. Indices from `maxDataObjectsPerType` on are refused.
*/
class ProcessorWithDynamicExternalData : public ProcessorWithExternalData
{
public:
    explicit ProcessorWithDynamicExternalData (MainController* mc);
    ~ProcessorWithDynamicExternalData() override;

    int getNumDataObjects (DataType type) const override;

    quor::Table* getTable (int index) override;
    quor::SliderPackData* getSliderPack (int index) override;
    quor::MultiChannelAudioBuffer* getAudioFile (int index) override;
    quor::FilterDataObject* getFilterData (int index) override;
    quor::SimpleRingBuffer* getDisplayBuffer (int index) override;

    /** Replaces the own object at `ownIndex`; indices beyond the own list are refused. */
    void linkTo (DataType type, bral::ExternalDataHolder& source, int sourceIndex, int ownIndex) override;

    /** Writes "Num" + the plural type name for every type the holder has objects of. */
    void saveComplexDataTypeAmounts (juce::ValueTree& state) const;

    /** Creates the objects that the stored counts name (their contents are restored elsewhere).
        A count above `maxDataObjectsPerType` is refused for its type and named in the result.
    */
    juce::Result restoreComplexDataTypes (const juce::ValueTree& state);

private:
    template <class ObjectType>
    ObjectType* getOrCreate (juce::ReferenceCountedArray<ObjectType>& list, DataType type, int index);

    template <class ObjectType>
    static void store (juce::ReferenceCountedArray<ObjectType>& list, int index, ComplexDataUIBase* object);

    juce::ReferenceCountedArray<SliderPackData> sliderPacks;
    juce::ReferenceCountedArray<Table> tables;
    juce::ReferenceCountedArray<MultiChannelAudioBuffer> audioFiles;
    juce::ReferenceCountedArray<SimpleRingBuffer> displayBuffers;
    juce::ReferenceCountedArray<FilterDataObject> filters;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorWithDynamicExternalData)
    JUCE_DECLARE_NON_COPYABLE (ProcessorWithDynamicExternalData)
};

} // namespace quor
