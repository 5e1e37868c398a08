#pragma once

#include "core/midi/MidiProcessor.h"
#include "core/midi/MidiProcessorChain.h"

#include <functional>
#include <string>
#include <vector>

namespace quor::test
{

/** Writes an event as text: "On3@10" for a note-on of id 3 at sample 10, "Off3@10", "T2@5" for
    a tick of timer 2, "CC@4" for anything else; "!" marks an ignored event, "~" an artificial one.
*/
inline std::string describeEvent (const QuorEvent& e)
{
    std::string s;

    if (e.isNoteOn())                                       s = "On" + std::to_string (e.getEventId());
    else if (e.isNoteOff())                                 s = "Off" + std::to_string (e.getEventId());
    else if (e.getType() == QuorEvent::Type::TimerEvent)    s = "T" + std::to_string (e.getChannel());
    else                                                    s = "CC";

    s += "@" + std::to_string (e.getTimestamp());

    if (e.isIgnored())      s += "!";
    if (e.isArtificial())   s += "~";

    return s;
}

/** Reads the text form of `describeEvent`: "On3@10", "Off3@10!", "T2@5". */
inline QuorEvent makeEvent (const std::string& text)
{
    const auto at = text.find ('@');
    const auto timestamp = std::stoi (text.substr (at + 1));
    QuorEvent e;

    if (text.find ('!') != std::string::npos)
    {
        e = makeEvent (text.substr (0, text.find ('!')));
        e.ignoreEvent (true);
        return e;
    }

    if (text.rfind ("On", 0) == 0)
        e = QuorEvent (QuorEvent::Type::NoteOn, 60, 100, 1);
    else if (text.rfind ("Off", 0) == 0)
        e = QuorEvent (QuorEvent::Type::NoteOff, 60, 0, 1);
    else if (text[0] == 'T')
        return QuorEvent::createTimerEvent ((juce::uint8) std::stoi (text.substr (1, at - 1)), timestamp);
    else
        e = QuorEvent (QuorEvent::Type::Controller, 1, 64, 1);

    const auto firstDigit = text.find_first_of ("0123456789");
    e.setEventId (std::stoi (text.substr (firstDigit, at - firstDigit)));
    e.setTimestamp (timestamp);
    return e;
}

inline EventBuffer makeBuffer (const std::vector<std::string>& events)
{
    EventBuffer b;

    for (const auto& text : events)
        b.addEvent (makeEvent (text));

    return b;
}

inline std::vector<std::string> describeBuffer (const EventBuffer& b)
{
    std::vector<std::string> result;

    for (int i = 0; i < b.getNumUsed(); ++i)
        result.push_back (describeEvent (b.getEvent (i)));

    return result;
}

/** A MIDI processor whose reactions the test sets. It appends "<id>:<event>" to the log for
    every event it sees, before its reaction runs.
*/
class TestMidiProcessor : public MidiProcessor
{
public:
    using EventFunction = std::function<void (QuorEvent&)>;
    using BufferFunction = std::function<void (EventBuffer&, int)>;

    TestMidiProcessor (MainController* mc, const juce::String& id, std::vector<std::string>* logToUse = nullptr,
                       EventFunction onEventToUse = {}, BufferFunction onBufferToUse = {})
        : MidiProcessor (mc, id),
          log (logToUse),
          onEvent (std::move (onEventToUse)),
          onBuffer (std::move (onBufferToUse))
    {
    }

    juce::Identifier getType() const override                   { return "TestMidiProcessor"; }
    juce::String getDescription() const override                { return "test MIDI processor"; }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    bool isProcessingWholeBuffer() const override               { return onBuffer != nullptr; }

    void processQuorEvent (QuorEvent& e) override
    {
        if (log != nullptr)
            log->push_back (getId().toStdString() + ":" + describeEvent (e));

        if (onEvent)
            onEvent (e);
    }

    void preprocessBuffer (EventBuffer& buffer, int numSamples) override
    {
        onBuffer (buffer, numSamples);
    }

private:
    std::vector<std::string>* log;
    EventFunction onEvent;
    BufferFunction onBuffer;
};

} // namespace quor::test
