#pragma once

#include "resources/PoolBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{

/** The pool of one kind of shared data, such as the audio files of a pool collection.

    For now it holds no entries: every list is empty and every look-up gives an empty result.
    Same threads as `PoolBase`.
*/
template <class DataType>
class SharedPoolBase : public PoolBase
{
public:
    SharedPoolBase (MainController* mc, FileHandlerBase* parent)
        : PoolBase (mc, parent)
    {
    }

    ~SharedPoolBase() override
    {
        masterReference.clear();
    }

    int getNumLoadedFiles() const override                                          { return 0; }
    PoolHelpers::Reference getReference (int) const override                        { return {}; }
    void clearData() override                                                       { sendPoolChangeMessage (Removed); }
    juce::var getAdditionalData (const PoolHelpers::Reference&) const override      { return {}; }
    juce::StringArray getTextDataForId (int) const override                         { return {}; }
    juce::Result writeItemToOutput (juce::OutputStream&, const PoolHelpers::Reference&) override { return juce::Result::ok(); }
    juce::Identifier getFileTypeName() const override                               { return "Pool"; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SharedPoolBase)
    JUCE_DECLARE_NON_COPYABLE (SharedPoolBase)
};

using AudioSampleBufferPool = SharedPoolBase<juce::AudioBuffer<float>>;

} // namespace quor
