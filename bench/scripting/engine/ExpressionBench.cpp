#include "scripting/engine/ExpressionTreeBuilder.h"
#include "scripting/engine/Scope.h"
#include "core/runtime/FloatSanitizers.h"
#include "ui/complex_data/VariantBuffer.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace
{
using RootObject = quor::QuorJavascriptEngine::RootObject;
using quor::bench::AllocationCounter;

constexpr int blockSize = 512;

/** An engine, a scope with the variables the expressions read, and four buffers of a block. */
struct ExpressionContext
{
    ExpressionContext()
    {
        for (auto name : { "buf", "buf1", "buf2", "a", "b" })
        {
            auto* b = new juce::VariantBuffer (blockSize);
            juce::FloatVectorOperations::fill (b->getBuffer().getWritePointer (0), 0.25f, blockSize);
            variables->setProperty (name, juce::var (b));
        }

        variables->setProperty ("x", 3.0);
        variables->setProperty ("y", 5.0);
    }

    juce::VariantBuffer& get (const char* name)
    {
        return *juce::VariantBuffer::getBuffer (variables->getProperty (name));
    }

    static std::unique_ptr<RootObject::Expression> parse (const juce::String& text)
    {
        RootObject::ExpressionTreeBuilder builder (text, {});
        return builder.parseAssignmentLevel();
    }

    quor::QuorJavascriptEngine engine;
    juce::DynamicObject::Ptr variables { new juce::DynamicObject() };
    RootObject::Scope scope { nullptr, engine.getRootObject(), variables };
};

const char* const bufferExpressions[] = { "buf * 0.5", "buf1 + buf2", "buf << 0.0", "a >> b" };

void setAllocationCounter (benchmark::State& state, const AllocationCounter& counter)
{
    state.counters["allocs/iter"] = static_cast<double> (counter.getNumAllocations()) / static_cast<double> (state.iterations());
}

//==============================================================================
void BM_BufferExpression (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    ExpressionContext context;
    const auto* text = bufferExpressions[state.range (0)];
    const auto tree = ExpressionContext::parse (text);
    state.SetLabel (text);

    const AllocationCounter counter;

    for (auto _ : state)
        benchmark::DoNotOptimize (tree->getResult (context.scope));

    setAllocationCounter (state, counter);
}

/** The anchor: the vector routine the expression stands for, called directly. A buffer copy with
    ">>" always sanitises, so its anchor is the copy followed by the block sanitiser.
*/
void BM_BufferExpressionDirect (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    ExpressionContext context;
    const auto index = state.range (0);
    state.SetLabel (bufferExpressions[index]);

    auto* buf = context.get ("buf").getBuffer().getWritePointer (0);
    auto* buf1 = context.get ("buf1").getBuffer().getWritePointer (0);
    const auto* buf2 = context.get ("buf2").getBuffer().getReadPointer (0);
    const auto* a = context.get ("a").getBuffer().getReadPointer (0);
    auto* b = context.get ("b").getBuffer().getWritePointer (0);

    const AllocationCounter counter;

    for (auto _ : state)
    {
        switch (index)
        {
            case 0:     juce::FloatVectorOperations::multiply (buf, 0.5f, blockSize); break;
            case 1:     juce::FloatVectorOperations::add (buf1, buf2, blockSize); break;
            case 2:     juce::FloatVectorOperations::fill (buf, 0.0f, blockSize); break;
            default:    juce::FloatVectorOperations::copy (b, a, blockSize);
                        quor::FloatSanitizers::sanitizeBlock (b, blockSize);
                        break;
        }

        benchmark::ClobberMemory();
    }

    setAllocationCounter (state, counter);
}

BENCHMARK (BM_BufferExpression)->DenseRange (0, 3);
BENCHMARK (BM_BufferExpressionDirect)->DenseRange (0, 3);

//==============================================================================
void BM_NumericExpression (benchmark::State& state)
{
    ExpressionContext context;
    const auto tree = ExpressionContext::parse ("(x * 3 + y) * 0.5 - (x - y) / 4 + (x < y ? 1 : 2)");

    const AllocationCounter counter;

    for (auto _ : state)
        benchmark::DoNotOptimize (tree->getResult (context.scope));

    setAllocationCounter (state, counter);
}

/** The anchor: the same expression compiled as C++, reading its inputs from memory. */
void BM_NumericExpressionCompiled (benchmark::State& state)
{
    volatile double x = 3.0, y = 5.0;

    for (auto _ : state)
    {
        const double xv = x, yv = y;
        benchmark::DoNotOptimize ((xv * 3 + yv) * 0.5 - (xv - yv) / 4 + (xv < yv ? 1 : 2));
    }
}

BENCHMARK (BM_NumericExpression);
BENCHMARK (BM_NumericExpressionCompiled);

//==============================================================================
/** About 4 KB of one expression built from every precedence level. */
const juce::String& getLongExpression()
{
    static const auto text = []
    {
        juce::String s ("0");

        for (int i = 0; s.length() < 4096; ++i)
            s << " + (alpha" << i << " * 2.5 - beta / 3) % (gamma[" << (i % 7) << "] + delta.value)"
              << " + (x == y && z != 4 || !w ? typeof q : f(1, 2))";

        return s;
    }();

    return text;
}

void BM_ParseExpression (benchmark::State& state)
{
    const auto& text = getLongExpression();

    for (auto _ : state)
        benchmark::DoNotOptimize (ExpressionContext::parse (text));

    state.SetBytesProcessed (state.iterations() * static_cast<int64_t> (text.getNumBytesAsUTF8()));
    state.counters["time/KB"] = benchmark::Counter (static_cast<double> (state.iterations()) * static_cast<double> (text.getNumBytesAsUTF8()) / 1024.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                  benchmark::Counter::kIs1000);
}

/** The anchor: JUCE's script engine parsing the same expression as a function's return value;
    running the text only defines the function.
*/
void BM_ParseExpressionJuce (benchmark::State& state)
{
    const auto text = "function w() { return " + getLongExpression() + "; }";
    juce::JavascriptEngine engine;

    for (auto _ : state)
    {
        const auto result = engine.execute (text);

        if (result.failed())
        {
            state.SkipWithError (result.getErrorMessage().toRawUTF8());
            return;
        }
    }

    state.SetBytesProcessed (state.iterations() * static_cast<int64_t> (text.getNumBytesAsUTF8()));
    state.counters["time/KB"] = benchmark::Counter (static_cast<double> (state.iterations()) * static_cast<double> (text.getNumBytesAsUTF8()) / 1024.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                  benchmark::Counter::kIs1000);
}

BENCHMARK (BM_ParseExpression);
BENCHMARK (BM_ParseExpressionJuce);

} // namespace
