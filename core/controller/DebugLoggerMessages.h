#pragma once

#include "core/controller/DebugLogger.h"
#include "core/runtime/QuorEvent.h"

namespace quor
{

/** The records of the debug log. Each is a plain value with virtual operations, copied into the
    logger's queues by its producer and out of them by the flush, which writes `toString` and a
    line feed for each. Records are made on any thread; `toString` runs on the message thread.
*/
struct DebugLogger::Message
{
    Message() = default;
    Message (const Message&) = default;
    Message (Message&&) = default;
    Message& operator= (const Message&) = default;
    Message& operator= (Message&&) = default;
    virtual ~Message() = default;

    /** True for records after which the flush writes the pending stack trace. */
    virtual bool needsStackTrace() const noexcept   { return false; }

    /** The text of the record; index is the record's number in a listing, -1 for none. */
    virtual juce::String toString (int listIndex) const;

    /** The logger's message counter when the record was made; not printed. */
    int index = 0;

    int callbackIndex = 0;

    /** Seconds since logging started. */
    double time = 0.0;

    /** A further name of the source: component id, DSP instance name or the producer's id. */
    juce::Identifier id;

    juce::WeakReference<Processor> module;
    Location location = Location::Empty;

protected:
    /** "- Time: **1.50**   / CallbackIndex: **7**  " and a line feed. */
    juce::String getTimeLine() const;

    /** "- Location: `", module and id each followed by "::" when present, the location name. */
    juce::String getLocationLine() const;
};

/** A failed check: wrong sample data, a failed assertion, a priority inversion. */
struct DebugLogger::Failure : public DebugLogger::Message
{
    bool needsStackTrace() const noexcept override   { return failureType == FailureType::PriorityInversion; }
    juce::String toString (int listIndex) const override;

    FailureType failureType = FailureType::Empty;

    /** Printed as additional info unless it is 0. */
    double value = 0.0;
};

/** A free text. */
struct DebugLogger::StringMessage : public DebugLogger::Message
{
    juce::String toString (int listIndex) const override;

    juce::String text;
};

/** A control change of the front interface; the id is the control's component id. */
struct DebugLogger::ParameterChange : public DebugLogger::Message
{
    juce::String toString (int listIndex) const override;

    juce::var value;
};

/** A processing section that took longer than its budget. */
struct DebugLogger::PerformanceWarning : public DebugLogger::Message
{
    juce::String toString (int listIndex) const override;

    int voiceAmount = 0;
    double timeCopy = 0.0;
    PerformanceData measurement;
};

/** A change of the sample rate or the block size seen by the audio callback. */
struct DebugLogger::AudioSettingChange : public DebugLogger::Message
{
    juce::String toString (int listIndex) const override;

    /** `SampleRateChange` or `BufferSizeChange`. */
    FailureType settingType = FailureType::Empty;
    double oldValue = 0.0;
    double newValue = 0.0;
};

/** One event record. */
struct DebugLogger::Event : public DebugLogger::Message
{
    juce::String toString (int listIndex) const override;

    QuorEvent event;
};

} // namespace quor
