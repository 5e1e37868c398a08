#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace quor
{

class MainController;
class Modulator;
class Processor;

/** The shared part of the modulators that compute no signal of their own but take the signal of
    a modulator inside a global modulator container elsewhere in the tree. It names its source
    with a connection text, the container's id and the source's id joined by a colon, and holds
    both weakly, so that a deleted container or source simply leaves it unconnected.

    Mixed into the four global modulator modules, which own it. Connected on the message thread
    or on the thread that loads a preset, never on the audio thread.
*/
class GlobalModulator
{
public:
    explicit GlobalModulator (MainController* mc);
    virtual ~GlobalModulator();

    /** Connects to the modulator with the text's second id inside the global modulator
        container with its first id; when several containers share the id, the last one in
        tree order wins. False when no such container or no such modulator exists: the
        previous connection then stays as it was. An empty text succeeds and changes nothing.
    */
    bool connectToGlobalModulator (const juce::String& connectionText);

    /** Forgets the container and the source. */
    void disconnect();

    /** True while both the container and the source still exist. */
    bool isConnected() const;

    Processor* getConnectedContainer() const;
    Modulator* getOriginalModulator() const;

    /** A stored connection that could not be made yet; retried once the tree is complete. */
    const juce::String& getPendingConnection() const noexcept   { return pendingConnection; }
    void clearPendingConnection()                               { pendingConnection = {}; }

protected:
    /** Reads the stored connection and tries it at once; a failed one is kept as pending. The
        module's restore calls it after its modulator base has restored.
    */
    void loadFromValueTree (const juce::ValueTree& v);

private:
    MainController* const controller;
    juce::String pendingConnection;
    juce::WeakReference<Processor> container;
    juce::WeakReference<Processor> source;

    JUCE_DECLARE_NON_COPYABLE (GlobalModulator)
};

} // namespace quor
