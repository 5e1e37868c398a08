#pragma once

#include <juce_core/juce_core.h>

/*  The first of the three layers of shared global constants. Code that only locates samples in
    monolith files includes this one; SharedGlobals.h adds the second layer and AllGlobals.h the
    third.

    Every shared identifier constant is a juce::Identifier with internal linkage, so each
    translation unit builds its own copy while the program loads and no unit depends on another
    unit's initialisation order. The texts are pooled by JUCE, so copies from different units
    compare equal to each other and to any identifier made at run time from the same text: a
    key written under one group's constant is found under another group's constant with the same
    text. Constants are named after their texts. They are never changed after loading, so every
    thread, the audio thread included, may read and compare them without locking or allocating.

    Each group is also listed as a macro of its names, in declaration order, so that the lists can
    be walked where a group's full contents matter.
*/

/** Declares one shared identifier constant named after its text. */
#define QUOR_DECLARE_ID(name) static const juce::Identifier name (#name);

/** Declares one shared identifier constant whose text is a reserved word of C++. */
#define QUOR_DECLARE_NAMED_ID(name, text) static const juce::Identifier name (text);

/** Per-sample keys of a sample map that locate a sample inside a monolith sample file, with the
    sample's file name and sample rate. "MonolitSplitParts" is stored in that spelling.
*/
#define QUOR_MONOLITH_INFO_IDS(X) \
    X (MonolithSplitAmount) X (MonolithSplitIndex) X (MonolithReference) X (MonolitSplitParts) \
    X (MonolithLength) X (MonolithOffset) X (FileName) X (SampleRate)

namespace quor::MonolithInfoIds
{
QUOR_MONOLITH_INFO_IDS (QUOR_DECLARE_ID)
} // namespace quor::MonolithInfoIds
