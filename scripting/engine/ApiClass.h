#pragma once

#include "scripting/engine/DebugableObject.h"

#include <atomic>

namespace quor
{

/** The base of every script-visible object that publishes methods and constants: the API
    namespaces the engine knows by name and the script object values.

    Methods sit in six fixed tables of 64 slots, one per argument count 0 to 5; constants in a
    number of records fixed at construction (kept inline for up to 8). The concrete class fills
    both in its constructor and never changes them afterwards, so the parser and the interpreter
    read them from any thread without a lock: script callbacks call methods on the audio thread,
    and `callFunction` neither allocates nor waits. Names are pooled `juce::Identifier`s compared
    by identity; lookups search the tables in slot order, so the first registration of a name wins.

    Reference-counted: the engine, the syntax tree's call nodes and `juce::var` values share it.
*/
class ApiClass : public juce::ReferenceCountedObject,
                 public DebugableObjectBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ApiClass>;

    /** The wrappers the concrete class registers: each casts the object to its own class and
        calls the method with the given arguments.
    */
    using call0 = juce::var (*) (ApiClass*);
    using call1 = juce::var (*) (ApiClass*, const juce::var&);
    using call2 = juce::var (*) (ApiClass*, const juce::var&, const juce::var&);
    using call3 = juce::var (*) (ApiClass*, const juce::var&, const juce::var&, const juce::var&);
    using call4 = juce::var (*) (ApiClass*, const juce::var&, const juce::var&, const juce::var&, const juce::var&);
    using call5 = juce::var (*) (ApiClass*, const juce::var&, const juce::var&, const juce::var&, const juce::var&, const juce::var&);

    static constexpr int numSlots = 64;
    static constexpr int maxArguments = 5;

    /** A named constant; a record whose id is empty is free. */
    struct Constant
    {
        juce::Identifier id;
        juce::var value;
    };

    explicit ApiClass (int numConstants);
    ~ApiClass() override;

    //==============================================================================
    bool isWatchable() const override;
    juce::String getDebugName() const override;
    juce::String getDebugValue() const override;

    /** A copy of constant index's value; a void value outside the constants. */
    juce::var getConstantValue (int index) const override;

    /** Appends every method name and sorts the whole list by code point. */
    void getAllFunctionNames (juce::Array<juce::Identifier>& names) const override;

    /** Appends the names of the used constants in index order. */
    void getAllConstants (juce::Array<juce::Identifier>& names) const override;

    /** The number of constant records, free ones included. */
    int getNumChildElements() const override;

    /** A new debugger row for constant index. */
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    bool isAutocompleteable() const override;

    //==============================================================================
    /** Each puts the method into the first free slot of its table; a method beyond the 64th of
        its argument count is dropped without a report.
    */
    void addFunction0 (const juce::Identifier& name, call0 f);
    void addFunction1 (const juce::Identifier& name, call1 f);
    void addFunction2 (const juce::Identifier& name, call2 f);
    void addFunction3 (const juce::Identifier& name, call3 f);
    void addFunction4 (const juce::Identifier& name, call4 f);
    void addFunction5 (const juce::Identifier& name, call5 f);

    /** Fills the first free constant record; dropped without a report when none is free. */
    void addConstant (const juce::String& name, const juce::var& value);

    /** The index of the first constant of that name, or -1. */
    int getConstantIndex (const juce::Identifier& name) const;

    /** The constant's name; empty for an index outside the constants. */
    juce::Identifier getConstantName (int index) const;

    /** The slot and argument count of the method, searched index-major (slot 0 of every
        argument count, then slot 1, ...); -1 and -1 when no method has the name.
    */
    void getIndexAndNumArgsForFunction (const juce::Identifier& name, int& index, int& numArgs) const;

    /** Calls the method in slot index of the table for numArgs arguments. A void value, and no
        call, for an index outside 0 to 63, a count outside 0 to 5 or a free slot. Never allocates
        by itself.
    */
    juce::var callFunction (int index, const juce::var* args, int numArgs);

    /** Marks a method whose call with constant arguments is itself constant. */
    void addPureFunction (const juce::Identifier& name);
    bool isPureFunction (const juce::Identifier& name) const;

    //==============================================================================
    /** Keeps a weak reference to a script function that a callback holder with this object as
        parent was given, when it is a debuggable object not listed yet.

        The tables above are lock-free because they never change; this list does change, so it
        is only used under the script lock (callback holders are created by running scripts, the
        cyclic-reference check runs on the scripting thread). Debug builds assert that no two
        threads use it at once.
    */
    void addCallbackObject (const juce::var& function);

    /** The live entries of the callback list, as object values. Script lock held. */
    juce::Array<juce::var> getCallbackObjects() const;

private:
    template <typename Function>
    struct Table
    {
        juce::Identifier names[numSlots];
        Function functions[numSlots] = {};
    };

    /** Asserts, in debug builds, that the callback list is not used by two threads at once. */
    struct CallbackListAccess
    {
        explicit CallbackListAccess (std::atomic<bool>& f) : flag (f)
        {
            [[maybe_unused]] const bool wasInUse = flag.exchange (true);
            jassert (! wasInUse);
        }

        ~CallbackListAccess()   { flag = false; }

        std::atomic<bool>& flag;
    };

    template <typename Function>
    static void addToTable (Table<Function>& table, const juce::Identifier& name, Function f);

    Constant* getConstant (int index) const noexcept;

    Table<call0> functions0;
    Table<call1> functions1;
    Table<call2> functions2;
    Table<call3> functions3;
    Table<call4> functions4;
    Table<call5> functions5;

    static constexpr int numInlineConstants = 8;

    Constant inlineConstants[numInlineConstants];
    const int numConstantRecords;
    Constant* activeConstants;
    juce::Array<Constant> constantList;

    juce::Array<juce::Identifier> pureFunctions;

    juce::Array<juce::WeakReference<DebugableObjectBase, juce::ReferenceCountedObject>> callbackObjects;
    mutable std::atomic<bool> callbackListInUse { false };

    JUCE_DECLARE_NON_COPYABLE (ApiClass)
};

} // namespace quor
