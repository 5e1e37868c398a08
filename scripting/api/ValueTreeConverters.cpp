#include "scripting/api/ValueTreeConverters.h"

#include <cstdint>
#include <limits>

namespace quor
{

namespace
{
const juce::Identifier valueProperty ("value");

void appendList (juce::ValueTree& parent, const juce::Identifier& type, const juce::var& array, int listDepth);

/** Fills a tree lying at the depth; nested trees beyond the maximum depth are left out. */
void fillTree (juce::ValueTree& tree, const juce::var& value, int depth)
{
    auto* object = value.getDynamicObject();

    if (object == nullptr)
        return;

    for (const auto& property : object->getProperties())
    {
        if (property.value.isArray())
        {
            if (depth < ValueTreeConverters::maximumNestingDepth)
                appendList (tree, property.name, property.value, depth + 1);
        }
        else if (property.value.isObject())
        {
            if (depth < ValueTreeConverters::maximumNestingDepth)
            {
                juce::ValueTree child (property.name);
                fillTree (child, property.value, depth + 1);
                tree.appendChild (child, nullptr);
            }
        }
        else
        {
            tree.setProperty (property.name, property.value, nullptr);
        }
    }
}

/** Appends a list tree that lies at the depth; its elements lie one level below it. */
void appendList (juce::ValueTree& parent, const juce::Identifier& type, const juce::var& array, int listDepth)
{
    juce::ValueTree list (type);
    const auto elementDepth = listDepth + 1;

    if (auto* elements = array.getArray(); elements != nullptr && elementDepth <= ValueTreeConverters::maximumNestingDepth)
    {
        for (const auto& element : *elements)
        {
            juce::ValueTree elementTree (type);

            if (element.isArray())
            {
                if (elementDepth < ValueTreeConverters::maximumNestingDepth)
                    appendList (elementTree, type, element, elementDepth + 1);
            }
            else if (element.isObject())
            {
                fillTree (elementTree, element, elementDepth);
            }
            else
            {
                elementTree.setProperty (valueProperty, element, nullptr);
            }

            list.appendChild (elementTree, nullptr);
        }
    }

    parent.appendChild (list, nullptr);
}

/** The integer of an optional sign and the digits that follow it, saturated at the 64-bit range. */
juce::var readInteger (const juce::String& text)
{
    auto t = text.getCharPointer();
    const auto negative = *t == '-';

    if (negative)
        ++t;

    constexpr auto limit = (std::uint64_t) std::numeric_limits<std::int64_t>::max();
    std::uint64_t magnitude = 0;

    for (; *t >= '0' && *t <= '9'; ++t)
        magnitude = juce::jmin (limit, magnitude * 10 + (std::uint64_t) (*t - '0'));

    if (magnitude < (std::uint64_t (1) << 31))
        return negative ? -(int) magnitude : (int) magnitude;

    return negative ? -(juce::int64) magnitude : (juce::int64) magnitude;
}
} // namespace

//==============================================================================
juce::ValueTree ValueTreeConverters::convertDynamicObjectToValueTree (const juce::var& value, const juce::Identifier& type)
{
    if (value.isArray())
    {
        juce::ValueTree holder ("Holder");
        appendList (holder, type, value, 0);
        auto list = holder.getChild (0);
        holder.removeChild (list, nullptr);
        return list;
    }

    juce::ValueTree tree (type);
    fillTree (tree, value, 0);
    return tree;
}

void ValueTreeConverters::convertArrayToListChild (juce::ValueTree& parent, const juce::Identifier& type, const juce::var& array)
{
    appendList (parent, type, array, 1);
}

void ValueTreeConverters::convertObjectToTreeContent (juce::ValueTree& tree, const juce::var& value)
{
    fillTree (tree, value, 0);
}

juce::var ValueTreeConverters::convertValueTreeToDynamicObject (const juce::ValueTree& tree)
{
    if (isArrayLikeTree (tree))
    {
        juce::Array<juce::var> elements;

        for (const auto& child : tree)
        {
            if (child.getNumProperties() == 1 && child.getPropertyName (0) == valueProperty)
                elements.add (convertNumericString (child.getProperty (valueProperty)));
            else
                elements.add (convertValueTreeToDynamicObject (child));
        }

        return elements;
    }

    juce::DynamicObject::Ptr object = new juce::DynamicObject();

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        object->setProperty (name, convertNumericString (tree.getProperty (name)));
    }

    for (const auto& child : tree)
        object->setProperty (child.getType(), convertValueTreeToDynamicObject (child));

    return juce::var (object.get());
}

juce::ValueTree ValueTreeConverters::convertVarArrayToFlatValueTree (const juce::var& array, const juce::Identifier& rootType, const juce::Identifier& childType)
{
    juce::ValueTree root (rootType);

    if (auto* elements = array.getArray())
    {
        for (const auto& element : *elements)
        {
            juce::ValueTree child (childType);

            if (auto* object = element.getDynamicObject())
                for (const auto& property : object->getProperties())
                    child.setProperty (property.name, property.value, nullptr);

            root.appendChild (child, nullptr);
        }
    }

    return root;
}

bool ValueTreeConverters::isArrayLikeTree (const juce::ValueTree& tree)
{
    if (! tree.isValid() || tree.getNumChildren() == 0 || tree.getNumProperties() != 0)
        return false;

    const auto firstType = tree.getChild (0).getType();

    if (tree.getNumChildren() == 1)
        return firstType == tree.getType();

    for (const auto& child : tree)
        if (child.getType() != firstType)
            return false;

    return true;
}

juce::var ValueTreeConverters::convertNumericString (const juce::var& value)
{
    if (! value.isString())
        return value;

    const auto text = value.toString();

    if (text.isEmpty())
        return value;

    int numDigits = 0;
    int numOthers = 0;
    bool otherIsDot = false;

    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
    {
        const auto c = *t;

        if ((c >= '0' && c <= '9') || c == '-')
        {
            ++numDigits;
            continue;
        }

        if (++numOthers > 1)
            return value;

        otherIsDot = c == '.';
    }

    if (numDigits > 0 && numOthers == 0)
        return readInteger (text);

    if (numDigits > 0 && numOthers == 1 && otherIsDot)
        return text.getDoubleValue();

    return value;
}

} // namespace quor
