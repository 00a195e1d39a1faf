#include "render/materials/MaterialTables.h"
#include "render/materials/TextureTransformParams.h"

#include <gtest/gtest.h>

namespace
{

TEST(TextureTransformParamsTest, RecordMovesRotationAheadOfItsOrigins)
{
    BuildMaterialTables();
    float params[kTextureTransformParamCount];
    for (int32_t i = 0; i < kTextureTransformParamCount; ++i)
        params[i] = static_cast<float>(i + 1);
    float record[kTextureTransformRecordSize];
    for (float& value : record)
        value = -5.0f;
    MakeTextureTransformRecord(record, params);
    // Move, scale and shear with their origins keep their places; then Rotate, Rotate Origin U, V;
    // then an extra offset of zero and an extra scale of one.
    const float expected[kTextureTransformRecordSize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 11, 12, 0, 0, 1, 1};
    for (int32_t i = 0; i < kTextureTransformRecordSize; ++i)
    {
        EXPECT_EQ(record[i], expected[i]) << i;
    }
    EXPECT_STREQ(GetTextureTransformParamDesc(12)->mName, "Rotate");
}

struct TransformKeyCase
{
    int32_t param;
    const char* key;
};

TEST(TextureTransformParamsTest, PropertyNamesContinueTheBase)
{
    BuildMaterialTables();
    const Symbol base("Tex");
    const TransformKeyCase cases[] = {
        {0, "Tex Move U"},
        {5, "Tex Scale Origin V"},
        {10, "Tex Rotate Origin U"},
        {12, "Tex Rotate"},
    };
    for (const TransformKeyCase& c : cases)
    {
        EXPECT_EQ(MakeTextureTransformPropertyName(base, c.param), Symbol(c.key)) << c.key;
    }
    // Symbols ignore case, so the base's spelling does not matter.
    EXPECT_EQ(MakeTextureTransformPropertyName(Symbol("TEX"), 1), Symbol("tex move v"));
    EXPECT_EQ(MakeTextureTransformPropertyName(base, 13), Symbol());
    EXPECT_EQ(MakeTextureTransformPropertyName(base, -1), Symbol());
}

} // namespace
