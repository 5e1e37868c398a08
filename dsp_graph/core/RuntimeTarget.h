#pragma once

namespace quor
{
namespace runtime_target
{

/** The kinds of runtime sources that compiled nodes connect to. */
enum class RuntimeTarget : int
{
    Undefined = 0,
    GlobalCable = 2,
    NeuralNetwork = 3
};

/** The record of a connection between a runtime source and a node: the source and the
    functions a node calls to connect to it, disconnect from it and send values to it (each may
    be null). Passed by value; the source outlives the connection.
*/
struct connection
{
    void* source = nullptr;
    bool (*connectFunction) (void* source, void* target) = nullptr;
    bool (*disconnectFunction) (void* source, void* target) = nullptr;
    void (*sendFunction) (void* source, double value) = nullptr;
};

/** A runtime source: it names itself by type and hash and hands out connection records. */
struct source_base
{
    virtual ~source_base() = default;

    virtual int getRuntimeHash() const = 0;
    virtual RuntimeTarget getRuntimeType() const = 0;
    virtual connection createConnection() const = 0;
};

} // namespace runtime_target
} // namespace quor
