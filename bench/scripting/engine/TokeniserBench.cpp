#include "scripting/engine/ApiClass.h"
#include "scripting/engine/TokenIterator.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

namespace
{
using quor::TokenIterator;
using quor::TokenKind;

//==============================================================================
/** The benchmark scripts live beside the checkout ("shared/bench/scripts"): found by walking up
    from the executable, so any build folder works.
*/
juce::File findScriptFolder()
{
    auto dir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    for (; dir != dir.getParentDirectory(); dir = dir.getParentDirectory())
    {
        const auto candidate = dir.getChildFile ("shared/bench/scripts");

        if (candidate.isDirectory())
            return candidate;
    }

    return {};
}

struct Script
{
    juce::String name, text;
};

/** The six scripts, then one of at least 64 KB made of them repeated. */
const std::vector<Script>& getScripts()
{
    static const auto scripts = []
    {
        std::vector<Script> result;
        const auto folder = findScriptFolder();

        if (folder == juce::File())
            return result;

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.js"))
            result.push_back ({ f.getFileName(), f.loadFileAsString() });

        std::sort (result.begin(), result.end(), [] (const Script& a, const Script& b) { return a.name < b.name; });

        juce::String large;

        while (large.getNumBytesAsUTF8() < 64 * 1024)
            for (const auto& s : result)
                large << s.text << "\n";

        result.push_back ({ "64 KB", large });
        return result;
    }();

    return scripts;
}

const Script* getScriptOrSkip (benchmark::State& state)
{
    const auto& scripts = getScripts();

    if (scripts.empty())
    {
        state.SkipWithError ("shared/bench/scripts not found beside the checkout");
        return nullptr;
    }

    const auto& s = scripts[static_cast<size_t> (state.range (0))];
    state.SetLabel (s.name.toStdString());
    return &s;
}

/** Reads every token once and checks that only identifiers and literals allocated. */
bool onlyValuesAllocate (const juce::String& text, int& numTokens)
{
    TokenIterator it (text, {});
    numTokens = 1;

    for (;;)
    {
        const quor::bench::AllocationCounter counter;
        const auto kind = it.currentType;

        if (kind == TokenKind::eof)
            return true;

        it.nextToken();
        ++numTokens;

        // The allocations of nextToken belong to the token it reads.
        if (counter.getNumAllocations() != 0 && it.currentType != TokenKind::identifier
                                             && it.currentType != TokenKind::literal)
            return false;
    }
}

void BM_TokenIterator (benchmark::State& state)
{
    const auto* script = getScriptOrSkip (state);

    if (script == nullptr)
        return;

    int numTokens = 0;

    if (! onlyValuesAllocate (script->text, numTokens))
    {
        state.SkipWithError ("a keyword or operator token allocated");
        return;
    }

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        TokenIterator it (script->text, {});

        while (it.currentType != TokenKind::eof)
            it.nextToken();

        benchmark::DoNotOptimize (it.getCurrentValue());
    }

    const auto allocations = allocationCounter.getNumAllocations();
    const auto iterations = static_cast<double> (state.iterations());

    state.SetBytesProcessed (state.iterations() * script->text.getNumBytesAsUTF8());
    state.counters["tokens"] = numTokens;
    state.counters["allocs/token"] = static_cast<double> (allocations) / (iterations * numTokens);
}

/** The anchor: JUCE's C++ code tokeniser over a code document holding the same text. */
void BM_CPlusPlusCodeTokeniser (benchmark::State& state)
{
    const auto* script = getScriptOrSkip (state);

    if (script == nullptr)
        return;

    juce::CodeDocument document;
    document.replaceAllContent (script->text);
    juce::CPlusPlusCodeTokeniser tokeniser;

    int numTokens = 0;
    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        juce::CodeDocument::Iterator it (document);
        numTokens = 0;

        // As JUCE's own code editor does: the last read is the one that no longer moves on.
        for (auto position = it.getPosition();; ++numTokens)
        {
            benchmark::DoNotOptimize (tokeniser.readNextToken (it));

            const auto next = it.getPosition();

            if (next <= position)
                break;

            position = next;
        }
    }

    const auto allocations = allocationCounter.getNumAllocations();

    state.SetBytesProcessed (state.iterations() * script->text.getNumBytesAsUTF8());
    state.counters["tokens"] = numTokens;
    state.counters["allocs/token"] = static_cast<double> (allocations) / (static_cast<double> (state.iterations()) * numTokens);
}

void scriptArguments (benchmark::internal::Benchmark* b)
{
    for (int i = 0; i < 7; ++i)
        b->Arg (i);
}

BENCHMARK (BM_TokenIterator)->Apply (scriptArguments);
BENCHMARK (BM_CPlusPlusCodeTokeniser)->Apply (scriptArguments);

//==============================================================================
/** An API class with every slot of every table taken, so a lookup can be made to walk them all. */
struct FullApi : public quor::ApiClass
{
    FullApi() : ApiClass (0)
    {
        for (int i = 0; i < numSlots; ++i)
        {
            const auto suffix = juce::String (i);
            addFunction0 ("a0_" + suffix, [] (ApiClass*) { return juce::var(); });
            addFunction1 ("a1_" + suffix, [] (ApiClass*, const juce::var&) { return juce::var(); });
            addFunction2 (i == 0 ? juce::Identifier ("mix") : juce::Identifier ("a2_" + suffix), Wrapper::mix);
            addFunction3 ("a3_" + suffix, [] (ApiClass*, const juce::var&, const juce::var&, const juce::var&) { return juce::var(); });
            addFunction4 ("a4_" + suffix, [] (ApiClass*, const juce::var&, const juce::var&, const juce::var&, const juce::var&) { return juce::var(); });
            addFunction5 (i == numSlots - 1 ? juce::Identifier ("sum5") : juce::Identifier ("a5_" + suffix), Wrapper::sum5);
        }
    }

    juce::Identifier getObjectName() const override   { return "Full"; }

    [[gnu::noinline]] double mix (double a, double b) const noexcept  { return a * gain + b * (1.0 - gain); }

    [[gnu::noinline]] double sum5 (double a, double b, double c, double d, double e) const noexcept
    {
        return a + b + c + d + e;
    }

    struct Wrapper
    {
        static juce::var mix (ApiClass* o, const juce::var& a, const juce::var& b)
        {
            return static_cast<FullApi*> (o)->mix (a, b);
        }

        static juce::var sum5 (ApiClass* o, const juce::var& a, const juce::var& b, const juce::var& c,
                               const juce::var& d, const juce::var& e)
        {
            return static_cast<FullApi*> (o)->sum5 (a, b, c, d, e);
        }
    };

    double gain = 0.25;
};

void reportAllocations (benchmark::State& state, long long allocations)
{
    state.counters["allocations"] = static_cast<double> (allocations);

    if (allocations != 0)
        state.SkipWithError ("a method call allocated on the audio path");
}

void BM_ApiCallThroughSlot (benchmark::State& state)
{
    FullApi api;
    int index, numArgs;
    api.getIndexAndNumArgsForFunction ("mix", index, numArgs);
    juce::var args[] = { 0.5, 1.0 };

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        auto result = api.callFunction (index, args, numArgs);
        benchmark::DoNotOptimize (result);
    }

    reportAllocations (state, allocationCounter.getNumAllocations());
}

/** The anchor: the same method called directly, its arguments read from the same values. */
void BM_ApiCallDirect (benchmark::State& state)
{
    FullApi api;
    juce::var args[] = { 0.5, 1.0 };

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        juce::var result (api.mix (args[0], args[1]));
        benchmark::DoNotOptimize (result);
    }

    reportAllocations (state, allocationCounter.getNumAllocations());
}

/** The worst lookup: the last slot of the last table, then the call through it. */
void BM_ApiLookupAndCallWorstCase (benchmark::State& state)
{
    FullApi api;
    const juce::Identifier name ("sum5");
    juce::var args[] = { 1.0, 2.0, 3.0, 4.0, 5.0 };

    const quor::bench::AllocationCounter allocationCounter;

    for (auto _ : state)
    {
        int index, numArgs;
        api.getIndexAndNumArgsForFunction (name, index, numArgs);
        auto result = api.callFunction (index, args, numArgs);
        benchmark::DoNotOptimize (result);
    }

    reportAllocations (state, allocationCounter.getNumAllocations());
}

BENCHMARK (BM_ApiCallThroughSlot);
BENCHMARK (BM_ApiCallDirect);
BENCHMARK (BM_ApiLookupAndCallWorstCase);

} // namespace
