#pragma once

// The frame's own values that other code raises or reads. The count of frames not to render is the
// scene layer's (RaiseRenderDelayFrames, scene/camera/CameraLayer.h), which every layer raises, and
// so is the render switch scripts turn (scene/render/RenderControl.h).

#include <cstdint>

struct GameLoopState
{
    bool rendered = false;
    int32_t engineFrame = 0;
    bool postUpdateCall = false;
    int32_t renderFrame = 0;
    bool renderBlocked = false;
    bool deviceSettingsPending = false;
    int32_t renderNesting = 0;
};

GameLoopState& GetGameLoopState();
