#include "resources/UserPresetStateManager.h"

namespace quor
{

UserPresetStateManager::~UserPresetStateManager()
{
    masterReference.clear();
}

} // namespace quor
