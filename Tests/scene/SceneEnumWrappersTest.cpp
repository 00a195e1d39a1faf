// The render-setting enum wrappers of scene properties: their names, flags and text conversions.

#include <gtest/gtest.h>

#include <string>

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "scene/SceneEnumWrappers.h"

namespace
{
struct SceneEnumCase
{
    const char* name;
    MetaClassDescription* (*describe)();
    const char* text;
    bool converts;
    int32_t number;
};

// Texts convert exactly (case matters); numbers without a name have no text.
const SceneEnumCase kSceneEnumCases[] = {
    {"EnumTonemapType", &GetMetaClassDescription<EnumTonemapType>, "eTonemapType_Default", true, 1},
    {"EnumTonemapType", &GetMetaClassDescription<EnumTonemapType>, "eTonemapType_Filmic", true, 2},
    {"EnumTonemapType", &GetMetaClassDescription<EnumTonemapType>, "", false, 0},
    {"EnumHBAOBlurQuality", &GetMetaClassDescription<EnumHBAOBlurQuality>, "eHBAOBlurQualityNone", true, 0},
    {"EnumHBAOBlurQuality", &GetMetaClassDescription<EnumHBAOBlurQuality>, "ehbaoblurqualitynone", false, 0},
    {"EnumHBAOBlurQuality", &GetMetaClassDescription<EnumHBAOBlurQuality>, "eHBAOBlurQualityWide", true, 3},
    {"EnumHBAOBlurQuality", &GetMetaClassDescription<EnumHBAOBlurQuality>, "eHBAOBlurQualityExtraWide", true, 4},
    {"EnumHBAOBlurQuality", &GetMetaClassDescription<EnumHBAOBlurQuality>, "", false, 7},
    {"EnumHBAODeinterleaving", &GetMetaClassDescription<EnumHBAODeinterleaving>, "eHBAODeinterleaving_4x", true, 2},
    {"EnumHBAODeinterleaving", &GetMetaClassDescription<EnumHBAODeinterleaving>, "eHBAODeinterleaving_8x", false, 3},
    {"EnumHBAOPerPixelNormals", &GetMetaClassDescription<EnumHBAOPerPixelNormals>, "eHBAOPerPixelNormalsReconstructed",
     true, 1},
    {"EnumHBAOPerPixelNormals", &GetMetaClassDescription<EnumHBAOPerPixelNormals>, "eHBAOPerPixelNormalsGBuffer", true,
     0},
};

TEST(SceneEnumWrappersTest, TextsAndNumbersConvertOnlyThroughTheirNames)
{
    constexpr int32_t kUntouched = -77;
    for (const SceneEnumCase& c : kSceneEnumCases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + c.text + " " + std::to_string(c.number));
        MetaClassDescription* d = c.describe();
        EXPECT_STREQ(d->GetName().c_str(), c.name);
        EXPECT_EQ(d->mFlags & 0x8008u, 0x8008u);
        EXPECT_EQ(d->mClassSize, 4);

        int32_t value = kUntouched;
        String text(c.text);
        const int32_t fromText = PerformMetaOperation(&value, d, nullptr, eMetaOpId_FromString, nullptr, &text);
        if (c.text[0] != '\0')
        {
            EXPECT_EQ(fromText, c.converts ? eMetaOp_Succeed : eMetaOp_Fail);
            EXPECT_EQ(value, c.converts ? c.number : kUntouched);
        }

        value = c.number;
        String written("untouched");
        const int32_t toText = PerformMetaOperation(&value, d, nullptr, eMetaOpId_ToString, nullptr, &written);
        if (c.converts)
        {
            EXPECT_EQ(toText, eMetaOp_Succeed);
            EXPECT_EQ(written, String(c.text));
        }
        else if (c.text[0] == '\0')
        {
            EXPECT_EQ(toText, eMetaOp_Fail);
            EXPECT_EQ(written, String("untouched"));
        }
    }
}
} // namespace
