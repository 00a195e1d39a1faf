#include "render/materials/TextureTransformParams.h"

#include "render/materials/MaterialTables.h"

namespace
{

// For each record position 0-12, the parameter it takes: rotation moves ahead of its two origins.
constexpr int32_t kRecordParamOrder[kTextureTransformParamCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 10, 11};

} // namespace

void MakeTextureTransformRecord(float record[kTextureTransformRecordSize], const float params[13])
{
    for (int32_t i = 0; i < kTextureTransformParamCount; ++i)
        record[i] = params[kRecordParamOrder[i]];
    record[13] = 0.0f; // extra offset U, V
    record[14] = 0.0f;
    record[15] = 1.0f; // extra scale U, V
    record[16] = 1.0f;
}

Symbol MakeTextureTransformPropertyName(Symbol base, int32_t param)
{
    const TextureTransformParamDesc* desc = GetTextureTransformParamDesc(param);
    if (desc == nullptr || desc->mDisplayName == nullptr)
        return Symbol();
    Symbol name = base;
    name.Concat(" ").Concat(desc->mDisplayName);
    return name;
}
