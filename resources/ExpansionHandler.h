#pragma once

#include "resources/Expansion.h"

#include <juce_core/juce_core.h>

namespace quor
{

class MainController;

/** Finds, loads and switches the expansions of the product. Owned by the main controller; message
    thread, except for the read-only lookups, which may run on the thread that builds resource
    references.
*/
class ExpansionHandler
{
public:
    explicit ExpansionHandler (MainController* mainController) : mc (mainController) {}
    virtual ~ExpansionHandler() = default;

    MainController* getMainController() const noexcept   { return mc; }

    /** False once expansions were switched off for the product. */
    bool isEnabled() const noexcept                      { return expansionsEnabled; }

    /** The folder that holds the expansion folders: "Expansions" in the project handler's root
        folder, created when missing; cached while it exists.
    */
    juce::File getExpansionFolder();

    /** The number of loaded expansions; 0 when expansions are off. */
    int getNumExpansions() const noexcept                { return expansionsEnabled ? expansionList.size() : 0; }

    /** The loaded expansion at the index, null when out of range. */
    Expansion* getExpansion (int index) const noexcept   { return expansionList[index]; }

    /** The loaded expansion that a reference text names with "{EXP::name}", or null (also when
        expansions are off or the name is empty).
    */
    Expansion* getExpansionForReference (const juce::String& referenceText) const;

private:
    MainController* mc;
    juce::File expansionFolder;
    bool expansionsEnabled = true;
    juce::OwnedArray<Expansion> expansionList;

    JUCE_DECLARE_NON_COPYABLE (ExpansionHandler)
};

} // namespace quor
