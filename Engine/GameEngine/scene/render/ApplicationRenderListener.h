#pragma once

// The application's optional render listener: called once per built frame, after the frame build has
// made its two final views, so that the application can add passes of its own (the play mode draws
// the software cursors there). Nothing happens when no listener is set. Game thread only.

#include <cstdint>

class Camera;
struct RenderView;

struct ApplicationRenderFrame
{
    RenderView* mpFinalViewportView = nullptr; // the final view over the render view rectangle
    RenderView* mpFinalFullView = nullptr;     // the final view over the whole target
    RenderView* mpDebugView = nullptr;         // drawn after both final views: what lies on top
    Camera* mpCamera = nullptr;                // the first scene's camera
    uint32_t mFrameNumber = 0;
};

using ApplicationRenderListener = void (*)(const ApplicationRenderFrame& frame, void* data);

// Replaces the listener (null removes it).
void SetApplicationRenderListener(ApplicationRenderListener listener, void* data);

// Calls the listener, when one is set.
void CallApplicationRenderListener(const ApplicationRenderFrame& frame);
