#pragma once

#include "core/controller/ExternalScriptFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

namespace quor
{

class JavascriptProcessor;
class ScriptComponentEditBroadcaster;

/** Hears when a script processor has been compiled (the interface panels rebuild their content
    then). Held weakly by the compile broadcaster, so it never has to unregister; destroy it on
    the message thread.
*/
class GlobalScriptCompileListener
{
public:
    virtual ~GlobalScriptCompileListener()      { masterReference.clear(); }

    /** Called on the thread that finished the compilation. */
    virtual void scriptWasCompiled (JavascriptProcessor* processor) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalScriptCompileListener)
};

//==============================================================================
/** The script-side registries of a plug-in instance, the first base of the main controller: the
    compile listeners, the embedded external scripts, the external script files in use, the
    current script look-and-feel object, the script-component edit broadcaster and the
    instance's global routing manager.

    The listener lists are changed on the message thread and read by the thread that finishes a
    compilation; a lock keeps them apart and the listeners are called from a copy, without the
    lock, so a listener may add or remove listeners. Everything else is message thread only,
    except where an operation says otherwise.
*/
class GlobalScriptCompileBroadcaster
{
public:
    GlobalScriptCompileBroadcaster();
    virtual ~GlobalScriptCompileBroadcaster();

    /** Swaps the script look-and-feel object; null removes it. */
    virtual void setCurrentScriptLookAndFeel (juce::ReferenceCountedObject* newLaf)
    {
        currentScriptLookAndFeel = newLaf;
    }

    juce::ReferenceCountedObject* getCurrentScriptLookAndFeel() const noexcept
    {
        return currentScriptLookAndFeel.get();
    }

    /** The instance's global routing manager, null until something asks for it; kept as a
        plain counted object so that this base need not know the routing area. Not on the
        audio thread.
    */
    juce::ReferenceCountedObject* getGlobalRoutingManager() const noexcept    { return globalRoutingManager.get(); }
    void setGlobalRoutingManager (juce::ReferenceCountedObject* newManager)   { globalRoutingManager = newManager; }

    /** Whether the root chain may compile every script of the tree at once; on from
        construction.
    */
    bool isGlobalRecompileEnabled() const noexcept          { return globalRecompileEnabled.load(); }
    void setEnableGlobalRecompile (bool shouldBeEnabled) noexcept { globalRecompileEnabled.store (shouldBeEnabled); }

    //==============================================================================
    /** Registers the listener in the first list (the main interface panel) or the second,
        unless it is there already. Any thread but the audio thread.
    */
    void addScriptListener (GlobalScriptCompileListener* listener, bool addToFirstList = false);

    /** Removes the listener from both lists; null removes every entry whose listener is gone. */
    void removeScriptListener (GlobalScriptCompileListener* listener);

    /** Tells every live listener, first list first, that the processor has been compiled, and
        drops the entries of dead ones. Nothing while compile messages are off. Called on the
        thread that finishes the compilation.
    */
    void sendScriptCompileMessage (JavascriptProcessor* processor);

    void setShouldSendCompileMessages (bool shouldSend) noexcept   { compileMessagesEnabled.store (shouldSend); }
    bool shouldSendCompileMessages() const noexcept                { return compileMessagesEnabled.load(); }

    //==============================================================================
    /** Hands over the product's embedded external scripts: an "ExternalScripts" tree whose
        children have "FileName" and "Content". Set once while the plug-in is built.
    */
    void setExternalScriptData (const juce::ValueTree& collection)    { externalScripts = collection; }

    /** The embedded content of the script file, or the empty text. "{DEVICE}" in the name
        stands for the current device type's name; "\" in stored names matches "/". Any thread
        once the collection is set.
    */
    juce::String getExternalScriptFromCollection (const juce::String& fileName) const;

    /** The external script files in use. */
    juce::ReferenceCountedArray<ExternalScriptFile>& getExternalScriptFiles() noexcept  { return externalScriptFiles; }

    ScriptComponentEditBroadcaster* getScriptComponentEditBroadcaster() const noexcept { return editBroadcaster.get(); }

private:
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> currentScriptLookAndFeel;
    std::unique_ptr<ScriptComponentEditBroadcaster> editBroadcaster;
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> globalRoutingManager;
    std::atomic<bool> globalRecompileEnabled { true };
    std::atomic<bool> compileMessagesEnabled { true };
    juce::ValueTree externalScripts { "ExternalScripts" };
    juce::ReferenceCountedArray<ExternalScriptFile> externalScriptFiles;

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<GlobalScriptCompileListener>> firstListeners, secondListeners;

    JUCE_DECLARE_NON_COPYABLE (GlobalScriptCompileBroadcaster)
};

} // namespace quor
