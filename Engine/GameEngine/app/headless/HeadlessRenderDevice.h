#pragma once

// The render device of a headless run: applying settings creates the Direct3D 11 device once
// (render/RenderDeviceCreation.h), succeeds and sizes the back buffer to the window's client area
// (never 0), submitting a frame counts a present and keeps a steady pace, and
// the render thread is a state that starts and stops. A run can ask the device to refuse its
// settings, which is the fatal start-up error the shell must report.

#include <cstdint>

class GameWindow_WTL;
struct RenderView;

class HeadlessRenderDevice
{
public:
    static bool ApplyDeviceSettings(const GameWindow_WTL* pWindow);
    static void ReapplySettings();
    static void ApplyWindowed(bool windowed);
    static void ReleaseSwapChain();
    // Hands the frame over; waits until the present interval has passed since the last one.
    static bool SubmitRenderFrame();

    static void StartRenderThread();
    static void StopRenderThread();
    static bool IsRenderThreadRunning();
    // Device lock for work that must not race the render thread (nothing to lock headless).
    static void LockDevice() {}

    // Seconds between presents (0: no pacing); the default keeps 60 presents a second.
    static void SetPresentInterval(double seconds);
    // The next ApplyDeviceSettings fails (tests and unattended runs of the error path).
    static void SetFailSettings(bool fail);

    // The scene layer's render view: the whole back buffer (the window's default size before the
    // first settings), and whether the game window exists.
    static void QueryRenderView(RenderView& view);

    static bool HasSwapChain();
    static int32_t GetBackBufferWidth();
    static int32_t GetBackBufferHeight();
    static bool IsWindowed();
    static int64_t GetPresentCount();
    static int32_t GetRenderThreadStarts();
};
