#include "core/module_model/Processor.h"

namespace quor
{

Processor::Processor()
{
    // Creates the weak-reference holder now, on the constructing thread, so that the first weak
    // reference taken later on another thread neither allocates nor races with a second one.
    masterReference.getSharedPointer (this);
}

Processor::~Processor()
{
    masterReference.clear();
}

void Processor::setIsOnAir (bool isBeingProcessedInAudioThread)
{
    onAir = isBeingProcessedInAudioThread;

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = getChildProcessor (i))
            child->setIsOnAir (isBeingProcessedInAudioThread);
}

void Processor::setMarkedForDeletion()
{
    markedForDeletion = true;

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = getChildProcessor (i))
            child->setMarkedForDeletion();
}

} // namespace quor
