#pragma once

// The platform record of a vertex binding: the input layout made from a program's vertex shader and
// a vertex state, the index buffer and up to 16 vertex streams. A buffer record is kept only for a
// buffer with more than one copy, whose current copy decides the offset at each draw.

#include "render/d3d11/GFXPlatformObject.h"

#include <cstdint>

struct GFXPlatformBuffer;
struct ID3D11Buffer;
struct ID3D11InputLayout;

constexpr uint32_t kGFXMaxVertexStreams = 16;

struct GFXInputLayoutStream
{
    ID3D11Buffer* mpBuffer = nullptr;
    GFXPlatformBuffer* mpPlatformBuffer = nullptr;
    uint32_t mStride = 0;
    uint32_t mOffset = 0;
};

struct GFXPlatformInputLayout
{
    GFXPlatformObject mObject{eGFXPlatformObject_InputLayout, {}};
    ID3D11InputLayout* mpLayout = nullptr; // null when the shader reads no element of the vertex state
    ID3D11Buffer* mpIndexBuffer = nullptr;
    GFXPlatformBuffer* mpIndexPlatformBuffer = nullptr;
    uint32_t mIndexFormat = 0; // a DXGI_FORMAT
    GFXInputLayoutStream mStreams[kGFXMaxVertexStreams];
    uint32_t mStreamCount = 0;
};
