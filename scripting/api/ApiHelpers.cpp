#include "scripting/api/ApiHelpers.h"

#include "core/module_model/RestorableObject.h"

namespace quor
{

juce::var ApiHelpers::getJSONFromRestorableObject (const RestorableObject& restorable)
{
    juce::DynamicObject::Ptr object = new juce::DynamicObject();
    const auto tree = restorable.exportAsValueTree();

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        object->setProperty (name, tree.getProperty (name));
    }

    return juce::var (object.get());
}

} // namespace quor
