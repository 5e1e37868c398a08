#pragma once

#include "core/module_model/Processor.h"

namespace quor
{

/** A snapshot of the modules of one kind below a root: every module that is a T, depth first, a
    module before its children, children in child order (internal chains first), the root
    included when it is a T.

    The snapshot is collected under the controller's iterator lock, then handed out without any
    lock; modules deleted meanwhile are skipped, modules added later are not in it. It holds only
    weak references. Build and use it on the message thread or a worker thread, never on the
    audio thread.
*/
template <class T>
class Processor::Iterator
{
public:
    explicit Iterator (Processor* root)
    {
        collectForIterator (root, processors, [] (Processor* p) { return dynamic_cast<T*> (p) != nullptr; });
    }

    /** The next entry that still lives, or null at the end. */
    T* getNextProcessor()
    {
        while (index < processors.size())
            if (auto* p = processors.getReference (index++).get())
                return dynamic_cast<T*> (p);

        return nullptr;
    }

private:
    WeakList processors;
    int index = 0;

    JUCE_DECLARE_NON_COPYABLE (Iterator)
};

} // namespace quor
