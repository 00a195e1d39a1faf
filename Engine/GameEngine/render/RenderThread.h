#pragma once

// The render thread's public face, as far as the core runtime needs it. Only the device-access
// question is answered here; the thread itself belongs to the render back end.
class RenderThread
{
public:
    // True where the calling thread may drive the render device: on the render thread, and on the
    // main thread unless the device is driven by a separate render thread that has not handed it
    // over. False on every other thread.
    static bool CanUseDevice();
    // True while a separate render thread exists. None is made yet: the device is driven from the
    // main thread.
    static bool Exists();
};
