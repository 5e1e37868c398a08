#include "core/runtime/dispatch/Listener.h"
#include "core/runtime/dispatch/SlotSender.h"
#include "core/runtime/dispatch/Source.h"
#include "core/runtime/dispatch/SourceManager.h"
#include "core/runtime/dispatch/library/ProcessorHandler.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quor::dispatch;

struct Module : public SourceOwner
{
};

struct CountingListener : public Listener
{
    explicit CountingListener (RootObject& root) : Listener (root) {}
    ~CountingListener() override                                { disconnectAllSignals(); }
    void slotChanged (const ListenerQueue::EventData&) override { ++numEvents; }

    long long numEvents = 0;
};

/** A root, the module manager and one module source with 32 attributes, ticked by hand. */
struct ModuleTree
{
    ModuleTree()
    {
        updater.suspendTimer (true);
        source.setNumAttributes (32);
    }

    SlotSender& attributes()        { return *source.getSlotSender (library::Processor::attributeSender); }

    quor::PooledUIUpdater updater;
    RootObject root { &updater };
    library::ProcessorHandler handler { root };
    Module module;
    library::Processor source { handler, module, HashedId ("Sampler1") };
};

void reportAllocations (benchmark::State& state, long long allocations)
{
    state.counters["allocations"] = benchmark::Counter ((double) allocations);

    if (allocations != 0)
        state.SkipWithError ("the audio thread's side allocated");
}

/** The audio thread marking an attribute for asynchronous delivery: three atomic ORs. */
void markSlotAsynchronously (benchmark::State& state)
{
    ModuleTree tree;
    CountingListener listener (tree.root);
    listener.addRegistration (tree.attributes(), EventKind::wholeSource, 0, 0, DispatchType::asynchronous);

    auto& sender = tree.attributes();
    uint8_t slot = 0;

    const quor::bench::AllocationCounter allocations;

    for (auto _ : state)
    {
        sender.sendChangeMessage (slot, DispatchType::asynchronous);
        slot = (uint8_t) ((slot + 1) & 31);
    }

    reportAllocations (state, allocations.getNumAllocations());

    // Every mark since the last tick arrives as one event.
    tree.handler.flush (DispatchType::asynchronous);
    state.counters["events"] = benchmark::Counter ((double) listener.numEvents);
}

/** The audio thread marking an attribute for synchronous delivery, which calls one listener on
    the spot: the marks, one emission through the lock-free slot list and the listener's table.
*/
void markSlotSynchronously (benchmark::State& state)
{
    ModuleTree tree;
    CountingListener listener (tree.root);
    listener.addRegistration (tree.attributes(), EventKind::singleSlot, 5, 0, DispatchType::synchronous);

    auto& sender = tree.attributes();

    const quor::bench::AllocationCounter allocations;

    for (auto _ : state)
        sender.sendChangeMessage (5, DispatchType::synchronous);

    reportAllocations (state, allocations.getNumAllocations());
    state.counters["eventsPerMark"] = benchmark::Counter ((double) listener.numEvents / (double) state.iterations());
}

/** One message-thread tick of the module manager with 64 module sources, each with a marked
    attribute and an asynchronous attribute listener.
*/
void tickWithMarkedModules (benchmark::State& state)
{
    quor::PooledUIUpdater updater;
    updater.suspendTimer (true);
    RootObject root (&updater);
    library::ProcessorHandler handler (root);
    Module module;

    std::vector<std::unique_ptr<library::Processor>> sources;
    std::vector<std::unique_ptr<CountingListener>> listeners;

    for (int i = 0; i < 64; ++i)
    {
        sources.push_back (std::make_unique<library::Processor> (handler, module, HashedId ("module")));
        sources.back()->setNumAttributes (32);
        listeners.push_back (std::make_unique<CountingListener> (root));

        const uint16_t attribute = 7;
        sources.back()->addAttributeListener (listeners.back().get(), &attribute, 1, DispatchType::asynchronous);
    }

    for (auto _ : state)
    {
        for (auto& s : sources)
            s->getSlotSender (library::Processor::attributeSender)->sendChangeMessage (7, DispatchType::asynchronous);

        updater.timerCallback();
    }

    state.SetItemsProcessed (state.iterations() * (int64_t) sources.size());
}
} // namespace

BENCHMARK (markSlotAsynchronously);
BENCHMARK (markSlotSynchronously);
BENCHMARK (tickWithMarkedModules);
