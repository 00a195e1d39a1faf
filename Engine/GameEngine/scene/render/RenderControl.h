#pragma once

// The render switch scripts turn on and off, and what the render settings script functions ask of
// the application shell, which owns the engine's render step. The switch is process-wide, on at
// start; the shell's render step renders only while it is on (and skips frames while the render
// delay of scene/camera/CameraLayer.h is above 0). The shell fills the slots once per process; an
// empty slot renders nothing and reports the render thread as running. Main thread only.

struct RenderControlSlots
{
    // The engine's render step once more, now, with the same gating; true when a frame was submitted.
    bool (*render)() = nullptr;
    // Set while the render thread is paused.
    bool (*isRenderThreadPaused)() = nullptr;
};

RenderControlSlots& GetRenderControlSlots();

void SetRenderEnabled(bool enabled);
bool IsRenderEnabled();

// The switch is on, the render thread is not paused and no frame is to be skipped.
bool IsRenderingNow();
