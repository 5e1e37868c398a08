#include "scripting/processors/JavascriptThreadPool.h"

namespace quor
{

JavascriptThreadPool::JavascriptThreadPool (MainController* mainController)
    : mc (mainController)
{
}

JavascriptThreadPool::~JavascriptThreadPool() = default;

} // namespace quor
