#include "modules/effects/SlotFX.h"

#include "core/controller/GlobalAsyncModuleHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/MainController.h"
#include "core/effects/EffectProcessorChainFactoryType.h"
#include "modules/effects/UtilityEffects.h"

namespace quor
{

bool SlotFX::Constrainer::allowType (const juce::Identifier& typeId)
{
    // Voice and monophonic effects cannot run on the summed signal a slot sees; a routing
    // matrix or a nested slot would route around the slot's own matrix.
    static const juce::Identifier excluded[] = { "PolyphonicFilter", "PolyshapeFX", "HarmonicFilter", "HarmonicFilterMono",
                                                 "StereoFX", "PolyScriptFX", "HardcodedPolyphonicFX",
                                                 "RouteFX", "SlotFX" };

    for (const auto& e : excluded)
        if (e == typeId)
            return false;

    return true;
}

//==============================================================================
SlotFX::SlotFX (MainController* mc, const juce::String& id)
    : PartialMasterEffect (mc, id)
{
    finaliseModChains();

    {
        EffectProcessorChainFactoryType factory (factoryVoiceCount, this);
        factory.setConstrainer (new Constrainer(), true);

        for (const auto& entry : factory.getAllowedTypes())
            effectList.add (entry.type.toString());
    }

    clearEffect();
}

SlotFX::~SlotFX() = default;

bool SlotFX::setEffect (const juce::String& typeId, bool)
{
    const auto index = effectList.indexOf (typeId);

    if (index == -1)
    {
        clearEffect();
        return false;
    }

    if (index == currentIndex)
        return true;

    EffectProcessorChainFactoryType factory (factoryVoiceCount, this);
    factory.setConstrainer (new Constrainer(), true);

    std::unique_ptr<Processor> created (factory.createProcessor (factory.getProcessorTypeIndex (typeId), getId() + "_" + typeId));

    // Voice effects are on the list but cannot run on the summed signal that the slot sees.
    std::unique_ptr<MasterEffectProcessor> effect (dynamic_cast<MasterEffectProcessor*> (created.get()));

    if (effect == nullptr)
    {
        clearEffect();
        return false;
    }

    created.release();
    exchangeEffect (std::move (effect), index);
    return true;
}

void SlotFX::clearEffect()
{
    if (dynamic_cast<EmptyFX*> (wrappedEffect.get()) != nullptr)
        return;

    exchangeEffect (std::make_unique<EmptyFX> (getMainController(), "Empty"), -1);
}

void SlotFX::exchangeEffect (std::unique_ptr<MasterEffectProcessor> newEffect, int newIndex)
{
    if (getSampleRate() > 0.0)
        newEffect->prepareToPlay (getSampleRate(), getBlockSize());

    newEffect->setParentProcessor (this);

    {
        auto* mc = getMainController();
        const auto slotOnAir = isOnAir();
        LockHelpers::SafeLock iteratorLock (mc, LockHelpers::Type::IteratorLock, slotOnAir);
        LockHelpers::SafeLock audioLock (mc, LockHelpers::Type::AudioLock, slotOnAir);

        newEffect->setIsOnAir (slotOnAir);
        std::swap (wrappedEffect, newEffect);
        currentIndex = newIndex;
    }

    if (newEffect != nullptr)
        getMainController()->getGlobalAsyncModuleHandler().removeAsync (newEffect.release(), {});
}

} // namespace quor
