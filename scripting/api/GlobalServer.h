#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quor
{

class MainController;

/** The web-request side of the script API of one plug-in instance. It owns the "Server Thread",
    which is built with the server but only started when a script makes its first request.
    Owned by the script thread pool.
*/
class GlobalServer
{
public:
    explicit GlobalServer (MainController* mc);
    ~GlobalServer();

    juce::Thread& getThread() noexcept;

private:
    class WebThread;

    MainController* mc;
    std::unique_ptr<WebThread> webThread;

    JUCE_DECLARE_NON_COPYABLE (GlobalServer)
};

} // namespace quor
