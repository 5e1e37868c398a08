#include "core/controller/MainController.h"

#include "core/controller/CodeHandler.h"
#include "core/controller/DebugLogger.h"
#include "core/controller/DeviceType.h"
#include "core/controller/GlobalSettingManager.h"
#include "core/controller/KillStateHandler.h"
#include "core/controller/LockHelpers.h"
#include "core/controller/PluginBypassHandler.h"
#include "core/controller/SampleManager.h"
#include "core/controller/ScopedGlitchDetector.h"
#include "core/module_model/NonRealtimeProcessor.h"
#include "core/runtime/LambdaBroadcaster.h"
#include "modules/sound_generators/ModulatorSynthChain.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

#if JUCE_INTEL && JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

namespace quor
{

namespace
{
    using PositionRecord = juce::AudioPlayHead::CurrentPositionInfo;

    constexpr int smallestMaximumBlockSize = 16;
    constexpr int largestMaximumBlockSize = 512;
    constexpr double lowestMinimumSamplerate = 1.0;
    constexpr double highestMinimumSamplerate = 384000.0;
    constexpr int largestOversamplingFactor = 8;
    constexpr int largestAUv3BlockSize = 1024;
    constexpr double defaultTempo = 120.0;

    /** The root chain routes at most this many channels, so its views fit on the stack. */
    constexpr int maxViewChannels = 32;

    /** The integer part, held to the int range; NaN gives 0. Host positions are not trusted. */
    int truncateToInt (double value) noexcept
    {
        if (std::isnan (value))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::lowest(),
                                   (double) std::numeric_limits<int>::max(), value);
    }

    double getSecondsOfHighResolutionClock() noexcept
    {
        return (double) juce::Time::getHighResolutionTicks() / (double) juce::Time::getHighResolutionTicksPerSecond();
    }

    double getSecondsPerQuarter (double tempo) noexcept
    {
        return tempo == 0.0 ? 0.5 : 60.0 / tempo;
    }

    /** The host's position in the record that the transport works with; what the host leaves
        out keeps the record's default.
    */
    PositionRecord toPositionRecord (const juce::AudioPlayHead::PositionInfo& pos)
    {
        PositionRecord r;

        if (const auto sig = pos.getTimeSignature())
        {
            r.timeSigNumerator = sig->numerator;
            r.timeSigDenominator = sig->denominator;
        }

        if (const auto loop = pos.getLoopPoints())
        {
            r.ppqLoopStart = loop->ppqStart;
            r.ppqLoopEnd = loop->ppqEnd;
        }

        if (const auto frameRate = pos.getFrameRate())                     r.frameRate = *frameRate;
        if (const auto seconds = pos.getTimeInSeconds())                    r.timeInSeconds = *seconds;
        if (const auto lastBarStart = pos.getPpqPositionOfLastBarStart())   r.ppqPositionOfLastBarStart = *lastBarStart;
        if (const auto ppq = pos.getPpqPosition())                          r.ppqPosition = *ppq;
        if (const auto origin = pos.getEditOriginTime())                    r.editOriginTime = *origin;
        if (const auto tempo = pos.getBpm())                                r.bpm = *tempo;
        if (const auto samples = pos.getTimeInSamples())                    r.timeInSamples = *samples;

        r.isPlaying = pos.getIsPlaying();
        r.isRecording = pos.getIsRecording();
        r.isLooping = pos.getIsLooping();
        return r;
    }

    /** Fades the block out (gain 1 - i/n) or in (gain i/n). */
    void applyKillFade (juce::AudioSampleBuffer& buffer, bool fadeOut) noexcept
    {
        const auto numSamples = buffer.getNumSamples();

        if (numSamples == 0 || buffer.getNumChannels() == 0 || buffer.hasBeenCleared())
            return;

        const auto step = 1.0f / (float) numSamples;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* d = buffer.getWritePointer (c);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto rising = (float) i * step;
                d[i] *= fadeOut ? 1.0f - rising : rising;
            }
        }
    }

    void setNonRealtimeModeRecursively (Processor& p, bool isNonRealtime)
    {
        if (auto* n = dynamic_cast<NonRealtimeProcessor*> (&p))
            n->setNonRealtimeMode (isNonRealtime);

        for (int i = 0; i < p.getNumChildProcessors(); ++i)
            if (auto* child = p.getChildProcessor (i))
                setNonRealtimeModeRecursively (*child, isNonRealtime);
    }

    /** Hands the host's switch between real-time and offline rendering to every module of the
        tree that cares, once per switch. The tree is walked in place under the iterator and audio
        locks rather than collected first, so the audio thread allocates nothing; the locks are
        waited for, as only a switch of the host can make this run.
    */
    void applyNonRealtimeMode (MainController& mc)
    {
        auto& samples = mc.getSampleManager();
        const auto wanted = samples.isNonRealtimeWanted();

        if (wanted == samples.isNonRealtimeApplied())
            return;

        if (auto* root = mc.getMainSynthChain())
        {
            LockHelpers::SafeLock iteratorLock (&mc, LockHelpers::Type::IteratorLock);
            LockHelpers::SafeLock audioLock (&mc, LockHelpers::Type::AudioLock);
            setNonRealtimeModeRecursively (*root, wanted);
        }

        samples.setAppliedNonRealtime (wanted);
    }

   #if JUCE_INTEL && JUCE_USE_SSE_INTRINSICS
    /** Flush-to-zero and denormals-are-zero for one chunk, with the previous mode restored
        afterwards, like `juce::ScopedNoDenormals`. The control register is only written when the
        mode changes: hosts usually run their audio threads in this mode already, and every write
        of the register stalls the processor, while reading it is cheap.
    */
    class ScopedFlushDenormalsToZero
    {
    public:
        ScopedFlushDenormalsToZero() noexcept
        {
            if (changed)
                _mm_setcsr (previous | flushBits);
        }

        ~ScopedFlushDenormalsToZero()
        {
            // The low six bits are sticky exception flags that any arithmetic sets, not the mode.
            if (changed || ((_mm_getcsr() ^ previous) & ~exceptionFlags) != 0)
                _mm_setcsr (previous);
        }

    private:
        static constexpr unsigned int flushBits = 0x8040;
        static constexpr unsigned int exceptionFlags = 0x3f;

        const unsigned int previous = _mm_getcsr();
        const bool changed = (previous & flushBits) != flushBits;

        JUCE_DECLARE_NON_COPYABLE (ScopedFlushDenormalsToZero)
    };
   #else
    using ScopedFlushDenormalsToZero = juce::ScopedNoDenormals;
   #endif

    /** Holds the audio lock for one chunk if nobody else does, and records the audio thread as
        its holder so that typed locks taken inside the render see it as held. Never waits.
    */
    class ScopedAudioTryLock
    {
    public:
        ScopedAudioTryLock (juce::CriticalSection& lockToTry, LockHolderTable& holdersToUse, ThreadRegistry::TargetThread kind) noexcept
            : lock (lockToTry), holders (holdersToUse), locked (lock.tryEnter())
        {
            if (locked && ! holders.isHeldByCurrentThread (LockHelpers::Type::AudioLock))
            {
                holders.setHolder (LockHelpers::Type::AudioLock, kind);
                recordedHolder = true;
            }
        }

        ~ScopedAudioTryLock()
        {
            if (! locked)
                return;

            if (recordedHolder)
                holders.clearHolder (LockHelpers::Type::AudioLock);

            lock.exit();
        }

        bool isLocked() const noexcept   { return locked; }

    private:
        juce::CriticalSection& lock;
        LockHolderTable& holders;
        const bool locked;
        bool recordedHolder = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedAudioTryLock)
    };
}

//==============================================================================
void MainController::prepareToPlay (double sampleRate, int blockSize)
{
    if (sampleRate <= 0.0 || blockSize <= 0)
        return;

    const auto previousBlockSize = processingBlockSize.load();
    const auto previousSampleRate = processingSampleRate.load();

    hostBlockSize = blockSize;
    hostSampleRate = sampleRate;

    const auto factor = oversamplingFactor.load();
    auto newBlockSize = juce::jmin (blockSize, maximumBlockSize.load()) * factor;

    if (DeviceType::isAUv3())
        newBlockSize = juce::jmin (newBlockSize, largestAUv3BlockSize);

    const auto newSampleRate = sampleRate * factor;

    processingBlockSize = newBlockSize;
    processingSampleRate = newSampleRate;

    if (auto* settings = dynamic_cast<GlobalSettingManager*> (this))
        globalTempo = &settings->getGlobalTempoValue();

    audioProcessor = dynamic_cast<juce::AudioProcessor*> (this);

    auto* root = getMainSynthChain();

    if (root != nullptr)
    {
        // May change the oversampling, which before the first block prepares again at once.
        updateMultiChannelBuffer (root->getMatrix().getNumSourceChannels());
        root->getMatrix().setNumDestinationChannels (4);
    }

    // A preparation that ran meanwhile has set, announced and applied newer values.
    if (processingBlockSize.load() != newBlockSize || processingSampleRate.load() != newSampleRate)
        return;

    specBroadcaster->sendMessage (juce::sendNotificationAsync, newSampleRate, newBlockSize);

    if (root != nullptr)
        root->prepareToPlay (newSampleRate, newBlockSize);

    LockHelpers::SafeLock iteratorLockScope (this, LockHelpers::Type::IteratorLock);
    LockHelpers::SafeLock audioLockScope (this, LockHelpers::Type::AudioLock);

    if (root != nullptr)
        root->setIsOnAir (true);

    if (oversampler != nullptr)
        oversampler->initProcessing ((size_t) blockSize);

    if (newBlockSize != previousBlockSize || newSampleRate != previousSampleRate)
    {
        codeHandler->writeToConsole ("New Buffer Specifications: Samplerate: " + juce::String (newSampleRate)
                                       + ", Buffersize: " + juce::String (newBlockSize),
                                     0, root);
    }

    masterClock->prepareToPlay (newSampleRate, newBlockSize);
}

void MainController::updateMultiChannelBuffer (int numChannels)
{
    if (processingBlockSize.load() == -1)
        return;

    {
        LockHelpers::SafeLock audioLockScope (this, LockHelpers::Type::AudioLock);
        multiChannelBuffer.setSize (numChannels, processingBlockSize.load(), true, true, true);
    }

    refreshOversampling();
}

bool MainController::refreshOversampling()
{
    const auto quotient = minimumSamplerate / hostSampleRate.load();
    const auto q = std::isfinite (quotient) ? truncateToInt (quotient) : 0;

    auto factor = 1;

    if (q > 1)
        factor = juce::jmin (largestOversamplingFactor, (int) juce::nextPowerOfTwo (q));

    // The oversampler also up-samples the two channels of an ordinary chunk.
    const auto channelsNeeded = juce::jmax (2, multiChannelBuffer.getNumChannels());

    const auto change = factor != oversamplingFactor.load()
                     || (oversampler != nullptr && oversampler->numChannels > 0
                         && (int) oversampler->numChannels != channelsNeeded);

    if (! change)
        return false;

    setUnsavedChanges (true);

    killStateHandler->deferToThread (getMainSynthChain(), [this, factor, channelsNeeded] (Processor*)
    {
        std::unique_ptr<juce::dsp::Oversampling<float>> newOversampler;

        if (factor != 1)
        {
            using Filter = juce::dsp::Oversampling<float>::FilterType;
            newOversampler = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) channelsNeeded,
                                                                               (size_t) std::log2 (factor),
                                                                               Filter::filterHalfBandPolyphaseIIR,
                                                                               true);
        }

        {
            // The preparation below takes the iterator lock too: taking it first keeps the one
            // order that every path follows.
            LockHelpers::SafeLock iteratorLockScope (this, LockHelpers::Type::IteratorLock);
            LockHelpers::SafeLock audioLockScope (this, LockHelpers::Type::AudioLock);
            std::swap (oversampler, newOversampler);
            oversamplingFactor = factor;
            prepareToPlay (hostSampleRate.load(), hostBlockSize.load());
        }

        return SafeFunctionCall::Status::OK;
    }, KillStateHandler::TargetThread::SampleLoadingThread);

    return true;
}

void MainController::setMaximumBlockSize (int newBlockSize)
{
    maximumBlockSize = juce::jlimit (smallestMaximumBlockSize, largestMaximumBlockSize, newBlockSize);

    if (hostBlockSize.load() > 0)
        prepareToPlay (hostSampleRate.load(), hostBlockSize.load());
}

bool MainController::setMinimumSamplerate (double newMinimumRate)
{
    minimumSamplerate = juce::jlimit (lowestMinimumSamplerate, highestMinimumSamplerate, newMinimumRate);
    return refreshOversampling();
}

//==============================================================================
void MainController::processChunk (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages)
{
    const auto numSamples = buffer.getNumSamples();
    auto* root = getMainSynthChain();

    bypassHandler->stampBlock();
    applyNonRealtimeMode (*this);

    const ScopedGlitchDetector glitchProbe (root, DebugLogger::Location::MainRenderCallback);

    const auto* processor = audioProcessor.load();

    debugLogger->checkAudioCallbackProperties (processor != nullptr ? processor->getSampleRate()
                                                                    : hostSampleRate.load(),
                                               lastBlockSize);

    const ScopedFlushDenormalsToZero noDenormals;

    debugLogger->checkPriorityInversion (processLock);

    const auto thisThread = killStateHandler->registerAudioThread();
    killStateHandler->advanceBlockState();

    const auto killState = killStateHandler->getState();

    // The module tree may be half changed: it must not run, and the host's MIDI stays as it came.
    if (killState == KillStateHandler::State::VoicesKilled)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();

        return;
    }

    if (numSamples != lastBlockSize)
    {
        lastBlockSize = numSamples;
        blockSizeBroadcaster->sendMessage (juce::sendNotificationSync, numSamples);
    }

    const ScopedAudioTryLock audioLock (processLock, killStateHandler->getLockHolders(), thisThread);

    if (! audioLock.isLocked())
    {
        cpuUsage = 0.0f;
        buffer.clear();
        midiMessages.clear();

        if (processingSampleRate.load() > 0.0)
            advanceUptime (numSamples, hostSampleRate.load());

        return;
    }

    // The render flag and thread are only compared by the rendering thread itself, and the
    // meter values are read for display: relaxed stores are enough, and spare the audio thread
    // a full fence for each of them.
    constexpr auto relaxed = std::memory_order_relaxed;

    const auto wasInRender = inRender.load (relaxed);
    const auto previousRenderThread = renderThread.load (relaxed);
    inRender.store (true, relaxed);
    renderThread.store (juce::Thread::getCurrentThreadId(), relaxed);

    const auto measured = hostBlockSize.load();
    const auto startTime = getSecondsOfHighResolutionClock();
    measuredBlockSize.store (measured, relaxed);
    blockStartTime.store (startTime, relaxed);

    masterEventBuffer.clear();
    processTransport (numSamples);

    if (oversampler != nullptr)
        masterEventBuffer.multiplyTimestamps (oversamplingFactor.load());

    renderModuleTree (buffer, numSamples);

    // Faded after rendering, so that effect tails fade with the voices instead of clicking.
    if (killState == KillStateHandler::State::FadingOut || killState == KillStateHandler::State::FadingIn)
        applyKillFade (buffer, killState == KillStateHandler::State::FadingOut);

    if (measured > 0)
    {
        const auto usage = (float) ((getSecondsOfHighResolutionClock() - startTime) * hostSampleRate.load() / measured * 100.0);
        const auto stored = cpuUsage.load (relaxed);
        cpuUsage.store (usage > stored ? usage : stored * 0.99f, relaxed);
    }

    if (processingSampleRate.load() > 0.0)
        advanceUptime (numSamples, hostSampleRate.load());

    sendOutgoingMidi (midiMessages, numSamples);

    inRender.store (wasInRender, relaxed);
    renderThread.store (previousRenderThread, relaxed);
}

void MainController::renderModuleTree (juce::AudioSampleBuffer& buffer, int numSamples)
{
    auto* root = getMainSynthChain();

    if (root == nullptr)
        return;

    const auto numChannels = multiChannelBuffer.getNumChannels();
    float* viewChannels[maxViewChannels] = {};

    if (numChannels <= 2)
    {
        if (oversampler == nullptr)
        {
            root->renderNextBlock (buffer, masterEventBuffer);
            return;
        }

        const auto numOversampled = juce::jmin (buffer.getNumChannels(), (int) oversampler->numChannels);
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numOversampled, (size_t) numSamples);
        auto upsampled = oversampler->processSamplesUp (block);

        buffer.clear();

        const auto numViewChannels = juce::jmin (2, (int) upsampled.getNumChannels());

        for (int c = 0; c < numViewChannels; ++c)
            viewChannels[c] = upsampled.getChannelPointer ((size_t) c);

        juce::AudioSampleBuffer view (viewChannels, numViewChannels, (int) upsampled.getNumSamples());
        root->renderNextBlock (view, masterEventBuffer);

        oversampler->processSamplesDown (block);
        return;
    }

    const auto numViewChannels = juce::jmin (numChannels, maxViewChannels);

    for (int c = 0; c < numViewChannels; ++c)
        viewChannels[c] = multiChannelBuffer.getWritePointer (c);

    juce::AudioSampleBuffer view (viewChannels, numViewChannels, numSamples);
    view.clear();

    const auto numCopied = juce::jmin (buffer.getNumChannels(), numViewChannels);

    for (int c = 0; c < numCopied; ++c)
        juce::FloatVectorOperations::copy (view.getWritePointer (c), buffer.getReadPointer (c), numSamples);

    if (oversampler == nullptr)
    {
        root->renderNextBlock (view, masterEventBuffer);
    }
    else
    {
        juce::dsp::AudioBlock<float> block (view.getArrayOfWritePointers(), (size_t) numViewChannels, (size_t) numSamples);
        auto upsampled = oversampler->processSamplesUp (block);

        float* upsampledChannels[maxViewChannels] = {};
        const auto numUpsampled = juce::jmin ((int) upsampled.getNumChannels(), maxViewChannels);

        for (int c = 0; c < numUpsampled; ++c)
            upsampledChannels[c] = upsampled.getChannelPointer ((size_t) c);

        juce::AudioSampleBuffer upsampledView (upsampledChannels, numUpsampled, (int) upsampled.getNumSamples());
        root->renderNextBlock (upsampledView, masterEventBuffer);

        oversampler->processSamplesDown (block);
    }

    buffer.clear();

    const auto& matrix = root->getMatrix();
    const auto numDestinations = juce::jmin (matrix.getNumDestinationChannels(), buffer.getNumChannels());

    for (int source = 0; source < numCopied; ++source)
    {
        const auto destination = matrix.getConnectionForSourceChannel (source);

        // The matrix may name more outputs than the host's buffer has.
        if (juce::isPositiveAndBelow (destination, numDestinations))
            buffer.addFrom (destination, 0, view, source, 0, numSamples);
    }
}

void MainController::sendOutgoingMidi (juce::MidiBuffer& midiMessages, int numSamples)
{
    midiMessages.clear();

    // A writer on another thread is queueing events: they wait for the next chunk.
    const SimpleReadWriteLock::ScopedTryReadLock sl (outputEventLock);

    if (! sl || outputEventBuffer.getNumUsed() == 0)
        return;

    EventBuffer dueEvents;
    outputEventBuffer.moveEventsBelow (dueEvents, numSamples);

    EventBuffer::Iterator iter (dueEvents);

    while (const auto* e = iter.getNextEventPointer (true))
        midiMessages.addEvent (e->toMidiMessage(), e->getTimestamp());

    outputEventBuffer.subtractFromTimestamps (numSamples);
}

//==============================================================================
void MainController::processTransport (int numSamples)
{
    auto& clock = *masterClock;
    const auto mode = clock.getSyncMode();
    const auto offline = killStateHandler->getThreadRegistry().getCurrentExportThread() != nullptr;
    auto* processor = audioProcessor.load();
    auto* playHead = processor != nullptr ? processor->getPlayHead() : nullptr;

    PositionRecord position;
    MasterClock::GridInfo grid;
    auto hostTempo = -1.0;
    auto hostDataValid = false;
    auto useInternalClock = mode == MasterClock::InternalOnly;

    if (! useInternalClock)
    {
        if (playHead != nullptr)
        {
            const auto hostPosition = offline ? juce::Optional<juce::AudioPlayHead::PositionInfo>() : playHead->getPosition();

            if (hostPosition.hasValue())
            {
                position = toPositionRecord (*hostPosition);
                hostTempo = position.bpm;
                hostDataValid = true;
            }
            else
            {
                position = clock.createInternalPosition();
            }
        }

        const auto offset = chunkOffset;
        const auto rate = processingSampleRate.load();

        if (offset != 0 && rate > 0.0)
        {
            position.timeInSamples += offset;
            position.timeInSeconds += offset / rate;
            position.ppqPosition += offset / (getSecondsPerQuarter (position.bpm) * rate);
        }

        auto useHostStep = false;

        switch (mode)
        {
            case MasterClock::Inactive:         useInternalClock = offline; break;
            case MasterClock::PreferInternal:
            case MasterClock::SyncInternal:     useInternalClock = true; break;

            case MasterClock::PreferExternal:
                if (position.isPlaying)
                    useHostStep = ! offline;
                else
                    useHostStep = clock.getCurrentPlayState() == MasterClock::PlayingWithHost && ! offline;

                useInternalClock = ! useHostStep;
                break;

            case MasterClock::ExternalOnly:
            default:
                useInternalClock = offline;
                useHostStep = ! offline;
                break;
        }

        if (useHostStep)
            grid = clock.synchroniseWithHost (numSamples, position);
    }

    if (useInternalClock)
    {
        if (offline)
            position.bpm = bpm.load();

        const auto hostWasPlayingNow = position.isPlaying;
        grid = clock.processAndCheckGrid (numSamples, position);
        position = clock.createInternalPosition();

        if (! offline)
        {
            if (clock.wasHostPlaying() && ! hostWasPlayingNow)
            {
                clock.setRequestedPlayState (MasterClock::Stopped);
                position.isPlaying = false;
            }

            clock.setHostWasPlaying (hostWasPlayingNow);
        }

        hostDataValid = true;
    }

    if (hostDataValid)
    {
        notifyTempoListeners (position, grid);
        lastPosInfo = position;
    }
    else
    {
        // Copied from a record made once: a temporary built field by field and then copied
        // whole stalls the processor on every block (the wide loads wait for the narrow stores).
        static const PositionRecord defaultRecord;
        lastPosInfo = defaultRecord;
    }

    if (playing.load() != lastPosInfo.isPlaying)
        playing = lastPosInfo.isPlaying;

    updateTempo (hostTempo, position.bpm);
}

void MainController::updateTempo (double hostTempo, double positionTempo)
{
    const auto offline = killStateHandler->getThreadRegistry().getCurrentExportThread() != nullptr;
    auto candidate = hostTempo;

    if (candidate == -1.0)
    {
        auto* processor = audioProcessor.load();
        auto* playHead = processor != nullptr ? processor->getPlayHead() : nullptr;

        if (offline)
        {
            candidate = positionTempo;
        }
        else if (playHead != nullptr)
        {
            candidate = defaultTempo;

            if (const auto hostPosition = playHead->getPosition())
                if (const auto reported = hostPosition->getBpm())
                    candidate = *reported;
        }
    }

    const auto global = globalTempo.load()->load();
    const auto mode = masterClock->getSyncMode();
    const auto internalMode = mode == MasterClock::InternalOnly || mode == MasterClock::PreferInternal
                           || mode == MasterClock::SyncInternal;

    double tempo;

    if (candidate <= 0.0)
        tempo = global > 0.0 ? global : defaultTempo;
    else if (global <= 0.0)
        tempo = candidate;
    else
        tempo = (masterClock->isBpmLinkedToSyncMode() && ! internalMode) ? candidate : global;

    if (tempo == bpm.load())
        return;

    masterClock->setLastTempo (tempo);
    bpm = tempo;

    for (const auto& l : tempoListeners)
        if (auto* listener = l.get())
            listener->tempoChanged (tempo);
}

void MainController::notifyTempoListeners (const PositionRecord& p, const MasterClock::GridInfo& grid)
{
    const auto& last = lastPosInfo;

    auto forEachTempoListener = [this] (auto&& call)
    {
        for (const auto& l : tempoListeners)
            if (auto* listener = l.get())
                call (*listener);
    };

    if (grid.resync)
        forEachTempoListener ([&] (TempoListener& l) { l.onResync (p.ppqPosition); });

    if (p.isPlaying != last.isPlaying || (grid.change && grid.firstGridEvent))
        forEachTempoListener ([&] (TempoListener& l) { l.onTransportChange (p.isPlaying, p.ppqPosition); });

    if (p.timeSigNumerator != last.timeSigNumerator || p.timeSigDenominator != last.timeSigDenominator)
        forEachTempoListener ([&] (TempoListener& l) { l.onSignatureChange (p.timeSigNumerator, p.timeSigDenominator); });

    if (musicalUpdateListeners.isEmpty())
        return;

    const auto beatsPerQuarter = p.timeSigDenominator * 0.25;
    const auto beat = truncateToInt (p.ppqPosition * beatsPerQuarter);

    if (beat != truncateToInt (last.ppqPosition * beatsPerQuarter))
    {
        bool isNewBar;

        if (p.ppqPositionOfLastBarStart != 0.0)
            isNewBar = (p.ppqPosition - p.ppqPositionOfLastBarStart) < 1.0 / beatsPerQuarter;
        else
            isNewBar = p.timeSigDenominator != 0 && beat % p.timeSigDenominator == 0;

        for (const auto& l : musicalUpdateListeners)
            if (auto* listener = l.get())
                listener->onBeatChange (beat, isNewBar);
    }

    if (grid.change)
        for (const auto& l : musicalUpdateListeners)
            if (auto* listener = l.get())
                listener->onGridChange (grid.gridIndex, grid.timestamp, grid.firstGridEvent);
}

} // namespace quor
