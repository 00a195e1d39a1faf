#pragma once

// The render device of a headless run: applying settings creates the Direct3D 11 device once
// (render/RenderDeviceCreation.h), succeeds and sizes the back buffer to the window's client area
// (never 0); the render thread (render/RenderThread.h) starts and stops with the render start-up and
// teardown, and each submitted frame's graph draws into the back buffer, so the render thread
// presents it (counted, at a steady pace). A run can ask the device to refuse its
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
    // Hands the frame to the render thread, which presents it once the present interval has passed
    // since the last present. False without a swap chain or render thread.
    static bool SubmitRenderFrame();

    static void StartRenderThread();
    static void StopRenderThread();
    static bool IsRenderThreadRunning();
    // Takes the device from the render thread for work that must not race it (every submitted frame
    // has been drawn when it returns).
    static void LockDevice();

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
    // Presents so far; frames still on the render side are counted once LockDevice returns.
    static int64_t GetPresentCount();
    static int32_t GetRenderThreadStarts();
};
