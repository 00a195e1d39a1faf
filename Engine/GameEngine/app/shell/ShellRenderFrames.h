#pragma once

// The shell's side of the render device: the device settings for the game window, the render
// thread's start and stop with the render start-up and teardown, and the frame every engine frame
// submits: the graph the frame build makes of the open scenes (scene/render/RenderFrameBuild.h), which
// presents through the swap chain when its passes draw into the back buffer.

#include <cstdint>
#include <string>

class GameWindow_WTL;
struct RenderViewArea;

// Applies the device settings for the game window (creation at start-up, a resize afterwards);
// false when the device or the swap chain could not be made.
bool ApplyShellDeviceSettings(const GameWindow_WTL* pWindow);
// Applies the settings again when a window mode, size or aspect change made them dirty (the device
// stays with the game side until the next submitted frame).
void ReapplyShellDeviceSettings();
// The window mode the "Windowed" preference asks for (a missing key asks for a window).
void ApplyShellWindowedPreference();
// Hands the frame to the render thread; false without a swap chain or render thread.
bool SubmitShellRenderFrame();

// The graph of the frame-th frame the shell submits (counted from 1 at each render thread start) is
// written to the file as its canonical dump; a frame of 0 or an empty file asks for none.
void SetShellFrameGraphDump(int64_t frame, const std::string& file);

void StartShellRenderThread();
void StopShellRenderThread();
int32_t GetShellRenderThreadStarts();

// The scene layer's render view: the render view of the back buffer (the window's default size
// before the first settings), and whether the game window exists.
void QueryShellRenderView(RenderViewArea& view);

// The window keys of the preferences reach the device's window modes.
void InstallShellWindowModeHooks();
