#pragma once

#include "core/module_model/FactoryType.h"
#include "modules/effects/HotswappableProcessor.h"
#include "modules/effects/PartialEffects.h"

#include <memory>

namespace quor
{

/** The effect slot: a master effect that holds one other master effect, chosen by type id from
    the list of types it accepts, and an empty effect while it holds nothing else. Handing the
    signal to the held effect belongs to the effect modules; until then the slot passes its
    signal through.

    Owned by an effect chain; owns the held effect. Built and loaded on the message or script
    thread; the held effect is exchanged under the controller's iterator and audio locks while the
    slot is on air, and a replaced one is deleted later by the controller's asynchronous module
    handler.
*/
class SlotFX : public PartialMasterEffect,
               public HotswappableProcessor
{
public:
    /** Excludes the voice and monophonic effects, the routing matrix and the slot itself. */
    class Constrainer : public FactoryType::Constrainer
    {
    public:
        bool allowType (const juce::Identifier& typeId) override;
        juce::String getDescription() const override           { return "No poly FX"; }
    };

    /** The voice count of the factories through which the slot lists and creates its effects. */
    static constexpr int factoryVoiceCount = 128;

    /** Collects the accepted type ids through a constrained effect factory and starts empty. */
    SlotFX (MainController* mc, const juce::String& id);
    ~SlotFX() override;

    juce::Identifier getType() const override                   { return "SlotFX"; }
    juce::String getName() const override                       { return "Effect Slot"; }
    juce::String getDescription() const override                { return "Effect Slot"; }

    /** Creates the type through a constrained effect factory, with the id slot id + "_" + type
        id, and holds it in place of the current effect. A type that is not in the list, or that
        is no master effect, empties the slot instead and gives false; the type already held
        gives true and changes nothing.
    */
    bool setEffect (const juce::String& typeId, bool synchronously = false) override;

    /** Holds a new empty effect "Empty", unless the slot already holds an empty effect. */
    void clearEffect() override;

    juce::StringArray getModuleList() const override            { return effectList; }
    Processor* getCurrentEffect() override                      { return wrappedEffect.get(); }

private:
    void exchangeEffect (std::unique_ptr<MasterEffectProcessor> newEffect, int newIndex);

    juce::StringArray effectList;
    std::unique_ptr<MasterEffectProcessor> wrappedEffect;
    int currentIndex = -1;
};

} // namespace quor
