#pragma once

#include "ui/complex_data/SimpleRingBuffer.h"

namespace dravix::envelope::pimpl
{

/** The shared base of the attack/release envelope nodes, as far as their display needs it: the
    node writes its envelope into a ring buffer whose policy can point back at it.
*/
class simple_ar_base : public quor::SimpleRingBuffer::WriterBase
{
public:
    /** The attack/release display policy (class index 2001). Message thread. */
    class PropertyObject : public quor::SimpleRingBuffer::PropertyObject
    {
    public:
        static constexpr int classIndex = 2001;

        explicit PropertyObject (quor::SimpleRingBuffer::WriterBase* w)
            : quor::SimpleRingBuffer::PropertyObject (w)
        {
            if (dynamic_cast<simple_ar_base*> (w) != nullptr)
                envelope = w;
        }

        int getClassIndex() const override      { return classIndex; }

        /** The envelope that writes into the buffer, when the writer is one and still lives. */
        simple_ar_base* getEnvelope() const     { return static_cast<simple_ar_base*> (envelope.get()); }

    private:
        juce::WeakReference<quor::SimpleRingBuffer::WriterBase> envelope;
    };
};

/** The shared base of the AHDSR envelope nodes, as far as their display needs it. */
class ahdsr_base : public quor::SimpleRingBuffer::WriterBase
{
public:
    /** The AHDSR display policy (class index 2002): a ring of one channel holding the nine
        envelope values the graph draws. Message thread.
    */
    class AhdsrRingBufferProperties : public quor::SimpleRingBuffer::PropertyObject
    {
    public:
        static constexpr int classIndex = 2002;
        static constexpr int numDisplayValues = 9;

        explicit AhdsrRingBufferProperties (quor::SimpleRingBuffer::WriterBase* w)
            : quor::SimpleRingBuffer::PropertyObject (w)
        {
        }

        int getClassIndex() const override      { return classIndex; }

        bool validateInt (const juce::Identifier& id, int& value) const override
        {
            if (id != juce::Identifier ("BufferLength") && id != juce::Identifier ("NumChannels"))
                return false;

            const auto required = id == juce::Identifier ("BufferLength") ? numDisplayValues : 1;
            // Reports a change, so that installing the policy gives the ring its fixed size.
            const auto changed = value != required;
            value = required;
            return changed;
        }
    };
};

} // namespace dravix::envelope::pimpl
