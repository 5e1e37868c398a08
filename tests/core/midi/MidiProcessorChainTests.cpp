#include "core/midi/MidiProcessorChain.h"
#include "core/module_model/TestModules.h"
#include "core/midi/MidiTestProcessors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quor;
using namespace quor::test;

namespace
{

constexpr int blockSize = 128;

struct ChainFixture
{
    ChainFixture()
    {
        chain.prepareToPlay (44100.0, blockSize);
    }

    ~ChainFixture()
    {
        chain.getHandler()->clear();
    }

    TestMidiProcessor* add (const juce::String& id, TestMidiProcessor::EventFunction onEvent = {},
                            TestMidiProcessor::BufferFunction onBuffer = {})
    {
        auto* p = new TestMidiProcessor (&mc, id, &log, std::move (onEvent), std::move (onBuffer));
        chain.getHandler()->add (p, nullptr);
        return p;
    }

    std::vector<std::string> children() const
    {
        std::vector<std::string> ids;

        for (int i = 0; i < chain.getNumChildProcessors(); ++i)
            ids.push_back (chain.getChildProcessor (i)->getId().toStdString());

        return ids;
    }

    ModuleTestController mc;
    MidiProcessorChain chain { &mc, "Midi Processor" };
    std::vector<std::string> log;
};

void ignoreEvent (QuorEvent& e)     { e.ignoreEvent (true); }

} // namespace

//==============================================================================
TEST (MidiProcessorChain, BlockStageProcessesAndCarriesEventsAsTheTableSays)
{
    struct Block
    {
        std::vector<std::string> input, expected;
    };

    struct Case
    {
        const char* name;
        std::function<void (ChainFixture&)> setup;
        std::vector<Block> blocks;
        std::vector<std::string> expectedLog;
    };

    const Case cases[] = {
        { "events at or beyond the block end wait for the next block, re-based",
          [] (ChainFixture& f) { f.add ("A"); },
          { { { "On1@10", "Off1@128", "On2@300" }, { "On1@10" } },
            { {}, { "Off1@0" } },
            { {}, { "On2@44" } },
            { { "On3@5" }, { "On3@5" } } },
          { "A:On1@10", "A:Off1@128", "A:On2@300", "A:On3@5" } },

        { "after a whole-buffer processor, events at the block end stay in it; later ones still wait",
          [] (ChainFixture& f)
          {
              f.add ("W", {}, [] (EventBuffer& b, int)
              {
                  EventBuffer::Iterator it (b);

                  while (auto* e = it.getNextEventPointer (false))
                      if (e->getEventId() == 1)
                          e->setTimestamp (128);
              });
          },
          { { { "On1@10", "On2@128", "On3@129", "On4@300" }, { "On1@127", "On2@127" } },
            { {}, { "On3@1" } },
            { {}, { "On4@44" } } },
          { "W:On1@127", "W:On2@127", "W:On3@129", "W:On4@300" } },

        { "an ignored event is hidden from the later processors but stays in the buffer",
          [] (ChainFixture& f)
          {
              f.add ("A", [] (QuorEvent& e) { if (e.getEventId() == 2) ignoreEvent (e); });
              f.add ("B");
          },
          { { { "On1@0", "On2@1", "On3@2" }, { "On1@0", "On2@1!", "On3@2" } } },
          { "A:On1@0", "B:On1@0", "A:On2@1", "A:On3@2", "B:On3@2" } },

        { "a bypassed processor sees nothing and silences its own timer for everybody",
          [] (ChainFixture& f)
          {
              f.add ("A");
              auto* timerOwner = f.add ("Bypassed");
              timerOwner->setTimerIndex (2);
              timerOwner->setBypassed (true, dispatch::DispatchType::synchronous);
              f.add ("C");
          },
          { { { "T2@5", "T1@6", "On3@7" }, { "T2@5!~", "T1@6~", "On3@7" } } },
          { "A:T2@5~", "A:T1@6~", "C:T1@6~", "A:On3@7", "C:On3@7" } },

        { "a bypassed chain passes every event but silences every timer",
          [] (ChainFixture& f)
          {
              f.add ("A");
              f.chain.setBypassed (true, dispatch::DispatchType::synchronous);
          },
          { { { "T0@5", "On1@6", "Off1@7" }, { "T0@5!~", "On1@6", "Off1@7" } } },
          {} },

        { "with the fix mode, a note-off before its delayed note-on starts drops both halves",
          [] (ChainFixture& f)
          {
              f.chain.setFixNoteOnAfterNoteOff (true);

              // Delays each note-on to 100 samples into the block after the next one.
              f.add ("Delay", [&f] (QuorEvent& e)
              {
                  if (e.isNoteOn() && ! e.isArtificial())
                  {
                      auto delayed = e;
                      delayed.setTimestamp (2 * blockSize + 100);
                      delayed.setArtificial();
                      ignoreEvent (e);
                      f.chain.addArtificialEvent (delayed);
                  }
              });
          },
          { { { "On5@50", "On6@60" }, { "On5@50!", "On6@60!" } },
            { { "Off5@10" }, { "Off5@10!" } },
            { { "Off6@110" }, { "On5@100!~", "On6@100~", "Off6@110" } } },
          { "Delay:On5@50", "Delay:On6@60", "Delay:Off6@110" } },

        { "with the fix mode, an artificial note-off cancels its pending note-on and is not kept",
          [] (ChainFixture& f)
          {
              f.chain.setFixNoteOnAfterNoteOff (true);

              f.add ("Delay", [&f] (QuorEvent& e)
              {
                  if (e.isArtificial())
                      return;

                  auto delayed = e;
                  delayed.addToTimestamp (e.isNoteOn() ? 300 : 20);
                  delayed.setArtificial();
                  ignoreEvent (e);
                  f.chain.addArtificialEvent (delayed);
              });
          },
          { { { "On5@10", "Off5@20" }, { "On5@10!", "Off5@20!" } },
            { {}, {} },
            { {}, { "On5@54!~" } } },
          { "Delay:On5@10", "Delay:Off5@20" } },

        { "a host note-off is followed by note-offs for its attached notes, once",
          [] (ChainFixture& f)
          {
              f.chain.setFixNoteOnAfterNoteOff (true);
              auto* table = f.chain.getAttachmentTable();
              table->attachNote (1, 7);
              table->attachNote (1, 8);
              table->attachNote (2, 9);
              f.add ("A");
          },
          { { { "On1@0", "Off1@20", "Off3@20", "Off3@30" }, { "On1@0", "Off1@20", "Off3@20", "Off7@20~", "Off8@20~", "Off3@30" } },
            { { "Off1@5", "Off2@6" }, { "Off1@5", "Off2@6", "Off9@6~" } } },
          { "A:On1@0", "A:Off1@20", "A:Off3@20", "A:Off7@20~", "A:Off8@20~", "A:Off3@30",
            "A:Off1@5", "A:Off2@6", "A:Off9@6~" } },

        { "an ignored host note-off leaves its attachments for the next one",
          [] (ChainFixture& f)
          {
              f.chain.setFixNoteOnAfterNoteOff (true);
              f.chain.getAttachmentTable()->attachNote (1, 7);
              f.add ("A");
          },
          { { { "Off1@20!" }, { "Off1@20!" } },
            { { "Off1@5" }, { "Off1@5", "Off7@5~" } } },
          { "A:Off1@5", "A:Off7@5~" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ChainFixture f;
        c.setup (f);

        for (size_t i = 0; i < c.blocks.size(); ++i)
        {
            SCOPED_TRACE ("block " + std::to_string (i));

            auto buffer = makeBuffer (c.blocks[i].input);
            f.chain.processEventBuffer (buffer, blockSize);
            EXPECT_EQ (describeBuffer (buffer), c.blocks[i].expected);
        }

        EXPECT_EQ (f.log, c.expectedLog);
    }
}

TEST (MidiProcessorChain, AttachmentTableHoldsFifteenIdsPerNoteAndTwoHundredFiftyFiveNotes)
{
    ModuleTestController mc;
    MidiProcessorChain chain { &mc, "Midi Processor" };

    EXPECT_EQ (chain.getAttachmentTable(), nullptr);

    chain.setFixNoteOnAfterNoteOff (true);
    auto* table = chain.getAttachmentTable();
    ASSERT_NE (table, nullptr);

    for (int i = 0; i < MidiProcessorChain::AttachmentTable::maxAttachedIds; ++i)
        EXPECT_TRUE (table->attachNote (1, 100 + i));

    EXPECT_FALSE (table->attachNote (1, 200));

    for (int host = 2; host <= MidiProcessorChain::AttachmentTable::maxEntries; ++host)
        EXPECT_TRUE (table->attachNote (host, 300));

    EXPECT_FALSE (table->attachNote (1000, 301));
    EXPECT_EQ (table->numEntries, MidiProcessorChain::AttachmentTable::maxEntries);

    chain.setFixNoteOnAfterNoteOff (true);
    ASSERT_NE (chain.getAttachmentTable(), nullptr);
    EXPECT_EQ (chain.getAttachmentTable()->numEntries, 0);

    chain.setFixNoteOnAfterNoteOff (false);
    EXPECT_EQ (chain.getAttachmentTable(), nullptr);
    EXPECT_FALSE (chain.isFixNoteOnAfterNoteOff());
}

TEST (MidiProcessorChain, FutureEventsHoldAtMost256Events)
{
    ChainFixture f;

    for (int i = 0; i < EventBuffer::capacity + 10; ++i)
        f.chain.addArtificialEvent (makeEvent ("On" + std::to_string (i + 1) + "@" + std::to_string (blockSize + i)));

    EventBuffer buffer;
    f.chain.processEventBuffer (buffer, blockSize);
    EXPECT_EQ (buffer.getNumUsed(), 0);

    f.chain.processEventBuffer (buffer, 2 * EventBuffer::capacity);
    ASSERT_EQ (buffer.getNumUsed(), EventBuffer::capacity);
    EXPECT_EQ (describeEvent (buffer.getEvent (EventBuffer::capacity - 1)), "On256@255");
}

TEST (MidiProcessorChain, WholeBufferProcessorsRunFirstAndLeaveWithTheirProcessor)
{
    ChainFixture f;
    const TestMidiProcessor::BufferFunction noChange = [] (EventBuffer&, int) {};
    int numPreprocessed = 0;
    const TestMidiProcessor::BufferFunction counting = [&numPreprocessed] (EventBuffer&, int) { ++numPreprocessed; };

    f.add ("A");
    f.add ("B");
    f.add ("C");
    f.add ("W1", {}, counting);
    EXPECT_EQ (f.children(), (std::vector<std::string> { "W1", "A", "B", "C" }));

    auto* w2 = f.add ("W2", {}, noChange);
    EXPECT_EQ (f.children(), (std::vector<std::string> { "W1", "W2", "A", "B", "C" }));

    f.chain.getHandler()->moveProcessor (w2, -1);
    EXPECT_EQ (f.children(), (std::vector<std::string> { "W1", "W2", "A", "B", "C" }));

    auto* handler = f.chain.getHandler();
    f.add ("W3", {}, counting);
    handler->add (new TestMidiProcessor (&f.mc, "D"), handler->getProcessor (0));
    EXPECT_EQ (f.children(), (std::vector<std::string> { "D", "W1", "W2", "W3", "A", "B", "C" }));

    EventBuffer buffer;
    f.chain.processEventBuffer (buffer, blockSize);
    EXPECT_EQ (numPreprocessed, 2);

    handler->remove (handler->getProcessor (1));
    f.chain.processEventBuffer (buffer, blockSize);
    EXPECT_EQ (numPreprocessed, 3);
    EXPECT_EQ (f.children(), (std::vector<std::string> { "D", "W2", "W3", "A", "B", "C" }));
}

TEST (MidiProcessorChain, ProcessorsArePreparedParentedAndReachTheListeners)
{
    struct Recorder : public Chain::Handler::Listener
    {
        void processorChanged (EventType t, Processor* p) override
        {
            events.push_back (std::to_string ((int) t) + (p != nullptr ? p->getId().toStdString() : ""));
        }

        std::vector<std::string> events;
    };

    ChainFixture f;
    Recorder recorder;
    f.chain.getHandler()->addListener (&recorder);

    auto* a = f.add ("A");
    EXPECT_EQ (a->getParentProcessor(), &f.chain);
    EXPECT_EQ (a->getBlockSize(), blockSize);

    f.chain.prepareToPlay (48000.0, 256);
    EXPECT_EQ (a->getSampleRate(), 48000.0);

    f.chain.getHandler()->remove (a);
    f.add ("B");
    f.chain.getHandler()->clear();

    EXPECT_EQ (recorder.events, (std::vector<std::string> { "0A", "1A", "0B", "3" }));
    EXPECT_EQ (f.chain.getNumChildProcessors(), 0);
    EXPECT_EQ (f.chain.getChildProcessor (0), nullptr);
}

TEST (MidiProcessorChain, HasTheIdentityOfAMidiProcessorChain)
{
    ModuleTestController mc;
    MidiProcessorChain chain { &mc, "Midi Processor" };

    EXPECT_EQ (chain.getType(), juce::Identifier ("MidiProcessorChain"));
    EXPECT_EQ (chain.getName(), "Midi Processor Chain");
    EXPECT_EQ (chain.getDescription(), "chain");
    EXPECT_EQ (chain.getColour(), juce::Colour (0xffc65638));
    EXPECT_EQ (chain.getAttribute (7), 1.0f);
    EXPECT_EQ (chain.createEditor(), nullptr);
    EXPECT_FALSE (chain.getSymbol().isEmpty());
    EXPECT_EQ (chain.getNumVoices(), 1);
    EXPECT_EQ (chain.getTimerIndex(), -1);
}

TEST (MidiProcessorChain, EditsOnAirWaitForTheBlockThatIsRendering)
{
    ChainFixture f;
    f.chain.setIsOnAir (true);

    std::atomic<bool> quit { false };
    std::atomic<int> numBlocks { 0 };

    std::thread audio ([&]
    {
        while (! quit.load())
        {
            // The block processing holds the audio lock while it renders.
            const juce::ScopedLock sl (f.mc.getLock());
            auto buffer = makeBuffer ({ "On1@0", "T0@3", "Off1@200" });
            f.chain.processEventBuffer (buffer, blockSize);
            ++numBlocks;
        }
    });

    const TestMidiProcessor::BufferFunction shift = [] (EventBuffer& b, int)
    {
        EventBuffer::Iterator it (b);

        while (auto* e = it.getNextEventPointer (false))
            e->addToTimestamp (1);
    };

    auto* handler = f.chain.getHandler();

    for (int i = 0; i < 200; ++i)
    {
        auto* whole = new TestMidiProcessor (&f.mc, "W", nullptr, {}, shift);
        auto* plain = new TestMidiProcessor (&f.mc, "P", nullptr, ignoreEvent);
        handler->add (plain, nullptr);
        handler->add (whole, nullptr);
        EXPECT_TRUE (whole->isOnAir());
        handler->remove (whole);
        handler->remove (plain);
    }

    EXPECT_TRUE (waitUntil ([&] { return numBlocks.load() > 0; }));
    quit = true;
    audio.join();
}
