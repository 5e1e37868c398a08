#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

class Processor;

/** A module whose processing object is exchanged by type id at run time (the effect slot).

    Implemented by the module; scripts and editors reach it through the module. Its operations
    change the module tree and run on the message or script thread, never on the audio thread.
*/
class HotswappableProcessor
{
public:
    virtual ~HotswappableProcessor() = default;

    /** Loads the type; false, with the module emptied, for a type it does not accept. */
    virtual bool setEffect (const juce::String& typeId, bool synchronously) = 0;

    /** Returns the module to its empty processing object. */
    virtual void clearEffect() = 0;

    /** The type ids that `setEffect` accepts, in their order. */
    virtual juce::StringArray getModuleList() const = 0;

    /** The processing object in use. */
    virtual Processor* getCurrentEffect() = 0;
};

} // namespace quor
