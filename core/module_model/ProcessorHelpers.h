#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

class Processor;

/** Lookups over the module tree and the text form of a module's state.

    The text form is JUCE's binary value-tree stream, compressed as a zlib stream at level 9 and
    encoded with `juce::MemoryBlock::toBase64Encoding`.

    All of them run on the message thread or a worker thread, never on the audio thread. The
    walks that start at the root use the controller's main synth chain.
*/
namespace ProcessorHelpers
{
    /** The text form of the module's state tree; with `scriptContentOnly`, of its script
        interface content, or the empty text for a module without one.
    */
    juce::String getBase64String (const Processor* p, bool scriptContentOnly);

    /** Restores the module from a text form, under the id stored in it, and then gives the module
        its own id back. A text that is no valid encoding of a compressed tree leaves the module
        untouched and fails.
    */
    juce::Result restoreFromBase64String (Processor* p, const juce::String& base64State, bool scriptContentOnly);

    /** The root when it has the id, otherwise the first module below it in walk order with the
        id (exact, case-sensitive), or null.
    */
    Processor* getFirstProcessorWithName (Processor* root, const juce::String& name);

    /** The module's parent, or with `parentSynth` its nearest sound generator above it; found
        through the parent references, or by searching the whole tree when they give none. Null
        for the root and for a module outside the tree.
    */
    Processor* findParentProcessor (Processor* p, bool parentSynth);

    /** An id for a module already in the tree: its name without the trailing number, followed by
        the number of modules, from the root to this one in walk order, that share that stripped
        name; stepped on while another module has that id. The root keeps its id. An empty name
        stands for the module's own id; the name itself is not changed.
    */
    juce::String getUniqueModuleId (Processor* p, juce::String& name);

    /** Adds to `count` the modules from `p` on, in walk order up to and including `stop`, whose
        stripped id equals `baseName`. Returns false once `stop` was reached.
    */
    bool countModulesWithBaseId (int& count, Processor* p, Processor* stop, const juce::String& baseName);

    /** The attribute index of a parameter id: -2, -3 and -4 for "Intensity", "Bypass" and
        "Enabled" on any module, else the first attribute with that name, or -1.
    */
    int getAttributeIndexForParameterId (const Processor* p, const juce::Identifier& id);
}

} // namespace quor
