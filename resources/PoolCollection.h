#pragma once

#include "resources/FileHandlerBase.h"
#include "resources/PoolBase.h"

#include <array>
#include <functional>
#include <memory>

namespace quor
{

/** The pools of one file handler: one pool per resource kind, indexed by the kind's
    sub-directory type, shared by everything that loads resources through the handler. Audio
    files, images, sample maps, MIDI files and the sampler's sounds always have a pool; texts
    only when the controller's expansion handler is enabled; every other type has none.

    Owned by its file handler (the project's handler or an expansion) and lives as long as it.
    Constructed and destroyed on the message thread, or on the sample loading thread while an
    expansion is installed; the pool pointers may then be read on any thread.
*/
class PoolCollection : public ControlledObject
{
public:
    /** Creates the pool of one sub-directory type for the controller and parent handler. */
    using PoolFactory = std::function<std::unique_ptr<PoolBase> (MainController*, FileHandlerBase*, FileHandlerBase::SubDirectories)>;

    /** Creates the pools in type order with `createPool` and hands each the parent handler. */
    PoolCollection (MainController* mc, FileHandlerBase* parentHandler, const PoolFactory& createPool);

    /** Destroys the pools in type order. */
    ~PoolCollection() override;

    /** The pool of the type; null for a type without a pool. */
    PoolBase* getPool (FileHandlerBase::SubDirectories type) const noexcept;

    FileHandlerBase* getParentHandler() const noexcept    { return parentHandler; }

    /** Whether a collection has a pool of the type, given whether expansions are enabled. */
    static bool hasPoolOfType (FileHandlerBase::SubDirectories type, bool expansionsEnabled) noexcept;

private:
    std::array<std::unique_ptr<PoolBase>, FileHandlerBase::numSubDirectories> dataPools;
    FileHandlerBase* parentHandler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PoolCollection)
    JUCE_DECLARE_NON_COPYABLE (PoolCollection)
};

} // namespace quor
