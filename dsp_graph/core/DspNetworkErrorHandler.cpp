#include "dsp_graph/core/DspNetwork.h"

namespace dravix
{

DspNetwork::ErrorHandler::ErrorHandler()
{
    broadcaster.setEnableQueue (true);
}

DspNetwork::ErrorHandler::~ErrorHandler() = default;

void DspNetwork::ErrorHandler::publishCount()
{
    numEntries.store (entries.size(), std::memory_order_release);
}

void DspNetwork::ErrorHandler::addError (NodeBase* n, Error e, const juce::String& m)
{
    {
        const juce::ScopedLock sl (lock);
        customMessage = m;

        for (auto& entry : entries)
        {
            if (entry.node.get() == n && (n != nullptr || ! entry.hadNode))
            {
                entry.error = e;
                return;
            }
        }

        entries.add ({ n, e, n != nullptr });
        currentError = { n, e };
        publishCount();
    }

    broadcaster.sendMessage (juce::sendNotificationAsync, n, e);
}

void DspNetwork::ErrorHandler::removeError (NodeBase* n, int c)
{
    std::pair<NodeBase*, Error> toSend;
    bool removed = false;

    {
        const juce::ScopedLock sl (lock);
        customMessage = {};

        for (int i = entries.size(); --i >= 0;)
        {
            const auto& entry = entries.getReference (i);
            auto* node = entry.node.get();
            const bool gone = entry.hadNode && node == nullptr;
            const auto code = entry.error.error;
            const bool isHint = code == Error::CableModeHint || code == Error::SoftBypassRequired;
            const bool codeMatches = code == c || (c == allCodes && ! isHint);
            const bool nodeMatches = n == nullptr || (node == n && ! gone);

            if (gone || (codeMatches && nodeMatches))
            {
                entries.remove (i);
                removed = true;
            }
        }

        if (! removed)
            return;

        if (entries.isEmpty())
            currentError = { nullptr, Error() };
        else
            currentError = { entries.getLast().node.get(), entries.getLast().error };

        toSend = currentError;
        publishCount();
    }

    broadcaster.sendMessage (juce::sendNotificationAsync, toSend.first, toSend.second);
}

juce::Array<DspNetwork::ErrorHandler::Entry> DspNetwork::ErrorHandler::getEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries;
}

Error DspNetwork::ErrorHandler::getErrorFor (NodeBase* n) const
{
    const juce::ScopedLock sl (lock);

    for (const auto& entry : entries)
        if (entry.node.get() == n && (n != nullptr || ! entry.hadNode))
            return entry.error;

    return {};
}

juce::String DspNetwork::ErrorHandler::getErrorMessage (NodeBase* n) const
{
    const juce::ScopedLock sl (lock);

    for (const auto& entry : entries)
        if (n != nullptr && entry.node.get() == n)
            return getErrorMessage (entry, customMessage);

    return {};
}

juce::String DspNetwork::ErrorHandler::getCustomMessage() const
{
    const juce::ScopedLock sl (lock);
    return customMessage;
}

std::pair<NodeBase*, Error> DspNetwork::ErrorHandler::getCurrentError() const
{
    const juce::ScopedLock sl (lock);
    return currentError;
}

juce::String DspNetwork::ErrorHandler::getErrorMessage (const Entry& entry, const juce::String& message)
{
    auto* node = entry.node.get();

    if (node == nullptr || entry.error.error == Error::None)
        return {};

    return node->getId() + " - " + (message.isNotEmpty() ? message : Error::getErrorMessage (entry.error));
}

} // namespace dravix
