#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace quor
{

/** Names an entry of a resource pool by its reference string (with the pool prefixes, such as
    "{PROJECT_FOLDER}").
*/
class PoolReference
{
public:
    PoolReference() = default;
    explicit PoolReference (juce::String referenceString) : reference (std::move (referenceString)) {}

    const juce::String& getReferenceString() const noexcept    { return reference; }

private:
    juce::String reference;
};

/** The base of the resource pools that load images, audio files, sample maps and MIDI files once
    and share them. Message thread.
*/
class PoolBase
{
public:
    /** Told about changes of pool entries; held by weak reference. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The entry was loaded again from its source. */
        virtual void poolEntryReloaded (const PoolReference&) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    PoolBase() = default;
    virtual ~PoolBase() = default;

    void addListener (Listener* l)        { listeners.addIfNotAlreadyThere (l); }

    /** Removes the listener; nothing happens when it is not registered. */
    void removeListener (Listener* l)     { listeners.removeAllInstancesOf (l); }

    int getNumListeners() const noexcept  { return listeners.size(); }

private:
    juce::Array<juce::WeakReference<Listener>> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PoolBase)
    JUCE_DECLARE_NON_COPYABLE (PoolBase)
};

/** The pool of one kind of shared data, such as the audio files of a pool collection. */
template <class DataType>
class SharedPoolBase : public PoolBase
{
public:
    SharedPoolBase() = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SharedPoolBase)
};

using AudioSampleBufferPool = SharedPoolBase<juce::AudioBuffer<float>>;

} // namespace quor
