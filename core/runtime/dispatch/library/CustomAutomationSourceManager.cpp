#include "core/runtime/dispatch/library/CustomAutomationSourceManager.h"

namespace quor::dispatch::library
{

CustomAutomationSourceManager::CustomAutomationSourceManager (RootObject& root)
    : SourceManager (root, HashedId ("automation"))
{
}

} // namespace quor::dispatch::library
