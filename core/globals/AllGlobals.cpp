#include "core/globals/AllGlobals.h"

namespace quor::ParameterTypeIds
{

juce::Identifier getTypeName (juce::uint8 typeByte)
{
    switch (typeByte)
    {
        case 0:     return undefined;
        case 1:     return Int;
        case 2:     return Double;
        case 3:     return number;              // int or double
        case 4:     return string;
        case 7:     return Colour;              // int, double or string
        case 8:     return Array;
        case 9:     return IndexOrArray;        // int or Array
        case 16:    return Buffer;
        case 24:    return AudioData;           // Array or Buffer
        case 28:    return ObjectWithLength;    // string, Array or Buffer
        case 32:    return JSON;
        case 64:    return ScriptObject;
        case 96:    return object;              // JSON or ScriptObject
        case 128:   return Function;
        case 252:   return ComplexType;         // every flag from string to Function
        default:    return juce::Identifier ("Unknown");
    }
}

} // namespace quor::ParameterTypeIds
