#pragma once

// The frame's own values that other code raises or reads.

#include <cstdint>

struct GameLoopState
{
    bool rendered = false;
    int32_t engineFrame = 0;
    bool postUpdateCall = false;
    int32_t renderFrame = 0;
    int32_t renderDelay = 0;
    bool renderEnabled = true;
    bool renderBlocked = false;
    bool deviceSettingsPending = false;
    int32_t renderNesting = 0;
};

GameLoopState& GetGameLoopState();
// Raises the render delay to at least the number of frames.
void RaiseRenderDelay(int32_t frames);
