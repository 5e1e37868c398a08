#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quor
{

/** Something whose state travels in user presets (MIDI automation, MPE data, module states).
    Registered with the user-preset handler, which holds it weakly.
*/
class UserPresetStateManager
{
public:
    virtual ~UserPresetStateManager();

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (UserPresetStateManager)
};

} // namespace quor
