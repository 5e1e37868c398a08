#include "dsp_graph/core/DllBoundaryTempoSyncer.h"
#include "dsp_graph/core/PolyHandler.h"

#include <gtest/gtest.h>

#include <thread>

using bral::Types::DllBoundaryTempoSyncer;

namespace
{

struct RecordingListener : public quor::TempoListener
{
    void tempoChanged (double newTempo) override                    { events.add ("tempo " + juce::String (newTempo)); }
    void onTransportChange (bool playing, double ppq) override       { events.add ((playing ? "play " : "stop ") + juce::String (ppq)); }
    void onResync (double ppq) override                              { events.add ("resync " + juce::String (ppq)); }
    void onSignatureChange (int num, int den) override               { events.add ("signature " + juce::String (num) + "/" + juce::String (den)); }

    juce::StringArray events;
};

} // namespace

TEST (DllBoundaryTempoSyncer, ForwardsToEachRegisteredNodeOnceAndSkipsTheGone)
{
    DllBoundaryTempoSyncer syncer;
    EXPECT_EQ (syncer.getTempo(), 120.0);

    RecordingListener kept, removed;
    auto destroyed = std::make_unique<RecordingListener>();

    syncer.addTempoListener (&kept);
    syncer.addTempoListener (&kept);
    syncer.addTempoListener (&removed);
    syncer.addTempoListener (destroyed.get());
    syncer.removeTempoListener (&removed);
    destroyed.reset();

    syncer.tempoChanged (90.0);
    syncer.onTransportChange (true, 4.0);
    syncer.onResync (8.0);
    syncer.onSignatureChange (3, 4);

    EXPECT_EQ (syncer.getTempo(), 90.0);
    EXPECT_EQ (kept.events, juce::StringArray ({ "tempo 90", "play 4", "resync 8", "signature 3/4" }));
    EXPECT_TRUE (removed.events.isEmpty());

    // The slots of removed and destroyed listeners are free again.
    std::vector<std::unique_ptr<RecordingListener>> more;

    for (int i = 1; i < DllBoundaryTempoSyncer::maxListeners; ++i)
    {
        more.push_back (std::make_unique<RecordingListener>());
        syncer.addTempoListener (more.back().get());
    }

    syncer.tempoChanged (100.0);
    EXPECT_EQ (more.back()->events, juce::StringArray ({ "tempo 100" }));
}

TEST (DllBoundaryTempoSyncer, AudioCallbacksRunWhileNodesRegisterOnAnotherThread)
{
    DllBoundaryTempoSyncer syncer;
    RecordingListener listeners[4];
    constexpr int numRounds = 500;

    std::thread editor ([&]
    {
        for (int i = 0; i < numRounds; ++i)
        {
            auto& l = listeners[i % 4];
            syncer.addTempoListener (&l);
            syncer.removeTempoListener (&l);
        }
    });

    // The controller's side: it never waits, a callback that meets an edit is skipped.
    for (int i = 0; i < numRounds; ++i)
        syncer.onSignatureChange (4, 4);

    editor.join();
    EXPECT_EQ (syncer.getTempo(), 120.0);
}

TEST (PolyHandler, MarksTheAllVoicesThreadForTheScopeAndRestoresThePreviousMark)
{
    bral::Types::PolyHandler handler (true);
    EXPECT_EQ (handler.getAllVoicesThread(), nullptr);
    EXPECT_EQ (handler.getVoiceIndex(), -1);

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        // The audio thread reads the mark while another thread sets values for every voice.
        while (! done.load())
            juce::ignoreUnused (handler.getAllVoicesThread());
    });

    {
        const bral::Types::PolyHandler::ScopedAllVoiceSetter outer (handler);
        EXPECT_EQ (handler.getAllVoicesThread(), juce::Thread::getCurrentThreadId());

        {
            const bral::Types::PolyHandler::ScopedAllVoiceSetter inner (handler);
            EXPECT_EQ (handler.getAllVoicesThread(), juce::Thread::getCurrentThreadId());
        }

        EXPECT_EQ (handler.getAllVoicesThread(), juce::Thread::getCurrentThreadId());
    }

    done = true;
    audio.join();
    EXPECT_EQ (handler.getAllVoicesThread(), nullptr);
}
