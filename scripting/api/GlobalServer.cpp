#include "scripting/api/GlobalServer.h"

namespace quor
{

class GlobalServer::WebThread : public juce::Thread
{
public:
    WebThread() : juce::Thread ("Server Thread") {}

    ~WebThread() override
    {
        stopThread (-1);
    }

    void run() override
    {
        while (! threadShouldExit())
            wait (500);
    }
};

GlobalServer::GlobalServer (MainController* mainController)
    : mc (mainController),
      webThread (std::make_unique<WebThread>())
{
}

GlobalServer::~GlobalServer() = default;

juce::Thread& GlobalServer::getThread() noexcept
{
    return *webThread;
}

} // namespace quor
