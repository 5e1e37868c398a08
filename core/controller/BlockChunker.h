#pragma once

#include "core/controller/MainController.h"

namespace quor
{

/** Cuts the host's audio blocks into chunks of at most the controller's maximum block size, each
    with its own re-timed MIDI. Owned by the main controller; used on the audio thread.
*/
class MainController::BlockChunker
{
public:
    explicit BlockChunker (MainController* mainController) : mc (mainController) {}
    virtual ~BlockChunker() = default;

    MainController* getMainController() const noexcept   { return mc; }

private:
    MainController* mc;

    JUCE_DECLARE_NON_COPYABLE (BlockChunker)
};

} // namespace quor
