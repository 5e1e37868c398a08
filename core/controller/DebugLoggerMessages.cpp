#include "core/controller/DebugLoggerMessages.h"

#include "core/module_model/Processor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quor
{

namespace
{
    juce::String fixed (double value, int numDecimals)
    {
        return juce::String (value, numDecimals);
    }

    /** The shortest general notation with at most six significant digits (44100, 512, 0.5, -1). */
    juce::String general (double value)
    {
        return juce::String::formatted ("%g", value);
    }
}

//==============================================================================
juce::String DebugLogger::Message::toString (int) const
{
    return {};
}

juce::String DebugLogger::Message::getTimeLine() const
{
    return "- Time: **" + fixed (time, 2) + "**  " + " / " + "CallbackIndex: **" + juce::String (callbackIndex) + "**  \n";
}

juce::String DebugLogger::Message::getLocationLine() const
{
    juce::String s ("- Location: `");

    if (auto* m = module.get())
        s << m->getId() << "::";

    if (! id.isNull())
        s << id.toString() << "::";

    s << getNameForLocation (location) << "`  \n";
    return s;
}

//==============================================================================
juce::String DebugLogger::Failure::toString (int listIndex) const
{
    if (failureType == FailureType::Empty)
        return "All OK";

    juce::String s;

    if (listIndex == -1)
        s << "### " << getNameForFailure (failureType) << "\n";
    else
        s << "### #" << listIndex << ": " << getNameForFailure (failureType) << "\n";

    s << getTimeLine() << getLocationLine();

    // NaN compares unequal to 0 and is printed as well.
    if (value != 0.0)
        s << "- AdditionalInfo: **" << fixed (value, 3) << "**  \n";

    s << "\n";
    return s;
}

juce::String DebugLogger::StringMessage::toString (int) const
{
    return text + "(CI: `" + juce::String (callbackIndex) + "`)  ";
}

juce::String DebugLogger::ParameterChange::toString (int) const
{
    return "**Parameter Change** ID: `" + id.toString() + "` value: `" + value.toString() + "`  "
           + "CI: `" + juce::String (callbackIndex) + "`  ";
}

juce::String DebugLogger::PerformanceWarning::toString (int) const
{
    juce::String s ("### PerformanceWarning\n");

    s << getTimeLine() << getLocationLine()
      << "- Voice Amount: **" << voiceAmount << "**  \n"
      << "- Limit: `" << fixed (measurement.limit * 100.0, 1)
      << "%` Avg: `" << fixed (measurement.average, 2)
      << "%`, Peak: `" << fixed (measurement.peak, 1) << "%`  ";

    return s;
}

juce::String DebugLogger::AudioSettingChange::toString (int) const
{
    juce::String s;
    s << "### " << getNameForFailure (settingType) << "\n" << getTimeLine();

    if (settingType == FailureType::SampleRateChange || settingType == FailureType::BufferSizeChange)
        s << "- Old: **" << general (oldValue) << "**  \n"
          << "- New: **" << general (newValue) << "**  \n\n";

    return s;
}

juce::String DebugLogger::Event::toString (int) const
{
    const auto number = event.getNoteNumber();

    // Note names with sharps and middle C in octave 3; JUCE gives no name above 127.
    const auto numberText = (event.isNoteOn() || event.isNoteOff())
                                ? juce::MidiMessage::getMidiNoteName (number, true, true, 3)
                                : juce::String (number);

    return "**" + juce::String (event.getTypeAsString()) + "** CI: `" + juce::String (callbackIndex)
           + "` ID: `" + juce::String (event.getEventId()) + "` TS: `" + juce::String (event.getTimestamp()) + "` "
           + "V1: `" + numberText + "`, V2: `" + juce::String (event.getVelocity()) + "`, Ch: `"
           + juce::String (event.getChannel()) + "`  ";
}

} // namespace quor
