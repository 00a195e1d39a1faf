#include "core/hashing/Fnv1Hash32.h"
#include "render/states/RenderStateBlock.h"

void HashRenderStateLayout(Fnv1Hash32& hash)
{
    for (uint8_t width : kRenderStateFieldWidths)
        hash.AddWordBigEndian(width);
}
