#include "render/d3d11/TextureDescription.h"

#include <algorithm>

uint32_t TextureDescription::GetFaceCount() const
{
    switch (mTextureLayout)
    {
    case eTextureLayout_Cube: return 6;
    case eTextureLayout_CubeArray: return 6 * mArraySize;
    case eTextureLayout_2DArray: return mArraySize;
    default: return 1;
    }
}

uint32_t TextureDescription::GetDepthOrArraySize() const
{
    switch (mTextureLayout)
    {
    case eTextureLayout_3D: return mDepth;
    case eTextureLayout_2DArray:
    case eTextureLayout_CubeArray: return mArraySize;
    default: return 1;
    }
}

uint32_t TextureDescription::GetTopResidentMip() const
{
    const uint32_t faces = GetFaceCount();
    const uint32_t allocated = mNumMipLevelsAllocated;
    const uint32_t loaded = faces != 0 ? mNumSurfacesLoaded / faces : 0;
    return std::min(allocated - loaded, allocated - 1);
}
