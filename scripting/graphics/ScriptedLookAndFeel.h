#pragma once

#include "core/controller/ControlledObject.h"
#include "ui/look_and_feel/GlobalQuorLookAndFeel.h"

namespace quor
{
namespace ScriptingObjects
{

/** The script object through which a script overrides widget drawing. */
struct ScriptedLookAndFeel
{
    /** The look-and-feel whose drawing calls the functions of the controller's current script
        look-and-feel object; where the script has no function it draws like the framework's
        global look-and-feel. Becomes the controller's main look-and-feel; message thread only.
    */
    class Laf : public GlobalQuorLookAndFeel,
                public ControlledObject
    {
    public:
        explicit Laf (MainController* mc) : ControlledObject (mc) {}

        JUCE_DECLARE_NON_COPYABLE (Laf)
    };
};

} // namespace ScriptingObjects
} // namespace quor
