#pragma once

// The platform-independent part of a texture: its description and the GPU memory it counts.

#include "render/GPUMemoryRecord.h"
#include "render/d3d11/TextureDescription.h"

#include <cstdint>

class QXTextureBase : public TextureDescription
{
public:
    QXTextureBase() = default;
    // Takes the texture's bytes out of the memory statistics.
    ~QXTextureBase();
    QXTextureBase(const QXTextureBase&) = delete;
    QXTextureBase& operator=(const QXTextureBase&) = delete;

    // Set the bytes the texture counts (clamped to 0 to 4 GiB - 1, what a record holds). Nothing
    // while no platform context exists.
    void SetAccountedBytes(uint64_t bytes);
    void AddAccountedBytes(int64_t delta);

    GPUMemoryRecord mGPUMemory;
};

// Moves the texture's bytes to another memory category; nothing while no platform context exists.
void AccountTextureMemory(QXTextureBase& texture, uint32_t category);
