#include "scripting/processors/JavascriptThreadPool.h"

#include "core/controller/ThreadPriority.h"

namespace quor
{

class JavascriptThreadPool::Pimpl : public juce::Thread
{
public:
    explicit Pimpl (JavascriptThreadPool& p)
        : juce::Thread ("Javascript Thread"), pool (p)
    {
    }

    ~Pimpl() override
    {
        stopThread (-1);
    }

    void run() override
    {
        while (! threadShouldExit())
            wait (500);
    }

    JavascriptThreadPool& pool;
};

//==============================================================================
JavascriptThreadPool::JavascriptThreadPool (MainController* mainController)
    : mc (mainController),
      pimpl (std::make_unique<Pimpl> (*this))
{
}

JavascriptThreadPool::~JavascriptThreadPool()
{
    shutdown();
    pimpl.reset();
}

void JavascriptThreadPool::start (int priority)
{
    pimpl->startThread (ThreadPriority::fromScale (priority));
}

void JavascriptThreadPool::shutdown()
{
    const juce::ScopedLock sl (scriptLock);

    pimpl->signalThreadShouldExit();
    pimpl->notify();
    pimpl->waitForThreadToExit (1000);
}

juce::Thread::ThreadID JavascriptThreadPool::getThreadId() const noexcept
{
    return pimpl->getThreadId();
}

bool JavascriptThreadPool::threadShouldExit() const noexcept
{
    return pimpl->threadShouldExit();
}

} // namespace quor
