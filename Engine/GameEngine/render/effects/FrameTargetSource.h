#pragma once

// What the binding walk needs of the render thread's table of the frame's render targets: the
// texture behind a target id, for reading (the kept previous texture when there is one) or acquired
// for one draw and given back after it. The frame target table answers it.

#include <cstdint>

class QXTexture;

class FrameTargetSource
{
public:
    // Null for an id the table does not have.
    virtual QXTexture* GetTexture(int32_t id) = 0;
    virtual QXTexture* AcquireTexture(int32_t id, int32_t frameNumber) = 0;
    virtual void ReleaseTexture(int32_t id) = 0;

protected:
    ~FrameTargetSource() = default;
};
