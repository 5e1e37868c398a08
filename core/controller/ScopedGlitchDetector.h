#pragma once

#include "core/controller/DebugLogger.h"

#include <juce_core/juce_core.h>

namespace quor
{

class Processor;

/** Times one piece of a module's audio work and reports it to the debug logger when it took
    longer than its share of the block.

    A renderer puts one on the stack around its work, with a location that says what the work
    is. While the module's controller has a log running, the scope reads a high-resolution
    clock at both ends, adds the time to the location's process-wide totals and, when the time
    exceeds the block duration (the module's prepared block size at its sample rate) times the
    location's budget times the logger's warning-level factor, hands one performance warning
    to the logger. Locations whose budget is 0 are timed but never reported; nor is a scope of
    a module without a positive sample rate and block size. Only one location reports at a
    time: after a warning, every location stays quiet until a scope of the offending location
    starts again, so one slow section does not flood the log.

    While no log runs a scope reads no clock, takes no reference to the module and reports
    nothing. A module deleted while its scope runs is not reported.

    The object lives on the stack of the thread whose work it times (the audio thread, the
    sample-loading threads) and is never shared. It never allocates, locks or waits: the totals
    and the pending offender are process-wide atomics, and the warning goes into the logger's
    lock-free record queue.
*/
class ScopedGlitchDetector
{
public:
    using Location = DebugLogger::Location;

    /** Reads the clock when the module's controller logs; a null module is never timed. */
    ScopedGlitchDetector (Processor* module, Location location) noexcept;

    /** Measures the time since construction and reports it when it was over budget. */
    ~ScopedGlitchDetector();

    /** The share of the block duration that work at the location may take; 0 (not checked)
        for locations without a budget and for codes outside the table.
    */
    static double getBudget (Location location) noexcept;

    /** The process-wide totals of a location: how many scopes were measured there and their
        summed time in milliseconds. Only scopes that ran while a log was running count; the
        totals are never reset. Any thread.
    */
    static int getNumMeasurements (Location location) noexcept;
    static double getTotalTime (Location location) noexcept;

    /** A millisecond clock. */
    using Clock = double (*)() noexcept;

    /** Replaces the clock that every scope of the process reads, so that a tool or a test can
        drive time itself; null returns to the high-resolution millisecond counter. Set it only
        while no scope runs.
    */
    static void setClock (Clock newClock) noexcept;

private:
    const Location location;
    double startTime = 0.0;
    juce::WeakReference<Processor> module;

    JUCE_DECLARE_NON_COPYABLE (ScopedGlitchDetector)
};

} // namespace quor
