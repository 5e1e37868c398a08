#pragma once

#include "core/controller/MainController.h"
#include "resources/UserPresetStateManager.h"

namespace quor
{

/** Loads and saves the user presets of a plug-in instance and keeps the state managers whose
    state they carry. Owned by the main controller; message thread.
*/
class MainController::UserPresetHandler
{
public:
    explicit UserPresetHandler (MainController* mainController) : mc (mainController) {}

    /** Adds the state manager unless it is registered already; held by weak reference. */
    void addStateManager (UserPresetStateManager* m)
    {
        for (auto& r : stateManagers)
            if (r.get() == m)
                return;

        stateManagers.add (m);
    }

    int getNumStateManagers() const noexcept    { return stateManagers.size(); }
    UserPresetStateManager* getStateManager (int i) const noexcept   { return stateManagers[i].get(); }

private:
    MainController* mc;
    juce::Array<juce::WeakReference<UserPresetStateManager>> stateManagers;

    JUCE_DECLARE_NON_COPYABLE (UserPresetHandler)
};

} // namespace quor
