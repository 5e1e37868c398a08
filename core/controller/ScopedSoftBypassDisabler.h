#pragma once

#include "core/controller/ControlledObject.h"

namespace quor
{

/** Switches the controller's soft-bypass ramps off for as long as it lives and then restores the
    previous setting, so that bypass states set meanwhile (while the plug-in builds or restores
    its module tree) take effect in the next block without a fade. Scopes may nest.

    Build and destroy it on one thread outside the audio thread.
*/
class ScopedSoftBypassDisabler : public ControlledObject
{
public:
    explicit ScopedSoftBypassDisabler (MainController* mc);
    ~ScopedSoftBypassDisabler() override;

private:
    bool previousState;

    JUCE_DECLARE_NON_COPYABLE (ScopedSoftBypassDisabler)
};

} // namespace quor
