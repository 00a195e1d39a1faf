#pragma once

// The vertex binding of a (program, vertex state) pair: the input layout made against the program's
// vertex shader from the vertex state's attributes, with the buffers of the streams it reads.

#include "render/GFXPlatformVertexLayout.h"

#include <cstdint>

struct GFXPlatformBuffer;
struct GFXPlatformInputLayout;
struct GFXPlatformShader;

// What the effect cache hands over, filled from the program and the vertex state.
struct GFXInputLayoutDesc
{
    GFXPlatformShader* mpVertexShader = nullptr;
    GFXPlatformBuffer* mpIndexBuffer = nullptr;
    GFXPlatformBuffer* mpStreams[kGFXMaxVertexBuffers] = {};
    uint32_t mStrides[kGFXMaxVertexBuffers] = {}; // each vertex buffer's stride
    GFXPlatformAttributeParams mAttributes[kGFXMaxVertexAttributes];
    uint32_t mIndexFormat = 0; // the index buffer's element format (a GFXPlatformFormat)
    uint32_t mAttributeCount = 0;
};

// Emits one element per attribute the vertex shader reads (its vertex input mask), in order, the
// streams renumbered densely in order of first use, and makes the Direct3D layout against the
// shader's bytecode when at least one element was emitted. Null without a vertex shader, for an
// attribute on a stream past the 16 vertex buffers, or when the device refuses the layout (the
// shader reads an input the elements do not give).
GFXPlatformInputLayout* CreatePlatformInputLayout(const GFXInputLayoutDesc& desc);
// Releases the Direct3D layout and frees the record; null is ignored.
void DeletePlatformInputLayout(GFXPlatformInputLayout* layout);
