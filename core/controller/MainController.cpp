#include "core/controller/MainController.h"

#include "core/controller/KillStateHandler.h"
#include "core/controller/SampleManager.h"
#include "scripting/processors/JavascriptThreadPool.h"

namespace quor
{

MainController::MainController()
    : sampleManager (std::make_unique<SampleManager> (this)),
      killStateHandler (std::make_unique<KillStateHandler> (this)),
      javascriptThreadPool (std::make_unique<JavascriptThreadPool> (this))
{
}

MainController::~MainController()
{
    javascriptThreadPool.reset();
    killStateHandler.reset();
    sampleManager.reset();
}

} // namespace quor
