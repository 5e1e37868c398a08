#include "core/controller/KillStateHandler.h"

namespace quor
{

MainController::KillStateHandler::KillStateHandler (MainController* mainController)
    : mc (mainController)
{
}

MainController::KillStateHandler::~KillStateHandler() = default;

} // namespace quor
