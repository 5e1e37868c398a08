#include "scripting/engine/ExpressionTreeBuilder.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/JavascriptNamespace.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
    /** An API class with a constant and methods of two arities, for the names the input uses. */
    struct FuzzApi : public quor::ApiClass
    {
        FuzzApi() : ApiClass (1)
        {
            addConstant ("Value", 1);
            addFunction0 ("zero", [] (ApiClass*) -> juce::var { return 0; });
            addFunction2 ("two", [] (ApiClass*, const juce::var& a, const juce::var&) -> juce::var { return a; });
        }

        juce::Identifier getObjectName() const override    { return "Api"; }
    };
}

// Tokeniser and parser on arbitrary text: every input must end in a tree or a script error,
// never a crash, a sanitizer report, a hang or a stack overflow. Project-script includes resolve
// to a script that includes itself; file includes are left out, as they would read the disk.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using RootObject = quor::QuorJavascriptEngine::RootObject;

    // Script text reaches the parser as a juce::String, whose operations assume valid UTF-8 that
    // ends at its first zero byte.
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto length = static_cast<int> (std::find (bytes, bytes + size, '\0') - bytes);

    if (! juce::CharPointer_UTF8::isValidString (bytes, length))
        return 0;

    const auto text = juce::String::fromUTF8 (bytes, length);

    if (text.contains ("include") && (text.contains ("/") || text.contains ("~")))
        return 0;

    quor::QuorJavascriptEngine engine;
    engine.registerApiClass (new FuzzApi());

    auto& specialData = engine.getRootObject()->getSpecialData();
    specialData.globals = new juce::DynamicObject();
    specialData.globals->setProperty ("g", 1);
    specialData.callbacks.add (new RootObject::Callback ("onNoteOn", 1));
    specialData.callbacks.add (new RootObject::Callback ("onControl", 2));
    specialData.constObjects.add ({ "c", 2 });
    specialData.varRegister.addRegister ("r", 3);
    specialData.externalScriptResolver = [] (const juce::String& reference) { return "include(\"" + reference + "\"); a;"; };
    specialData.warningHandler = [] (const juce::String&) {};

    try
    {
        RootObject::ExpressionTreeBuilder builder (text, {});
        builder.setupRootObject (specialData);
        builder.parseScript();
    }
    catch (const RootObject::Error&)
    {
    }

    return 0;
}
