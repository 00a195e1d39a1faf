#include "render/GFXVertexFormats.h"

#include "d3d11/DxgiFormat.h"
#include "render/GFXPlatform.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"

namespace
{
constexpr VertexSemanticInfo kVertexSemanticRows[kVertexSemanticCount] = {
    {"POSITION", 1},     {"NORMAL", 2}, {"TANGENT", 1},  {"BLENDWEIGHT", 1},
    {"BLENDINDICES", 1}, {"COLOR", 2},  {"TEXCOORD", 8},
};

struct VertexFormatRow
{
    VertexFormatInfo mInfo;
    DXGI_FORMAT mDXGIFormat;
};

// In format order: size, scalar kind, log2 of the scalar size, components; the Direct3D format.
constexpr VertexFormatRow kVertexFormatRows[eGFXPlatformFormat_Count] = {
    {{0, 0, 0, 0}, DXGI_FORMAT_UNKNOWN},
    {{4, 1, 2, 1}, DXGI_FORMAT_R32_FLOAT},
    {{8, 1, 2, 2}, DXGI_FORMAT_R32G32_FLOAT},
    {{12, 1, 2, 3}, DXGI_FORMAT_R32G32B32_FLOAT},
    {{16, 1, 2, 4}, DXGI_FORMAT_R32G32B32A32_FLOAT},
    {{4, 2, 1, 2}, DXGI_FORMAT_R16G16_FLOAT},
    {{8, 2, 1, 4}, DXGI_FORMAT_R16G16B16A16_FLOAT},
    {{4, 3, 2, 1}, DXGI_FORMAT_R32_SINT},
    {{4, 4, 2, 1}, DXGI_FORMAT_R32_UINT},
    {{8, 3, 2, 2}, DXGI_FORMAT_R32G32_SINT},
    {{8, 4, 2, 2}, DXGI_FORMAT_R32G32_UINT},
    {{12, 3, 2, 3}, DXGI_FORMAT_R32G32B32_SINT},
    {{12, 4, 2, 3}, DXGI_FORMAT_R32G32B32_UINT},
    {{16, 3, 2, 4}, DXGI_FORMAT_R32G32B32A32_SINT},
    {{16, 4, 2, 4}, DXGI_FORMAT_R32G32B32A32_UINT},
    {{2, 5, 1, 1}, DXGI_FORMAT_R16_SINT},
    {{2, 7, 1, 1}, DXGI_FORMAT_R16_UINT},
    {{4, 5, 1, 2}, DXGI_FORMAT_R16G16_SINT},
    {{4, 7, 1, 2}, DXGI_FORMAT_R16G16_UINT},
    {{8, 5, 1, 4}, DXGI_FORMAT_R16G16B16A16_SINT},
    {{8, 7, 1, 4}, DXGI_FORMAT_R16G16B16A16_UINT},
    {{2, 6, 1, 1}, DXGI_FORMAT_R16_SNORM},
    {{2, 8, 1, 1}, DXGI_FORMAT_R16_UNORM},
    {{4, 6, 1, 2}, DXGI_FORMAT_R16G16_SNORM},
    {{4, 8, 1, 2}, DXGI_FORMAT_R16G16_UNORM},
    {{8, 6, 1, 4}, DXGI_FORMAT_R16G16B16A16_SNORM},
    {{8, 8, 1, 4}, DXGI_FORMAT_R16G16B16A16_UNORM},
    {{1, 9, 0, 1}, DXGI_FORMAT_R8_SINT},
    {{1, 11, 0, 1}, DXGI_FORMAT_R8_UINT},
    {{2, 9, 0, 2}, DXGI_FORMAT_R8G8_SINT},
    {{2, 11, 0, 2}, DXGI_FORMAT_R8G8_UINT},
    {{4, 9, 0, 4}, DXGI_FORMAT_R8G8B8A8_SINT},
    {{4, 11, 0, 4}, DXGI_FORMAT_R8G8B8A8_UINT},
    {{1, 10, 0, 1}, DXGI_FORMAT_R8_SNORM},
    {{1, 12, 0, 1}, DXGI_FORMAT_R8_UNORM},
    {{2, 10, 0, 2}, DXGI_FORMAT_R8G8_SNORM},
    {{2, 12, 0, 2}, DXGI_FORMAT_R8G8_UNORM},
    {{4, 10, 0, 4}, DXGI_FORMAT_R8G8B8A8_SNORM},
    {{4, 12, 0, 4}, DXGI_FORMAT_R8G8B8A8_UNORM},
    {{4, 13, 3, 3}, DXGI_FORMAT_UNKNOWN},
    {{4, 13, 3, 4}, DXGI_FORMAT_UNKNOWN},
    {{4, 12, 3, 4}, DXGI_FORMAT_UNKNOWN},
};

bool IsFormatValue(int32_t format)
{
    return format >= 0 && format < eGFXPlatformFormat_Count;
}
} // namespace

const VertexFormatInfo* VertexFormatInfo::Get(int32_t format)
{
    const GFXPlatformContext_DX11* context = GetPlatformContext();
    if (context == nullptr || !IsFormatValue(format))
        return nullptr;
    return &context->mVertexFormats[format];
}

const VertexSemanticInfo* GetVertexSemanticInfo(int32_t attributeKind)
{
    const GFXPlatformContext_DX11* context = GetPlatformContext();
    if (context == nullptr || attributeKind < 0 || attributeKind >= kVertexSemanticCount)
        return nullptr;
    return &context->mVertexSemantics[attributeKind];
}

int32_t FindVertexFormat(uint32_t scalarType, uint32_t minimumComponents)
{
    const GFXPlatformContext_DX11* context = GetPlatformContext();
    if (context == nullptr)
        return eGFXPlatformFormat_None;
    int32_t best = eGFXPlatformFormat_None;
    for (int32_t format = 0; format < eGFXPlatformFormat_Count; ++format)
    {
        const VertexFormatInfo& info = context->mVertexFormats[format];
        if (info.mScalarType != scalarType || info.mComponentCount < minimumComponents)
            continue;
        if (best == eGFXPlatformFormat_None || info.mComponentCount < context->mVertexFormats[best].mComponentCount)
            best = format;
    }
    return best;
}

uint32_t GetVertexFormatDXGIFormat(int32_t format)
{
    return IsFormatValue(format) ? kVertexFormatRows[format].mDXGIFormat : DXGI_FORMAT_UNKNOWN;
}

void FillVertexFormatTables(VertexSemanticInfo* semantics, VertexFormatInfo* formats)
{
    for (int32_t kind = 0; kind < kVertexSemanticCount; ++kind)
        semantics[kind] = kVertexSemanticRows[kind];
    for (int32_t format = 0; format < eGFXPlatformFormat_Count; ++format)
        formats[format] = kVertexFormatRows[format].mInfo;
}
