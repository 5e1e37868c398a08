#pragma once

#include "scripting/engine/QuorJavascriptEngine.h"

#include <functional>
#include <memory>

namespace quor
{

/** The 32 register slots of a namespace: values that scripts read and write by a slot resolved
    at parse time, so that reading one never searches by name.

    Owned by its namespace; the slots never move, so syntax nodes keep pointers into them. Names
    are set while parsing; values are read and written by the thread that runs the script.
*/
class VarRegister
{
public:
    static constexpr int numRegisters = 32;

    /** Slot 0-31 holding the name, else -1. */
    int getRegisterIndex (const juce::Identifier& name) const noexcept;

    /** Puts the name into the first free slot (or finds its slot); -1 when all are taken. */
    int addRegister (const juce::Identifier& name, const juce::var& value);

    juce::var* getSlot (int index) noexcept     { return juce::isPositiveAndBelow (index, numRegisters) ? values + index : nullptr; }
    juce::Identifier getName (int index) const  { return juce::isPositiveAndBelow (index, numRegisters) ? names[index] : juce::Identifier(); }

private:
    juce::var values[numRegisters];
    juce::Identifier names[numRegisters];
};

/** A namespace of a script: its constants, its registers and what the debugger shows of them.
    The root namespace is the engine's `QuorSpecialData`; the others are made by the pre-pass over
    the script and kept alive by the root's list.

    Filled while parsing on the compiling thread under the script lock; read by the running
    script afterwards. Weakly referenceable, so that a constant reference outlives it safely.
*/
struct QuorJavascriptEngine::RootObject::JavascriptNamespace : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<JavascriptNamespace>;

    explicit JavascriptNamespace (const juce::Identifier& namespaceId);
    ~JavascriptNamespace() override;

    struct ConstEntry
    {
        juce::Identifier name;
        juce::var value;
    };

    struct DefinitionLocation
    {
        juce::String externalFile;
        int charIndex = 0;
    };

    /** The index of the constant of that name, or -1. */
    int getConstIndex (const juce::Identifier& name) const noexcept;

    /** Whether the namespace declares the name as a register (0) or a constant (1); inline
        functions (2) are not declared by any namespace yet.
    */
    bool declares (int kind, const juce::Identifier& name) const noexcept;

    juce::Identifier id;
    juce::Array<ConstEntry> constObjects;
    juce::Array<DefinitionLocation> constLocations;
    VarRegister varRegister;
    juce::Array<DefinitionLocation> registerLocations;
    juce::HashMap<juce::String, juce::String> comments;
    DefinitionLocation namespaceLocation;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptNamespace)
};

/** A callback that the script processor declares and the script defines as a function of that
    name: its parameters, locals and body.

    Owned by the root data. The parser fills it on the compiling thread; the body and the
    parameter values are used by the thread that runs the callback.
*/
struct QuorJavascriptEngine::RootObject::Callback
{
    static constexpr int maxParameters = 4;

    Callback (const juce::Identifier& callbackName, int numParameters);
    ~Callback();

    /** The slot of the parameter of that name, or null. */
    juce::var* getParameterSlot (const juce::Identifier& parameterName) noexcept;

    juce::Identifier name;
    int numArgs = 0;
    juce::Identifier parameters[maxParameters];
    juce::var parameterValues[maxParameters];
    juce::NamedValueSet localValues;
    std::unique_ptr<BlockStatement> body;

    /** True when the body holds at least one ordinary statement. */
    bool isCallbackDefined = false;

    JUCE_DECLARE_NON_COPYABLE (Callback)
};

/** The record of one included file: the file (none for a project script), the reference as
    written and the message of an error raised while it was parsed.
*/
struct QuorJavascriptEngine::RootObject::IncludedFileRecord
{
    IncludedFileRecord (const juce::File& f, const juce::String& reference);

    /** "Unknown Error" when the message is empty. */
    void setErrorMessage (const juce::String& message);

    juce::File file;
    juce::String scriptReference;
    juce::String errorMessage;
    bool hasError = false;
};

/** The engine's root data, shared by the parser and the interpreter: the root namespace itself,
    the child namespaces, the callbacks, the included files, the `Globals` object and the API
    classes that scripts reach by name.

    Owned by the root object. Filled on the compiling thread under the script lock.
*/
struct QuorJavascriptEngine::RootObject::QuorSpecialData : public JavascriptNamespace
{
    QuorSpecialData();
    ~QuorSpecialData() override;

    /** "root" gives this namespace itself, else the child namespace of that id, else null. */
    JavascriptNamespace* findNamespace (const juce::Identifier& name) noexcept;

    /** The callback of that name, else null. */
    Callback* findCallback (const juce::Identifier& name) noexcept;

    /** The given namespace when it declares the name as `kind`, else the root when it does, else
        null.
    */
    JavascriptNamespace* findDeclaringNamespace (int kind, JavascriptNamespace* ns, const juce::Identifier& name) noexcept;

    /** The index of the API class of that name (compared by identity), or -1. */
    int getApiClassIndex (const juce::Identifier& name) const noexcept     { return apiIds.indexOf (name); }

    juce::OwnedArray<IncludedFileRecord> includedFiles;
    juce::DynamicObject::Ptr globals;
    juce::DynamicObject::Ptr varObject { new juce::DynamicObject() };
    juce::OwnedArray<Callback> callbacks;
    juce::ReferenceCountedArray<JavascriptNamespace> namespaces;

    juce::ReferenceCountedArray<ApiClass> apiClasses;
    juce::Array<juce::Identifier> apiIds;

    /** Gives the embedded text of a project script named by an include, or the empty text. The
        owner of the engine points it at its controller's script collection; without one every
        project script is missing.
    */
    std::function<juce::String (const juce::String&)> externalScriptResolver;

    /** Where the parser writes its warnings; the owner points it at its console. */
    std::function<void (const juce::String&)> warningHandler;
};

} // namespace quor
