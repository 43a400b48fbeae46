// The real backend's handling of the user between frames.
#include <SDL.h>
#include <gtest/gtest.h>

#include "backends/sdl/SdlBackend.h"
#include "core/Stage.h"

namespace ts {
namespace {

void Push(uint32_t type) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = 10;
        e.motion.y = 10;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = e.button.y = 10;
    }
    SDL_PushEvent(&e);
}

// A press or a release ends the wait between frames, so that the frame answering it runs at
// once; a move does not. A quit ends it too, and is kept for the next PumpEvents.
TEST(SdlBackend, APressOrAReleaseEndsTheWaitAndAMoveDoesNot) {
    Stage stage;
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, {.headless = true}, error);
    ASSERT_TRUE(backend) << error;
    for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        Push(SDL_MOUSEMOTION);
        Push(type);
        EXPECT_TRUE(backend->WaitForInput(600)) << type;  // a timeout would fail the test by its length
    }
    Push(SDL_MOUSEMOTION);
    EXPECT_FALSE(backend->WaitForInput(0.05));
    Push(SDL_QUIT);
    EXPECT_TRUE(backend->WaitForInput(600));
    EXPECT_FALSE(backend->PumpEvents());
}

}  // namespace
}  // namespace ts
