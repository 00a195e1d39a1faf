#pragma once

// STAND-IN for the default uniform blocks of the subsystems that fill the uniform buffers (render
// frame, lighting, meshes, particles): one static block per fixed-layout buffer, holding the values
// a shader reads when no group, pass or view supplies the buffer. The blocks listed with their
// values here are the render vocabulary's, the camera block is the camera fill's own default
// (render/frame/ViewUniformBlocks.h); the others hold zeros until their owners give their
// structures' defaults. The owners replace this file without changing its callers.

#include <cstdint>

// The default block of a uniform-buffer type (size: the type's size in dwords); null for the four
// material buffers and for ids that are not uniform buffers. BufferSkinning_Low shares the block of
// BufferSkinning.
const void* GetEffectDefaultBlock(int32_t type);
