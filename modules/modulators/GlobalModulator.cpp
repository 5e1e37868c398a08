#include "modules/modulators/GlobalModulator.h"

#include "core/controller/MainController.h"
#include "core/modulation/Modulator.h"
#include "core/module_model/ProcessorHelpers.h"
#include "core/module_model/ProcessorIterator.h"
#include "modules/sound_generators/GlobalModulatorContainer.h"
#include "modules/sound_generators/ModulatorSynthChain.h"

namespace quor
{

GlobalModulator::GlobalModulator (MainController* mc)
    : controller (mc)
{
}

GlobalModulator::~GlobalModulator() = default;

bool GlobalModulator::connectToGlobalModulator (const juce::String& connectionText)
{
    // Nothing to connect to: an existing connection stays.
    if (connectionText.isEmpty())
        return true;

    const auto tokens = juce::StringArray::fromTokens (connectionText, ":", "");
    const auto containerId = tokens[0];
    const auto modulatorId = tokens[1];

    auto* root = controller != nullptr ? controller->getMainSynthChain() : nullptr;

    if (root == nullptr)
        return false;

    Processor* matchedContainer = nullptr;
    Modulator* matchedSource = nullptr;

    Processor::Iterator<GlobalModulatorContainer> it (root);

    while (auto* c = it.getNextProcessor())
    {
        if (c->getId() != containerId)
            continue;

        matchedContainer = c;
        matchedSource = dynamic_cast<Modulator*> (ProcessorHelpers::getFirstProcessorWithName (c, modulatorId));
    }

    // A text naming nothing must not report the connection it happened to hold before.
    if (matchedContainer == nullptr || matchedSource == nullptr)
        return false;

    container = matchedContainer;
    source = matchedSource;
    return true;
}

void GlobalModulator::disconnect()
{
    container = nullptr;
    source = nullptr;
}

bool GlobalModulator::isConnected() const
{
    return container.get() != nullptr && source.get() != nullptr;
}

Processor* GlobalModulator::getConnectedContainer() const
{
    return container.get();
}

Modulator* GlobalModulator::getOriginalModulator() const
{
    return dynamic_cast<Modulator*> (source.get());
}

void GlobalModulator::loadFromValueTree (const juce::ValueTree& v)
{
    const auto connection = v.getProperty ("Connection").toString();

    if (connectToGlobalModulator (connection))
        pendingConnection = {};
    else
        pendingConnection = connection;
}

} // namespace quor
