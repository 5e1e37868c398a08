#include "core/effects/MasterEffectProcessor.h"

#include "core/controller/MainController.h"

namespace quor
{

MasterEffectProcessor::MasterEffectProcessor (MainController* mc, const juce::String& id)
    : EffectProcessor (mc, id, 1)
{
    getMatrix().init();
    getMatrix().setConnectionLimit (2);
}

MasterEffectProcessor::~MasterEffectProcessor()
{
    masterReference.clear();
}

juce::Path MasterEffectProcessor::getSymbol() const
{
    // Two waveforms merging into one: the summed signal.
    juce::Path p;
    p.startNewSubPath (0.0f, 0.2f);
    p.quadraticTo (0.3f, 0.2f, 0.5f, 0.5f);
    p.startNewSubPath (0.0f, 0.8f);
    p.quadraticTo (0.3f, 0.8f, 0.5f, 0.5f);
    p.lineTo (1.0f, 0.5f);
    return p;
}

juce::ValueTree MasterEffectProcessor::exportAsValueTree() const
{
    auto v = EffectProcessor::exportAsValueTree();
    v.addChild (getMatrix().exportAsValueTree(), -1, nullptr);
    return v;
}

void MasterEffectProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    EffectProcessor::restoreFromValueTree (v);

    const auto matrixTree = v.getChildWithName ("RoutingMatrix");

    if (matrixTree.isValid())
        getMatrix().restoreFromValueTree (matrixTree);
}

void MasterEffectProcessor::setBypassed (bool shouldBeBypassed, dispatch::DispatchType t)
{
    EffectProcessor::setBypassed (shouldBeBypassed, t);

    const auto* mc = getMainController();
    setSoftBypass (shouldBeBypassed, mc == nullptr || mc->areSoftBypassRampsAllowed());
}

void MasterEffectProcessor::prepareToPlay (double newSampleRate, int newBlockSize)
{
    EffectProcessor::prepareToPlay (newSampleRate, newBlockSize);

    if (newSampleRate > 0.0 && newBlockSize > 0)
    {
        const auto numBlocks = (int) std::floor (newSampleRate / (double) newBlockSize * 0.1);
        rampLengthInBlocks.store (juce::jlimit (0, 0xffff, numBlocks));

        auto w = softBypass.load();

        while (! softBypass.compare_exchange_weak (w, SoftBypassWord { (float) w.target, 0, w.target, w.state }))
        {
        }
    }

    numSilentCallbacks.store (0);
    currentlySuspended.store (false);
}

void MasterEffectProcessor::renderNextBlock (juce::AudioSampleBuffer&, int startSample, int numSamples)
{
    ModulatorChain::BufferedChain::calculateMonophonicBlock (modChains.begin(), modChains.end(), startSample, numSamples);
}

//==============================================================================
bool MasterEffectProcessor::isFadingOut() const
{
    const auto w = softBypass.load();
    return w.state == (uint8_t) SoftBypassState::Ramping && w.target < 1;
}

void MasterEffectProcessor::updateSoftBypass()
{
    const auto nowBypassed = isBypassed();
    setSoftBypass (nowBypassed, ! nowBypassed);
}

void MasterEffectProcessor::setSoftBypass (bool shouldBeSoftBypassed, bool useRamp)
{
    numSilentCallbacks.store (0);
    currentlySuspended.store (false);

    const auto target = (uint8_t) (shouldBeSoftBypassed ? 0 : 1);
    const auto settled = (uint8_t) (shouldBeSoftBypassed ? SoftBypassState::SoftBypassed : SoftBypassState::Playing);
    const auto rampLength = (uint16_t) rampLengthInBlocks.load();

    auto w = softBypass.load();
    SoftBypassWord next;

    do
    {
        if (! useRamp)
        {
            next = { (float) target, 0, target, settled };
            continue;
        }

        next = w;

        if (target != w.target)
        {
            next.target = target;
            next.blocksLeft = rampLength;

            if (rampLength == 0)
                next.gain = (float) target;
        }

        if (w.state != settled)
            next.state = (uint8_t) SoftBypassState::Ramping;

        if (next.gain == (float) target)
        {
            next.state = settled;
            next.blocksLeft = 0;
        }
    }
    while (! softBypass.compare_exchange_weak (w, next));
}

void MasterEffectProcessor::startMonophonicVoice()     { startModChainVoice (0); }
void MasterEffectProcessor::stopMonophonicVoice()      { stopModChainVoice (0); }
void MasterEffectProcessor::resetMonophonicVoice()     { resetModChainVoice (0); }

//==============================================================================
void MasterEffectProcessor::renderWholeBuffer (juce::AudioSampleBuffer& buffer)
{
    if (softBypass.load().state == (uint8_t) SoftBypassState::SoftBypassed)
        return;

    const auto l = leftSourceChannel.load();
    const auto r = rightSourceChannel.load();
    const auto n = getMatrix().getNumDestinationChannels();
    const auto leftConnected = l != -1;
    const auto rightConnected = r != -1;
    const auto pairMode = getMatrix().getConnectionLimit() == 2;

    if (l >= n || r >= n)
        return;

    if (! ((leftConnected && rightConnected) || (leftConnected != rightConnected && ! pairMode)))
        return;

    // A matrix may offer more channels than the buffer in hand carries.
    if (l >= buffer.getNumChannels() || r >= buffer.getNumChannels())
        return;

    buffer.setNotClear();

    float* channels[2] {};
    int numViewChannels = 0;

    if (leftConnected)
        channels[numViewChannels++] = buffer.getWritePointer (l);

    if (rightConnected)
        channels[numViewChannels++] = buffer.getWritePointer (r);

    const auto numSamples = buffer.getNumSamples();
    juce::AudioSampleBuffer view (channels, numViewChannels, numSamples);

    bool processed = false;

    if (softBypass.load().state == (uint8_t) SoftBypassState::Ramping)
    {
        renderRamp (view, numSamples);
        processed = true;
    }
    else
    {
        processed = renderPlaying (view, numSamples);
    }

    if (processed && getMatrix().isPeakDisplayEnabled())
        updateMatrixPeaks (buffer);
}

void MasterEffectProcessor::renderRamp (juce::AudioSampleBuffer& view, int numSamples)
{
    numSilentCallbacks.store (0);
    currentlySuspended.store (false);

    auto w = softBypass.load();
    SoftBypassWord next;
    bool finished = false;

    do
    {
        next = w;

        if (w.blocksLeft > 0)
        {
            next.gain = w.gain + ((float) w.target - w.gain) / (float) w.blocksLeft;
            next.blocksLeft = (uint16_t) (w.blocksLeft - 1);
        }
        else
        {
            next.gain = (float) w.target;
        }

        finished = next.blocksLeft == 0;

        if (finished)
            next.state = (uint8_t) (next.gain < 0.5f ? SoftBypassState::SoftBypassed : SoftBypassState::Playing);
    }
    while (! softBypass.compare_exchange_weak (w, next));

    const auto g0 = juce::jmin (1.0f, w.gain);
    const auto g1 = juce::jmax (0.0f, next.gain);
    const auto numChannels = view.getNumChannels();

    // Inside a send container the effect fades to silence: its input is not its output.
    const auto mixesDry = ! isInSendContainer.load() && dryBuffer != nullptr
                          && dryBuffer->getNumChannels() >= numChannels && dryBuffer->getNumSamples() >= numSamples;

    if (mixesDry)
        for (int c = 0; c < numChannels; ++c)
            dryBuffer->copyFromWithRamp (c, 0, view.getReadPointer (c), numSamples, 1.0f - g0, 1.0f - g1);

    applyEffect (view, 0, numSamples);
    isTailing.store (! isSilent (view.getArrayOfReadPointers(), numChannels, numSamples));

    if (g0 == 0.0f && g1 == 0.0f)
        view.clear();
    else
        for (int c = 0; c < numChannels; ++c)
            view.applyGainRamp (c, 0, numSamples, g0, g1);

    if (mixesDry)
        for (int c = 0; c < numChannels; ++c)
            view.addFrom (c, 0, *dryBuffer, c, 0, numSamples);

    const auto nowBypassed = finished && next.gain < 0.5f;

    if (nowBypassed)
        voicesKilled();

    const auto showsLevel = ! nowBypassed && ! view.hasBeenCleared();
    setDisplayValue (1, showsLevel ? view.getMagnitude (0, 0, numSamples) : 0.0f);

    if (rightSourceChannel.load() != -1 && numChannels > 1)
        setDisplayValue (3, showsLevel ? view.getMagnitude (1, 0, numSamples) : 0.0f);
}

bool MasterEffectProcessor::renderPlaying (juce::AudioSampleBuffer& view, int numSamples)
{
    const auto suspendable = isSuspendedOnSilence();
    const auto numChannels = view.getNumChannels();

    if (suspendable && numSilentCallbacks.load() > numSilentCallbacksToWait.load()
        && isSilent (view.getArrayOfReadPointers(), numChannels, numSamples))
    {
        if (getMatrix().isPeakDisplayEnabled())
            sendZeroPeaks();

        currentlySuspended.store (true);
        return false;
    }

    currentlySuspended.store (false);
    applyEffect (view, 0, numSamples);

    const auto holdsSignal = ! isSilent (view.getArrayOfReadPointers(), numChannels, numSamples);

    if (suspendable)
    {
        isTailing.store (holdsSignal);

        if (holdsSignal)
            numSilentCallbacks.store (0);
        else
            numSilentCallbacks.store (numSilentCallbacks.load() + 1);
    }
    else
    {
        isTailing.store (holdsSignal && hasTail());
        numSilentCallbacks.store (0);
    }

    return true;
}

void MasterEffectProcessor::updateMatrixPeaks (const juce::AudioSampleBuffer& buffer)
{
    float peaks[MatrixData::NumMaxChannels] {};
    const auto numChannels = juce::jmin (buffer.getNumChannels(), (int) MatrixData::NumMaxChannels);

    if (! buffer.hasBeenCleared())
        for (int c = 0; c < numChannels; ++c)
            if (getMatrix().getNumDisplaysForChannel (c) >= 1)
                peaks[c] = buffer.getMagnitude (c, 0, buffer.getNumSamples());

    getMatrix().setGainValues (peaks, true);
    getMatrix().setGainValues (peaks, false);
}

void MasterEffectProcessor::sendZeroPeaks()
{
    const float zeros[MatrixData::NumMaxChannels] {};
    getMatrix().setGainValues (zeros, true);
    getMatrix().setGainValues (zeros, false);
}

} // namespace quor
