#include "core/module_model/FactoryType.h"

#include "core/module_model/Processor.h"

namespace quor
{

FactoryType::FactoryType (Processor* ownerProcessor)
    : owner (ownerProcessor)
{
}

FactoryType::~FactoryType()
{
    ownedConstrainer.reset();
    owner = nullptr;
}

Processor* FactoryType::getOwner() const
{
    return owner.get();
}

int FactoryType::fillPopupMenu (juce::PopupMenu& m, int startIndex)
{
    auto types = getAllowedTypes();

    for (int i = 0; i < types.size(); ++i)
        types.getReference (i).index = i;

    struct ByName
    {
        static int compareElements (const ProcessorEntry& a, const ProcessorEntry& b)
        {
            return a.name.compareNatural (b.name);
        }
    };

    ByName sorter;
    types.sort (sorter, true);

    for (const auto& t : types)
        m.addItem (startIndex + t.index, t.name, true, false);

    return startIndex + types.size();
}

int FactoryType::getProcessorTypeIndex (const juce::Identifier& typeId) const
{
    const auto& table = getTypeNames();

    for (int i = 0; i < table.size(); ++i)
        if (table.getReference (i).type == typeId)
            return i;

    return -1;
}

int FactoryType::getNumProcessors()
{
    return getAllowedTypes().size();
}

bool FactoryType::allowType (const juce::Identifier& typeId)
{
    if (constrainer != nullptr && ! constrainer->allowType (typeId))
        return false;

    return getProcessorTypeIndex (typeId) != -1;
}

juce::Array<FactoryType::ProcessorEntry> FactoryType::getAllowedTypes()
{
    juce::Array<ProcessorEntry> allowed;

    for (const auto& entry : getTypeNames())
        if (allowType (entry.type))
            allowed.add (entry);

    return allowed;
}

void FactoryType::setConstrainer (Constrainer* newConstrainer, bool takeOwnership)
{
    constrainer = newConstrainer;

    if (takeOwnership && newConstrainer != ownedConstrainer.get())
        ownedConstrainer.reset (newConstrainer);
}

} // namespace quor
