#include "core/controller/SafeFunctionCall.h"

#include "core/module_model/Processor.h"

namespace quor
{

SafeFunctionCall::SafeFunctionCall (Processor* moduleToUse, Function f)
    : module (moduleToUse),
      function (std::move (f))
{
}

SafeFunctionCall::Status SafeFunctionCall::call() const
{
    if (module.wasObjectDeleted())
        return Status::moduleDeleted;

    auto* p = module.get();

    if (p == nullptr || p->isPendingDeletion())
        return Status::noModule;

    return function (p);
}

} // namespace quor
