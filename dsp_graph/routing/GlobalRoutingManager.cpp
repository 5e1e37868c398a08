#include "dsp_graph/routing/GlobalRoutingManager.h"

#include "core/controller/MainController.h"
#include "core/controller/ProcessorChangeHandler.h"
#include "modules/sound_generators/ModulatorSynthChain.h"

namespace dravix
{
namespace routing
{

GlobalRoutingManager::Ptr GlobalRoutingManager::getOrCreate (quor::MainController* mc)
{
    if (auto* existing = dynamic_cast<GlobalRoutingManager*> (mc->getGlobalRoutingManager()))
        return existing;

    Ptr manager (new GlobalRoutingManager());
    mc->setGlobalRoutingManager (manager.get());

    if (auto* root = mc->getMainSynthChain())
        mc->getProcessorChangeHandler().sendProcessorChangeMessage (root, quor::MainController::ProcessorChangeHandler::EventType::ProcessorsRebuilt, false);

    return manager;
}

} // namespace routing
} // namespace dravix
