#include "scripting/engine/ApiClass.h"
#include "scripting/engine/DebugInformationBase.h"
#include "scripting/engine/QuorJavascriptEngine.h"
#include "scripting/engine/JavascriptNamespace.h"

#include <gtest/gtest.h>

using quor::ApiClass;

namespace
{
    /** An API class whose methods record which one ran and with what. */
    struct RecordingApi : public ApiClass
    {
        explicit RecordingApi (int numConstants = 0) : ApiClass (numConstants) {}

        juce::Identifier getObjectName() const override   { return "Recording"; }

        static RecordingApi& self (ApiClass* a)           { return *static_cast<RecordingApi*> (a); }

        static juce::var args0 (ApiClass* a)
        {
            return self (a).record ({});
        }

        static juce::var args1 (ApiClass* a, const juce::var& x1)
        {
            return self (a).record ({ x1 });
        }

        static juce::var args2 (ApiClass* a, const juce::var& x1, const juce::var& x2)
        {
            return self (a).record ({ x1, x2 });
        }

        static juce::var args3 (ApiClass* a, const juce::var& x1, const juce::var& x2, const juce::var& x3)
        {
            return self (a).record ({ x1, x2, x3 });
        }

        static juce::var args4 (ApiClass* a, const juce::var& x1, const juce::var& x2, const juce::var& x3, const juce::var& x4)
        {
            return self (a).record ({ x1, x2, x3, x4 });
        }

        static juce::var args5 (ApiClass* a, const juce::var& x1, const juce::var& x2, const juce::var& x3, const juce::var& x4, const juce::var& x5)
        {
            return self (a).record ({ x1, x2, x3, x4, x5 });
        }

        juce::var record (juce::Array<juce::var> args)
        {
            ++numCalls;
            lastArgs = args;
            return "called with " + juce::String (args.size());
        }

        int numCalls = 0;
        juce::Array<juce::var> lastArgs;
    };

    juce::Identifier name (const juce::String& s)   { return juce::Identifier (s); }
}

TEST (ApiClass, DropsTheMethodsBeyondTheSixtyFourthOfAnArgumentCount)
{
    RecordingApi api;

    for (int i = 0; i < 65; ++i)
        api.addFunction1 (name ("m" + juce::String (i)), RecordingApi::args1);

    for (int i = 0; i < 64; ++i)
    {
        int index, numArgs;
        api.getIndexAndNumArgsForFunction (name ("m" + juce::String (i)), index, numArgs);
        EXPECT_EQ (index, i);
        EXPECT_EQ (numArgs, 1);
    }

    int index, numArgs;
    api.getIndexAndNumArgsForFunction (name ("m64"), index, numArgs);
    EXPECT_EQ (index, -1);
    EXPECT_EQ (numArgs, -1);

    juce::Array<juce::Identifier> names;
    api.getAllFunctionNames (names);
    EXPECT_EQ (names.size(), 64);
    EXPECT_FALSE (names.contains (name ("m64")));
}

TEST (ApiClass, FindsMethodsIndexMajorWithTheSmallerArgumentCountFirst)
{
    RecordingApi api;

    api.addFunction2 (name ("both"), RecordingApi::args2);      // slot 0 of two arguments
    api.addFunction1 (name ("both"), RecordingApi::args1);      // slot 0 of one argument

    for (auto filler : { "a", "b", "c", "d" })
        api.addFunction1 (name (filler), RecordingApi::args1);  // slots 1 to 4

    api.addFunction1 (name ("late"), RecordingApi::args1);      // slot 5 of one argument
    api.addFunction2 (name ("late"), RecordingApi::args2);      // slot 1 of two arguments

    const struct
    {
        const char* method;
        int index, numArgs;
    } cases[] =
    {
        { "both", 0, 1 },
        { "late", 1, 2 },
        { "c", 3, 1 },
        { "missing", -1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.method);
        int index = 99, numArgs = 99;
        api.getIndexAndNumArgsForFunction (name (c.method), index, numArgs);
        EXPECT_EQ (index, c.index);
        EXPECT_EQ (numArgs, c.numArgs);
    }
}

TEST (ApiClass, CallsThroughItsSlotsAndGivesVoidForBadSlots)
{
    RecordingApi api;
    api.addFunction0 (name ("f"), RecordingApi::args0);
    api.addFunction1 (name ("f"), RecordingApi::args1);
    api.addFunction2 (name ("f"), RecordingApi::args2);
    api.addFunction3 (name ("f"), RecordingApi::args3);
    api.addFunction4 (name ("f"), RecordingApi::args4);
    api.addFunction5 (name ("f"), RecordingApi::args5);

    juce::var args[] = { 1, "two", 3.5, juce::var(), true, 6 };

    for (int numArgs = 0; numArgs <= 5; ++numArgs)
    {
        SCOPED_TRACE (numArgs);
        EXPECT_EQ (api.callFunction (0, args, numArgs).toString(), "called with " + juce::String (numArgs));
        EXPECT_EQ (api.lastArgs, juce::Array<juce::var> (args, numArgs));
    }

    const struct
    {
        int index, numArgs;
    } badSlots[] = { { 64, 1 }, { -1, 1 }, { 0, 6 }, { 0, -1 }, { 1, 1 } };

    api.numCalls = 0;

    for (const auto& c : badSlots)
        EXPECT_TRUE (api.callFunction (c.index, args, c.numArgs).isVoid());

    EXPECT_EQ (api.numCalls, 0);
}

TEST (ApiClass, FillsAFixedNumberOfConstantRecordsAndDropsTheSurplus)
{
    // 8 records are kept inline, more in a list: both sides of that line behave alike.
    for (int numRecords : { 0, 3, 8, 9 })
    {
        SCOPED_TRACE (numRecords);
        RecordingApi api (numRecords);

        for (int i = 0; i < 10; ++i)
            api.addConstant ("c" + juce::String (i), i * 10);

        juce::Array<juce::Identifier> constants;
        api.getAllConstants (constants);
        EXPECT_EQ (constants.size(), numRecords);

        EXPECT_EQ (api.getConstantIndex (name ("c2")), numRecords > 2 ? 2 : -1);
        EXPECT_EQ (api.getConstantIndex (name ("c9")), -1);
        EXPECT_EQ (api.getConstantName (numRecords - 1), numRecords > 0 ? name ("c" + juce::String (numRecords - 1)) : juce::Identifier());
        EXPECT_EQ (api.getConstantName (numRecords), juce::Identifier());
        EXPECT_EQ (api.getConstantValue (numRecords - 1), numRecords > 0 ? juce::var ((numRecords - 1) * 10) : juce::var());
        EXPECT_TRUE (api.getConstantValue (numRecords).isVoid());
        EXPECT_TRUE (api.getConstantValue (-1).isVoid());
        EXPECT_EQ (api.getNumChildElements(), numRecords);
    }
}

TEST (ApiClass, ShowsEveryConstantRecordAsADebuggerRow)
{
    RecordingApi api (9);
    api.addConstant ("Gain", 0.5);
    api.addConstant ("Name", "Lead");
    api.addConstant ("Count", 3);

    juce::Array<juce::Identifier> constants;
    api.getAllConstants (constants);
    EXPECT_EQ (constants, juce::Array<juce::Identifier> ({ name ("Gain"), name ("Name"), name ("Count") }));

    ASSERT_EQ (api.getNumChildElements(), 9);

    const char* expectedCode[] = { "%PARENT%.Gain", "%PARENT%.Name", "%PARENT%.Count" };
    const char* expectedValue[] = { "0.5", "Lead", "3" };
    int numBareRows = 0;

    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (i);
        auto row = api.getChildElement (i);
        ASSERT_NE (row, nullptr);

        EXPECT_EQ (row->getType(), 0);
        EXPECT_EQ (row->getTextForName(), "");
        EXPECT_FALSE (row->isWatchable());
        EXPECT_FALSE (row->isAutocompleteable());

        if (i < 3)
        {
            EXPECT_EQ (row->getCodeToInsert(), expectedCode[i]);
            EXPECT_EQ (row->getTextForValue(), expectedValue[i]);
        }
        else if (row->getCodeToInsert() == "%PARENT%.")
        {
            ++numBareRows;
        }
    }

    EXPECT_EQ (numBareRows, 6);

    EXPECT_FALSE (api.isWatchable());
    EXPECT_EQ (api.getDebugName(), "Recording");
    EXPECT_EQ (api.getDebugValue(), "");
}

TEST (ApiClass, MergesItsMethodNamesIntoTheGivenListSortedByCodePoint)
{
    RecordingApi api;
    api.addFunction1 (name ("alpha"), RecordingApi::args1);
    api.addFunction0 (name ("Zeta"), RecordingApi::args0);
    api.addFunction2 (name ("beta"), RecordingApi::args2);
    api.addFunction0 (name ("alpha"), RecordingApi::args0);

    juce::Array<juce::Identifier> names { name ("zzz"), name ("Beta") };
    api.getAllFunctionNames (names);

    const juce::Array<juce::Identifier> expected { name ("Beta"), name ("Zeta"), name ("alpha"), name ("alpha"),
                                                   name ("beta"), name ("zzz") };
    EXPECT_EQ (names, expected);
}

TEST (ApiClass, KnowsItsPureFunctions)
{
    RecordingApi api;
    api.addFunction1 (name ("sin"), RecordingApi::args1);
    api.addFunction0 (name ("random"), RecordingApi::args0);
    api.addPureFunction (name ("sin"));

    EXPECT_TRUE (api.isPureFunction (name ("sin")));
    EXPECT_FALSE (api.isPureFunction (name ("random")));
}

TEST (ApiClass, KeepsCallbackObjectsWeaklyAndOnce)
{
    RecordingApi api;

    ApiClass::Ptr function (new RecordingApi());
    api.addCallbackObject (juce::var (function.get()));
    api.addCallbackObject (juce::var (function.get()));
    api.addCallbackObject (juce::var (new juce::DynamicObject()));   // not a debuggable object
    api.addCallbackObject (42);

    {
        const auto live = api.getCallbackObjects();
        ASSERT_EQ (live.size(), 1);
        EXPECT_EQ (live[0].getObject(), function.get());
    }

    function = nullptr;
    EXPECT_TRUE (api.getCallbackObjects().isEmpty());
}

TEST (QuorJavascriptEngine, FindsARegisteredApiClassByNameAndCallsItsMethods)
{
    quor::QuorJavascriptEngine engine;
    ApiClass::Ptr api (new RecordingApi());
    api->addFunction2 (name ("mix"), RecordingApi::args2);
    engine.registerApiClass (api.get());
    api = nullptr;  // the engine shares ownership

    auto* root = engine.getRootObject();
    const auto classIndex = root->getSpecialData().apiIds.indexOf (name ("Recording"));
    ASSERT_EQ (classIndex, 0);

    auto* found = root->getSpecialData().apiClasses[classIndex].get();
    int index, numArgs;
    found->getIndexAndNumArgsForFunction (name ("mix"), index, numArgs);

    juce::var args[] = { 1, 2 };
    EXPECT_EQ (found->callFunction (index, args, numArgs).toString(), "called with 2");
}
