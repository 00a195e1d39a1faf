#include "core/math/GetMipSize.h"

void GetMipSize(int32_t width, int32_t height, int32_t level, int32_t& outWidth, int32_t& outHeight)
{
    for (int32_t i = 0; i < level; ++i)
    {
        width /= 2;
        if (width < 2)
            width = 1;
        height /= 2;
        if (height < 2)
            height = 1;
        if (width == 1 && height == 1)
            break; // every further level stays 1 x 1
    }
    outWidth = width;
    outHeight = height;
}
