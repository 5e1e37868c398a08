#include "core/controller/GlobalScriptCompileBroadcaster.h"

#include "core/controller/DeviceType.h"
#include "core/controller/ScriptComponentEditBroadcaster.h"

namespace quor
{

namespace
{
    using ListenerList = juce::Array<juce::WeakReference<GlobalScriptCompileListener>>;

    bool isDead (const juce::WeakReference<GlobalScriptCompileListener>& r)
    {
        return r.get() == nullptr;
    }
}

GlobalScriptCompileBroadcaster::GlobalScriptCompileBroadcaster()
    : editBroadcaster (std::make_unique<ScriptComponentEditBroadcaster>())
{
}

GlobalScriptCompileBroadcaster::~GlobalScriptCompileBroadcaster()
{
    editBroadcaster.reset();

    for (int i = externalScriptFiles.size(); --i >= 0;)
        externalScriptFiles.remove (i);
}

void GlobalScriptCompileBroadcaster::addScriptListener (GlobalScriptCompileListener* listener, bool addToFirstList)
{
    // Made before the lock: the weak-reference holder may have to be created.
    const juce::WeakReference<GlobalScriptCompileListener> ref (listener);

    const juce::ScopedLock sl (listenerLock);
    auto& list = addToFirstList ? firstListeners : secondListeners;

    for (const auto& r : list)
        if (listener != nullptr ? r.get() == listener : isDead (r))
            return;

    list.add (ref);
}

void GlobalScriptCompileBroadcaster::removeScriptListener (GlobalScriptCompileListener* listener)
{
    const juce::ScopedLock sl (listenerLock);

    for (auto* list : { &firstListeners, &secondListeners })
        for (int i = list->size(); --i >= 0;)
            if (listener != nullptr ? list->getReference (i).get() == listener : isDead (list->getReference (i)))
                list->remove (i);
}

void GlobalScriptCompileBroadcaster::sendScriptCompileMessage (JavascriptProcessor* processor)
{
    if (! compileMessagesEnabled.load())
        return;

    ListenerList snapshot;

    {
        const juce::ScopedLock sl (listenerLock);

        for (auto* list : { &firstListeners, &secondListeners })
        {
            list->removeIf (isDead);
            snapshot.addArray (*list);
        }
    }

    for (const auto& r : snapshot)
        if (auto* l = r.get())
            l->scriptWasCompiled (processor);
}

juce::String GlobalScriptCompileBroadcaster::getExternalScriptFromCollection (const juce::String& fileName) const
{
    auto name = fileName;

    if (name.contains ("{DEVICE}"))
        name = name.replace ("{DEVICE}", DeviceType::getDeviceName (DeviceType::getCurrentDeviceType()));

    for (const auto& c : externalScripts)
        if (c["FileName"].toString().replaceCharacter ('\\', '/') == name)
            return c["Content"].toString();

    return {};
}

} // namespace quor
