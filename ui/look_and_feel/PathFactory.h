#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor
{

/** The base of factories that build named icon paths. A factory records every id it was asked
    for. Message thread.
*/
class PathFactory
{
public:
    virtual juce::String getId() const                      { return {}; }
    virtual ~PathFactory() = default;
    virtual juce::Path createPath (const juce::String& id) const = 0;
    virtual juce::StringArray getIdList() const             { return {}; }
    virtual juce::StringArray getRequestedIds() const       { return requestedIds; }

protected:
    /** Adds the id to the requested ids unless it is listed. */
    void recordRequest (const juce::String& id) const       { requestedIds.addIfNotAlreadyThere (id); }

private:
    mutable juce::StringArray requestedIds;
};

/** The symbols of the modulator kinds drawn in chain bars: "voice-start-modulator",
    "time-variant-modulator" and "envelope". Message thread.
*/
class ChainBarPathFactory : public PathFactory
{
public:
    juce::String getId() const override                     { return "ChainBar"; }
    juce::Path createPath (const juce::String& id) const override;
};

} // namespace quor
