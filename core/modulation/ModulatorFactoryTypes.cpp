#include "core/modulation/ModulatorFactoryTypes.h"

#include "core/module_model/Processor.h"
#include "modules/modulators/EnvelopeModulators.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "modules/modulators/TimeVariantModulators.h"
#include "modules/modulators/VoiceStartModulators.h"

namespace quor
{

namespace
{
    MainController* controllerOf (const FactoryType& f)
    {
        auto* owner = f.getOwner();
        return owner != nullptr ? owner->getMainController() : nullptr;
    }
}

//==============================================================================
VoiceStartModulatorFactoryType::VoiceStartModulatorFactoryType (int voiceCount, Modulation::Mode m, Processor* ownerModule)
    : FactoryType (ownerModule), mode (m), numVoices (voiceCount)
{
    typeNames.add ({ "Constant", "Constant" });
    typeNames.add ({ "Velocity", "Velocity Modulator" });
    typeNames.add ({ "KeyNumber", "Notenumber Modulator" });
    typeNames.add ({ "Random", "Random Modulator" });
    typeNames.add ({ "GlobalVoiceStartModulator", "Global Voice Start Modulator" });
    typeNames.add ({ "GlobalStaticTimeVariantModulator", "Global Static Time Variant Modulator" });
    typeNames.add ({ "ArrayModulator", "Array Modulator" });
    typeNames.add ({ "ScriptVoiceStartModulator", "Script Voice Start Modulator" });
    typeNames.add ({ "EventDataModulator", "Event Data Modulator" });
}

Processor* VoiceStartModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* mc = controllerOf (*this);

    if (mc == nullptr)
        return nullptr;

    switch (typeIndex)
    {
        case 0:  return new ConstantModulator (mc, id, numVoices, mode);
        case 1:  return new VelocityModulator (mc, id, numVoices, mode);
        case 2:  return new KeyModulator (mc, id, numVoices, mode);
        case 3:  return new RandomModulator (mc, id, numVoices, mode);
        case 4:  return new GlobalVoiceStartModulator (mc, id, numVoices, mode);
        case 5:  return new GlobalStaticTimeVariantModulator (mc, id, numVoices, mode);
        case 6:  return new ArrayModulator (mc, id, numVoices, mode);
        case 7:  return new JavascriptVoiceStartModulator (mc, id, numVoices, mode);
        case 8:  return new EventDataModulator (mc, id, numVoices, mode);
        default: return nullptr;
    }
}

//==============================================================================
TimeVariantModulatorFactoryType::TimeVariantModulatorFactoryType (Modulation::Mode m, Processor* ownerModule)
    : FactoryType (ownerModule), mode (m)
{
    typeNames.add ({ "LFO", "LFO Modulator" });
    typeNames.add ({ "MidiController", "Midi Controller" });
    typeNames.add ({ "PitchWheel", "Pitch Wheel Modulator" });
    typeNames.add ({ "MacroModulator", "Macro Control Modulator" });
    typeNames.add ({ "GlobalTimeVariantModulator", "Global Time Variant Modulator" });
    typeNames.add ({ "ScriptTimeVariantModulator", "Script Time Variant Modulator" });
    typeNames.add ({ "Hardcoded Timevariant Modulator", "HardcodedTimeVariantModulator" });
}

Processor* TimeVariantModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* mc = controllerOf (*this);

    if (mc == nullptr)
        return nullptr;

    switch (typeIndex)
    {
        case 0:  return new LfoModulator (mc, id, mode);
        case 1:  return new ControlModulator (mc, id, mode);
        case 2:  return new PitchwheelModulator (mc, id, mode);
        case 3:  return new MacroModulator (mc, id, mode);
        case 4:  return new GlobalTimeVariantModulator (mc, id, mode);
        case 5:  return new JavascriptTimeVariantModulator (mc, id, mode);
        case 6:  return new HardcodedTimeVariantModulator (mc, id, mode);
        default: return nullptr;
    }
}

//==============================================================================
EnvelopeModulatorFactoryType::EnvelopeModulatorFactoryType (int voiceCount, Modulation::Mode m, Processor* ownerModule)
    : FactoryType (ownerModule), mode (m), numVoices (voiceCount)
{
    typeNames.add ({ "SimpleEnvelope", "Simple Envelope" });
    typeNames.add ({ "AHDSR", "AHDSR Envelope" });
    typeNames.add ({ "TableEnvelope", "Table Envelope" });
    typeNames.add ({ "ScriptEnvelopeModulator", "Script Envelope Modulator" });
    typeNames.add ({ "MPEModulator", "MPE Modulator" });
    typeNames.add ({ "DravixVoiceKiller", "Dravix Voice Killer" });
    typeNames.add ({ "GlobalEnvelopeModulator", "Global Envelope Modulator" });
    typeNames.add ({ "EventDataEnvelope", "EventData Envelope" });
}

Processor* EnvelopeModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* mc = controllerOf (*this);

    if (mc == nullptr)
        return nullptr;

    constexpr float tableEnvelopeTimeMs = 20.0f;

    switch (typeIndex)
    {
        case 0:  return new SimpleEnvelope (mc, id, numVoices, mode);
        case 1:  return new AhdsrEnvelope (mc, id, numVoices, mode);
        case 2:  return new TableEnvelope (mc, id, numVoices, mode, tableEnvelopeTimeMs, tableEnvelopeTimeMs);
        case 3:  return new JavascriptEnvelopeModulator (mc, id, numVoices, mode);
        case 4:  return new MPEModulator (mc, id, numVoices, mode);
        case 5:  return new DravixVoiceKiller (mc, id, numVoices);
        case 6:  return new GlobalEnvelopeModulator (mc, id, numVoices, mode);
        case 7:  return new EventDataEnvelope (mc, id, numVoices, mode);
        default: return nullptr;
    }
}

//==============================================================================
ModulatorChainFactoryType::ModulatorChainFactoryType (int voiceCount, Modulation::Mode m, Processor* ownerModule)
    : FactoryType (ownerModule),
      voiceStartFactory (std::make_unique<VoiceStartModulatorFactoryType> (voiceCount, m, ownerModule)),
      timeVariantFactory (std::make_unique<TimeVariantModulatorFactoryType> (m, ownerModule)),
      envelopeFactory (std::make_unique<EnvelopeModulatorFactoryType> (voiceCount, m, ownerModule))
{
    typeNames.addArray (voiceStartFactory->getAllowedTypes());
    typeNames.addArray (timeVariantFactory->getAllowedTypes());
    typeNames.addArray (envelopeFactory->getAllowedTypes());
}

ModulatorChainFactoryType::~ModulatorChainFactoryType()
{
    envelopeFactory.reset();
    timeVariantFactory.reset();
    voiceStartFactory.reset();
}

Processor* ModulatorChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    const auto type = juce::isPositiveAndBelow (typeIndex, typeNames.size()) ? typeNames.getReference (typeIndex).type
                                                                             : juce::Identifier();

    for (FactoryType* f : { static_cast<FactoryType*> (voiceStartFactory.get()),
                            static_cast<FactoryType*> (timeVariantFactory.get()),
                            static_cast<FactoryType*> (envelopeFactory.get()) })
    {
        const auto index = f->getProcessorTypeIndex (type);

        if (index != -1)
            return f->createProcessor (index, id);
    }

    return nullptr;
}

void ModulatorChainFactoryType::setConstrainer (Constrainer* newConstrainer, bool takeOwnership)
{
    FactoryType::setConstrainer (newConstrainer, takeOwnership);
    voiceStartFactory->setConstrainer (newConstrainer, false);
    envelopeFactory->setConstrainer (newConstrainer, false);
    timeVariantFactory->setConstrainer (newConstrainer, false);
}

int ModulatorChainFactoryType::fillPopupMenu (juce::PopupMenu& m, int startIndex)
{
    juce::PopupMenu voiceStartMenu, timeVariantMenu, envelopeMenu;

    auto next = voiceStartFactory->fillPopupMenu (voiceStartMenu, startIndex);
    m.addSubMenu ("VoiceStart", voiceStartMenu, true);

    next = timeVariantFactory->fillPopupMenu (timeVariantMenu, next);
    m.addSubMenu ("TimeVariant", timeVariantMenu, true);

    next = envelopeFactory->fillPopupMenu (envelopeMenu, next);
    m.addSubMenu ("Envelopes", envelopeMenu, true);

    return next;
}

//==============================================================================
NoMidiInputConstrainer::NoMidiInputConstrainer()
{
    excludedTypes.add ({ "HarmonicFilter", "Harmonic Filter" });
    excludedTypes.add ({ "StereoFX", "Stereo FX" });
    excludedTypes.add ({ "PolyshapeFX", "Polyshape FX" });
    excludedTypes.addArray (EnvelopeModulatorFactoryType (1, Modulation::GainMode, nullptr).getTypeNames());
    excludedTypes.addArray (VoiceStartModulatorFactoryType (1, Modulation::GainMode, nullptr).getTypeNames());
}

bool NoMidiInputConstrainer::allowType (const juce::Identifier& typeId)
{
    for (const auto& e : excludedTypes)
        if (e.type == typeId)
            return false;

    return true;
}

bool NoGlobalEnvelopeConstrainer::allowType (const juce::Identifier& typeId)
{
    return ! typeId.toString().startsWith ("GlobalEnvelope");
}

} // namespace quor
