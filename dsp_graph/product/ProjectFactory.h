#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace project
{

/** The product's library of compiled nodes, listed by id. The product ships its network
    "VidedozUZ" a second time here, so that a network asked for by that id exists even when the
    project holds no network file of it.

    Each owner creates its own with `createStaticFactory`; it holds no shared state. Any thread
    but the audio thread.
*/
class Factory
{
public:
    Factory()
    {
        ids.add ("VidedozUZ");
    }

    virtual ~Factory() = default;

    int getNumNodes() const noexcept                { return ids.size(); }
    juce::String getId (int index) const            { return ids[index]; }

private:
    juce::StringArray ids;

    JUCE_DECLARE_NON_COPYABLE (Factory)
};

/** A fresh library, owned by the caller. */
inline std::unique_ptr<Factory> createStaticFactory()
{
    return std::make_unique<Factory>();
}

} // namespace project
