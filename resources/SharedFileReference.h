#pragma once

#include <juce_core/juce_core.h>

namespace quor
{

/** The data of a pooled MIDI file or text, shared by every copy: all holders of a pool entry see
    a re-read at once.

    A value type holding one counted pointer; copies share the object. The object is created with
    the reference and never replaced, so the pointer itself may be read on any thread; the data
    inside belongs to the pool's loading threads while they decode it.

    @code
    SharedFileReference<juce::String> text;
    auto copy = text;
    text.get()->data = "x";     // copy.get()->data is "x" as well
    @endcode
*/
template <class DataType>
class SharedFileReference
{
public:
    struct SharedObject : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<SharedObject>;

        DataType data;
        juce::String id;
    };

    /** Holds a new object with default data and an empty id. */
    SharedFileReference() : object (new SharedObject()) {}

    SharedObject* get() const noexcept              { return object.get(); }
    SharedObject* operator->() const noexcept       { return object.get(); }

    DataType& getData() const noexcept              { return object->data; }
    const juce::String& getId() const noexcept      { return object->id; }

private:
    typename SharedObject::Ptr object;
};

} // namespace quor
