#include "scripting/engine/ExpressionTreeBuilder.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/JavascriptNamespace.h"
#include "scripting/engine/ReferenceNodes.h"
#include "scripting/engine/Scope.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using RootObject = quor::QuorJavascriptEngine::RootObject;
using quor::bench::AllocationCounter;

/** The parser's share of the interpreter: parse time per KB of script text, against JUCE's
    engine parsing the same text wrapped in a function that is never called.
*/

struct MathApi : public quor::ApiClass
{
    MathApi() : ApiClass (0)
    {
        addFunction1 ("sin", [] (ApiClass*, const juce::var& x) -> juce::var { return std::sin (static_cast<double> (x)); });
        addFunction1 ("floor", [] (ApiClass*, const juce::var& x) -> juce::var { return std::floor (static_cast<double> (x)); });
        addFunction1 ("abs", [] (ApiClass*, const juce::var& x) -> juce::var { return std::abs (static_cast<double> (x)); });
        addPureFunction ("sin");
    }

    juce::Identifier getObjectName() const override    { return "Math"; }
};

struct Engine
{
    Engine()    { engine.registerApiClass (new MathApi()); }

    std::unique_ptr<RootObject::BlockStatement> parse (const juce::String& text)
    {
        RootObject::ExpressionTreeBuilder builder (text, {});
        builder.setupRootObject (engine.getRootObject()->getSpecialData());
        return builder.parseScript();
    }

    quor::QuorJavascriptEngine engine;
};

juce::File findScriptFolder()
{
    auto dir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    for (; dir != dir.getParentDirectory(); dir = dir.getParentDirectory())
        if (const auto candidate = dir.getChildFile ("shared/bench/scripts"); candidate.isDirectory())
            return candidate;

    return {};
}

struct Script
{
    juce::String name, text;
};

/** The six benchmark scripts, then a generated 64 KB script of expression statements, object
    and array literals, API calls and function definitions, which both parsers read.
*/
const std::vector<Script>& getScripts()
{
    static const auto scripts = []
    {
        std::vector<Script> result;

        if (const auto folder = findScriptFolder(); folder != juce::File())
            for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.js"))
                result.push_back ({ f.getFileName(), f.loadFileAsString() });

        std::sort (result.begin(), result.end(), [] (const Script& a, const Script& b) { return a.name < b.name; });

        juce::String generated;

        for (int i = 0; generated.getNumBytesAsUTF8() < 64 * 1024; ++i)
        {
            const juce::String n (i);
            generated << "a" << n << " = b * " << n << " + Math.sin(c) - Math.floor(d / 3) * (e % 7);\n"
                      << "o" << n << " = { x: " << n << ", y: [1, 2.5, \"three\"], \"z w\": { q: a" << n << " } };\n"
                      << "function f" << n << "(p, q) { p = p + q * 2; r = [p, q, Math.abs(p - q)]; }\n"
                      << "t = (u > " << n << " && v <= 2) ? w.member[3] : x.call(1, \"text\", y++);\n";
        }

        result.push_back ({ "generated 64 KB", generated });
        return result;
    }();

    return scripts;
}

void setPerKilobyte (benchmark::State& state, const Script& s)
{
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (s.text.getNumBytesAsUTF8()));
    state.SetLabel (s.name.toStdString());
}

void scriptArguments (benchmark::internal::Benchmark* b)
{
    for (int i = 0; i < 7; ++i)
        b->Arg (i);
}

const Script* getScriptOrSkip (benchmark::State& state)
{
    const auto& scripts = getScripts();
    const auto index = static_cast<size_t> (state.range (0));

    if (index >= scripts.size())
    {
        state.SkipWithError ("shared/bench/scripts not found beside the checkout");
        return nullptr;
    }

    return &scripts[index];
}

//==============================================================================
void BM_ScriptParser (benchmark::State& state)
{
    const auto* s = getScriptOrSkip (state);

    if (s == nullptr)
        return;

    Engine engine;

    try
    {
        engine.parse (s->text);
    }
    catch (const RootObject::Error& e)
    {
        // The benchmark scripts declare variables and loop, which this parser does not read yet.
        state.SkipWithError (("skipped, the parser does not read it yet: " + e.errorMessage).toRawUTF8());
        return;
    }

    for (auto _ : state)
        benchmark::DoNotOptimize (engine.parse (s->text));

    setPerKilobyte (state, *s);
}

void BM_JuceJavascriptEngineParse (benchmark::State& state)
{
    const auto* s = getScriptOrSkip (state);

    if (s == nullptr)
        return;

    // Wrapped in a function that is never called: executing the text only parses it.
    const auto wrapped = "function w() { " + s->text + "\n}";

    for (auto _ : state)
    {
        juce::JavascriptEngine engine;
        const auto result = engine.execute (wrapped);

        if (result.failed())
        {
            state.SkipWithError (result.getErrorMessage().toRawUTF8());
            return;
        }
    }

    setPerKilobyte (state, *s);
}

/** A call of an API method with numeric arguments: no allocation per evaluation. */
void BM_ApiCallEvaluation (benchmark::State& state)
{
    Engine engine;
    RootObject::ExpressionTreeBuilder builder ("Math.sin(0.25) + Math.abs(-2.5) + Math.floor(7.5)", {});
    builder.setupRootObject (engine.engine.getRootObject()->getSpecialData());
    const auto tree = builder.parseAssignmentLevel();
    const RootObject::Scope scope (nullptr, engine.engine.getRootObject(), nullptr);

    const AllocationCounter counter;

    for (auto _ : state)
        benchmark::DoNotOptimize (tree->getResult (scope));

    state.counters["allocs/iter"] = static_cast<double> (counter.getNumAllocations()) / static_cast<double> (state.iterations());
}

BENCHMARK (BM_ScriptParser)->Apply (scriptArguments);
BENCHMARK (BM_JuceJavascriptEngineParse)->Apply (scriptArguments);
BENCHMARK (BM_ApiCallEvaluation);

} // namespace
