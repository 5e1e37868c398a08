#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quor
{

/** Builds named icon paths on demand. Every editor area that needs icons owns a factory derived
    from this. A factory lists each id its `createPath` compares with, so after one call it knows
    them all. Message thread.
*/
class PathFactory
{
public:
    /** An icon id in its normalised form and the text shown for it. */
    struct Description
    {
        juce::String url;
        juce::String description;
    };

    /** The name of the icon set. */
    virtual juce::String getId() const                          { return {}; }
    virtual ~PathFactory() = default;

    /** The path of `id`; empty for an unknown id. */
    virtual juce::Path createPath (const juce::String& id) const = 0;

    virtual juce::Array<Description> getDescription() const     { return {}; }

    /** Every id compared with so far, in the order first compared, each once. */
    const juce::StringArray& getIds() const noexcept            { return ids; }

    /** Scales `p` in place to fit `area`, proportions kept and centred. A path or area holding an
        infinite, NaN or subnormal number, an area without positive size or a path without
        positive bounds leaves the path as it was.
    */
    static void scalePath (juce::Path& p, juce::Rectangle<float> area);

protected:
    /** Lists `id` and returns whether it is the wanted one (case-sensitive). */
    bool matches (const juce::String& wanted, const juce::String& id) const
    {
        ids.addIfNotAlreadyThere (id);
        return wanted == id;
    }

private:
    mutable juce::StringArray ids;
};

/** The symbols of the module chains and module kinds ("midi", "fx", "envelope", ...). Ids are
    accepted as written in links ("Master Effects" gives "master-effects"). Message thread.
*/
class ChainBarPathFactory : public PathFactory
{
public:
    juce::String getId() const override                         { return "Processor Icons"; }
    juce::Path createPath (const juce::String& id) const override;
};

} // namespace quor
