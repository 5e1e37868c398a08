#include "core/controller/SampleManager.h"

namespace quor
{

MainController::SampleManager::SampleManager (MainController* mainController)
    : mc (mainController)
{
}

MainController::SampleManager::~SampleManager() = default;

} // namespace quor
