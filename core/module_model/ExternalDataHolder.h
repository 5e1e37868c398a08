#pragma once

#include "dsp_graph/routing/ExternalData.h"

#include <juce_core/juce_core.h>

namespace quor
{
class Table;
class SliderPackData;
class MultiChannelAudioBuffer;
class FilterDataObject;
class SimpleRingBuffer;
} // namespace quor

namespace bral
{

/** Anything that owns editable data objects and hands them out by type and index, so that
    editors, scripts and the DSP graph find a module's tables, slider packs, audio files, filter
    data and display buffers without knowing its class.

    A holder may take over an object of another holder (`linkTo`) so that both edit the same one.
    Getters, counts and links are used on the message or script thread; a getter may create the
    object it is asked for.
*/
class ExternalDataHolder
{
public:
    using DataType = ExternalData::DataType;

    ExternalDataHolder() = default;
    virtual ~ExternalDataHolder();

    virtual int getNumDataObjects (DataType type) const = 0;

    /** The object at the index, or none. */
    virtual quor::Table* getTable (int index) = 0;
    virtual quor::SliderPackData* getSliderPack (int index) = 0;
    virtual quor::MultiChannelAudioBuffer* getAudioFile (int index) = 0;
    virtual quor::FilterDataObject* getFilterData (int index) = 0;
    virtual quor::SimpleRingBuffer* getDisplayBuffer (int index) = 0;

    /** Makes the object of `source` at `sourceIndex` this holder's object at `ownIndex`. Does
        nothing here.
    */
    virtual void linkTo (DataType type, ExternalDataHolder& source, int sourceIndex, int ownIndex);

    /** True for the holders that modules are. */
    virtual bool isModuleHolder() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ExternalDataHolder)
    JUCE_DECLARE_NON_COPYABLE (ExternalDataHolder)
};

} // namespace bral
