#include "ui/complex_data/ComplexDataUIUpdaterBase.h"

#include "core/runtime/PooledUIUpdater.h"

#include <cstring>

namespace quor
{

namespace
{
    // The pending word: payload in bits 0-31, event type in bits 32-33, payload kind in 34-35.
    enum PayloadKind : juce::uint64
    {
        voidPayload = 0,
        intPayload,
        floatPayload,
        boolPayload
    };

    constexpr int typeShift = 32;
    constexpr int kindShift = 34;
}

//==============================================================================
/** Delivers the pending event of its owner on each tick of the interface timer. */
class ComplexDataUIUpdaterBase::Updater : public PooledUIUpdater::SimpleTimer
{
public:
    Updater (ComplexDataUIUpdaterBase& owner, PooledUIUpdater* u)
        : SimpleTimer (u, true), parent (owner)
    {
    }

    // Nothing may follow the delivery: a listener may stop this timer from within it.
    void timerCallback() override      { parent.deliverPendingEvent(); }

private:
    ComplexDataUIUpdaterBase& parent;
};

//==============================================================================
ComplexDataUIUpdaterBase::EventListener::~EventListener()
{
    masterReference.clear();
}

ComplexDataUIUpdaterBase::ComplexDataUIUpdaterBase() = default;

ComplexDataUIUpdaterBase::~ComplexDataUIUpdaterBase()
{
    // Outside the mutex: stopping takes the interface updater's timer lock, and a tick takes
    // that lock before this one.
    updater.reset();

    const juce::ScopedLock sl (lock);

    for (auto& l : listeners)
        l = nullptr;

    numListeners = 0;
}

//==============================================================================
ComplexDataUIUpdaterBase::PendingWord ComplexDataUIUpdaterBase::encode (EventType type, const juce::var& value) noexcept
{
    juce::uint64 kind = voidPayload;
    juce::uint32 payload = 0;

    if (value.isBool())
    {
        kind = boolPayload;
        payload = static_cast<bool> (value) ? 1u : 0u;
    }
    else if (value.isInt() || value.isInt64())
    {
        kind = intPayload;
        payload = static_cast<juce::uint32> (static_cast<int> (value));
    }
    else if (value.isDouble())
    {
        kind = floatPayload;
        const auto f = static_cast<float> (static_cast<double> (value));
        std::memcpy (&payload, &f, sizeof (payload));
    }

    return (static_cast<juce::uint64> (type) << typeShift) | (kind << kindShift) | payload;
}

ComplexDataUIUpdaterBase::EventType ComplexDataUIUpdaterBase::getType (PendingWord word) noexcept
{
    return static_cast<EventType> ((word >> typeShift) & 3u);
}

juce::var ComplexDataUIUpdaterBase::decodeValue (PendingWord word)
{
    const auto payload = static_cast<juce::uint32> (word & 0xffffffffu);

    switch ((word >> kindShift) & 3u)
    {
        case intPayload:    return static_cast<int> (payload);
        case boolPayload:   return payload != 0;
        case floatPayload:
        {
            float f;
            std::memcpy (&f, &payload, sizeof (f));
            return static_cast<double> (f);
        }
        default:            return {};
    }
}

//==============================================================================
void ComplexDataUIUpdaterBase::post (EventType type, PendingWord word) noexcept
{
    auto current = pendingEvent.load();

    do
    {
        if (getType (current) > type)
            return;
    }
    while (! pendingEvent.compare_exchange_weak (current, word));
}

void ComplexDataUIUpdaterBase::sendDisplayIndexMessage (float position) noexcept
{
    lastDisplayValue.store (position, std::memory_order_relaxed);
    post (EventType::DisplayIndex, encode (EventType::DisplayIndex, static_cast<double> (position)));
}

void ComplexDataUIUpdaterBase::sendMessage (EventType type, const juce::var& value,
                                            juce::NotificationType notification, bool forceUpdate)
{
    if (notification == juce::dontSendNotification || type == EventType::Idle)
        return;

    if (type == EventType::DisplayIndex)
        lastDisplayValue.store (static_cast<float> (static_cast<double> (value)), std::memory_order_relaxed);

    const auto word = encode (type, value);

    if (notification != juce::sendNotificationSync)
    {
        post (type, word);
        return;
    }

    if (! forceUpdate)
    {
        const auto pending = pendingEvent.load();

        // The tick will deliver an event that covers this one.
        if (getType (pending) > type || pending == word)
            return;
    }

    {
        const juce::ScopedLock sl (lock);

        // Listeners added during the delivery wait for the next event.
        const auto numToCall = numListeners.load();

        for (int i = 0; i < numToCall; ++i)
        {
            const auto ref = listeners[(size_t) i];

            if (auto* l = ref.get())
                l->onComplexDataEvent (type, value);

            if (type != EventType::DisplayIndex)
                if (auto* l = ref.get())
                    l->onComplexDataEvent (EventType::DisplayIndex, static_cast<double> (getLastDisplayValue()));
        }
    }

    // Only the event just delivered is done with; anything else posted meanwhile stays pending.
    auto delivered = word;
    pendingEvent.compare_exchange_strong (delivered, 0);
}

void ComplexDataUIUpdaterBase::deliverPendingEvent()
{
    // Without listeners the event stays pending for the first one that comes.
    if (numListeners.load() == 0)
        return;

    const auto word = pendingEvent.exchange (0);

    if (getType (word) != EventType::Idle)
        sendMessage (getType (word), decodeValue (word), juce::sendNotificationSync, true);
}

//==============================================================================
void ComplexDataUIUpdaterBase::removeSlot (int index)
{
    const auto last = --numListeners;
    listeners[(size_t) index] = listeners[(size_t) last];

    // A delivery in progress reads up to its own count: the vacated slot must read empty.
    listeners[(size_t) last] = nullptr;
}

void ComplexDataUIUpdaterBase::removeDeadListeners()
{
    for (int i = 0; i < numListeners;)
    {
        if (listeners[(size_t) i].get() == nullptr)
            removeSlot (i);
        else
            ++i;
    }
}

bool ComplexDataUIUpdaterBase::addEventListener (EventListener* l)
{
    if (l == nullptr)
        return false;

    {
        const juce::ScopedLock sl (lock);

        removeDeadListeners();

        for (int i = 0; i < numListeners; ++i)
            if (listeners[(size_t) i].get() == l)
                return true;

        if (numListeners >= maxNumListeners)
            return false;

        listeners[(size_t) numListeners++] = l;
    }

    startUpdaterIfNeeded();
    return true;
}

void ComplexDataUIUpdaterBase::removeEventListener (EventListener* l)
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < numListeners;)
    {
        if (listeners[(size_t) i].get() == l)
            removeSlot (i);
        else
            ++i;
    }
}

int ComplexDataUIUpdaterBase::getNumListeners() const
{
    const juce::ScopedLock sl (lock);
    return numListeners.load();
}

void ComplexDataUIUpdaterBase::setGlobalUIUpdater (PooledUIUpdater* newUpdater)
{
    {
        const juce::ScopedLock sl (lock);

        if (globalUIUpdater.load() != nullptr)
            return;

        globalUIUpdater = newUpdater;
    }

    startUpdaterIfNeeded();
}

void ComplexDataUIUpdaterBase::startUpdaterIfNeeded()
{
    // Called outside the mutex: starting takes the interface updater's timer lock, which a tick
    // holds while it takes the mutex. Once started the timer runs for the object's lifetime; a
    // tick without listeners or events costs one atomic read.
    auto* u = globalUIUpdater.load();

    if (u == nullptr || numListeners.load() == 0 || updaterCreated.exchange (true))
        return;

    updater = std::make_unique<Updater> (*this, u);
}

} // namespace quor
