#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quor
{

class JavascriptThreadPool;
class ModulatorSynthChain;

/** The root of one plug-in instance: it owns every service of the instance and runs the audio
    blocks that the host hands over.

    Constructed and destroyed on the message thread. The accessors may be called from any thread;
    what each service allows is stated on the service.
*/
class MainController
{
public:
    class KillStateHandler;
    class SampleManager;

    MainController();
    virtual ~MainController();

    /** The root of the module tree, supplied by the derived class. */
    virtual ModulatorSynthChain* getMainSynthChain() = 0;
    virtual const ModulatorSynthChain* getMainSynthChain() const = 0;

    KillStateHandler& getKillStateHandler() noexcept                { return *killStateHandler; }
    const KillStateHandler& getKillStateHandler() const noexcept    { return *killStateHandler; }

    SampleManager& getSampleManager() const noexcept                { return *sampleManager; }
    JavascriptThreadPool& getJavascriptThreadPool() const noexcept  { return *javascriptThreadPool; }

    /** The audio lock: held by the block processing while it renders, and by any other thread
        that changes what the audio thread reads. Its lock kind is `AudioLock`.
    */
    juce::CriticalSection& getLock() const noexcept                 { return processLock; }

    /** The lock that module iterators are built under; its lock kind is `IteratorLock`. */
    juce::CriticalSection& getIteratorLock() const noexcept         { return iteratorLock; }

private:
    mutable juce::CriticalSection processLock;
    mutable juce::CriticalSection iteratorLock;

    std::unique_ptr<SampleManager> sampleManager;
    std::unique_ptr<KillStateHandler> killStateHandler;
    std::unique_ptr<JavascriptThreadPool> javascriptThreadPool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainController)
};

} // namespace quor
