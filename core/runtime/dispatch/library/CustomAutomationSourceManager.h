#pragma once

#include "core/runtime/dispatch/SourceManager.h"

namespace quor::dispatch::library
{

/** The source manager of the custom automation value sources (id "automation"), owned by the
    main controller. Build and destroy it on the message thread, after the dispatch root.
*/
class CustomAutomationSourceManager : public SourceManager
{
public:
    explicit CustomAutomationSourceManager (RootObject& root);
};

} // namespace quor::dispatch::library
