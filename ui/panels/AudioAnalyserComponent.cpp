#include "ui/panels/AudioAnalyserComponent.h"

#include "core/controller/MainController.h"
#include "core/module_model/ProcessorIterator.h"
#include "modules/effects/UtilityEffects.h"
#include "modules/sound_generators/ModulatorSynthChain.h"

namespace quor
{

//==============================================================================
AudioAnalyserComponent::Panel::Panel (MainController* mc)
    : mainController (mc)
{
}

AudioAnalyserComponent::Panel::~Panel() = default;

void AudioAnalyserComponent::Panel::fillModuleList (juce::StringArray& moduleIds) const
{
    auto* root = mainController != nullptr ? mainController->getMainSynthChain() : nullptr;

    if (root == nullptr)
        return;

    Processor::Iterator<AnalyserEffect> iter (root);

    while (auto* a = iter.getNextProcessor())
        moduleIds.add (a->getId());
}

void AudioAnalyserComponent::Panel::fillIndexList (juce::StringArray& indexNames) const
{
    indexNames.addArray ({ "Goniometer", "Oscilloscope", "Spectral Analyser" });
}

juce::Component* AudioAnalyserComponent::Panel::createContentComponent (int index)
{
    auto* p = currentProcessor.get();
    std::unique_ptr<AudioAnalyserComponent> view;
    RingBufferComponentBase* display = nullptr;

    switch (index)
    {
        case 0:  { auto* v = new Goniometer (p);   view.reset (v); display = v; break; }
        case 1:  { auto* v = new Oscilloscope (p); view.reset (v); display = v; break; }
        case 2:  { auto* v = new FFTDisplay (p);   view.reset (v); display = v; break; }
        default: return nullptr;
    }

    if (auto* analyser = dynamic_cast<AnalyserEffect*> (p))
        display->setComplexDataUIBase (analyser->getDisplayBuffer (0));

    if (bgColour.isOpaque())
        view->setOpaque (true);

    return view.release();
}

void AudioAnalyserComponent::Panel::setContent (Processor* analyser, int index)
{
    content.reset();
    currentProcessor = analyser;
    currentIndex = index;
    content.reset (createContentComponent (index));

    if (content != nullptr)
    {
        addAndMakeVisible (*content);
        resized();
    }
}

void AudioAnalyserComponent::Panel::setTileColours (juce::Colour background, juce::Colour item, juce::Colour item2)
{
    bgColour = background;
    itemColour = item;
    itemColour2 = item2;
}

void AudioAnalyserComponent::Panel::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}

//==============================================================================
AudioAnalyserComponent::AudioAnalyserComponent (Processor* analyserToUse)
    : analyser (analyserToUse)
{
    setColour (RingBufferComponentBase::backgroundColourId, juce::Colours::transparentBlack);
    startTimer (repaintIntervalMs);
}

AudioAnalyserComponent::~AudioAnalyserComponent() = default;

juce::Colour AudioAnalyserComponent::getAnalyserColour (int colourId) const
{
    if (auto* panel = findParentComponentOfClass<Panel>())
    {
        switch (colourId)
        {
            case RingBufferComponentBase::backgroundColourId:   return panel->getBackgroundColour();
            case RingBufferComponentBase::fillColourId:         return panel->getItemColour1();
            case RingBufferComponentBase::lineColourId:         return panel->getItemColour2();
            default:                                            return juce::Colours::transparentBlack;
        }
    }

    switch (colourId)
    {
        case RingBufferComponentBase::backgroundColourId:   return findColour (colourId);
        case RingBufferComponentBase::fillColourId:
        case RingBufferComponentBase::lineColourId:         return juce::Colour (0xff555555);
        default:                                            return juce::Colours::transparentBlack;
    }
}

//==============================================================================
double FFTDisplay::getSampleRate() const
{
    auto* a = getAnalyser();
    return a != nullptr ? a->getSampleRate() : 0.0;
}

} // namespace quor
