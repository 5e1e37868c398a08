#pragma once

#include "core/module_model/Processor.h"

#include <atomic>

namespace quor
{

/** A script processor in a MIDI processor chain. The one whose script calls `addToFront` builds
    the plug-in's front interface, and only its control changes reach the debug log.

    Owned by its chain. The front-interface flag is set while the script compiles (scripting
    thread) and read by control callbacks on any thread.
*/
class JavascriptMidiProcessor : public Processor
{
public:
    /** The front-interface flag, set by the script call `addToFront`. */
    void addToFront (bool shouldBeFront) noexcept   { front = shouldBeFront; }
    bool isFront() const noexcept                   { return front.load(); }

private:
    std::atomic<bool> front { false };
};

} // namespace quor
