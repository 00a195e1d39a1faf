// What the keys of a material instance change: parameter values (with their conversions and the
// checks of their places), the toon ramp, the switches and what the owner is told of each.

#include <cmath>

#include "QXMaterialInstanceFixture.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "mesh/MaterialFunctions.h"
#include "meta/EnumWrapperTables.h"

namespace
{
using matinsttest::MaterialInstanceTest;
using matinsttest::StandardMaterialData;

constexpr uint32_t kChangeBits = QXMaterialInstance::kFlagStageDataChanged | QXMaterialInstance::kFlagExtraDataChanged;

TEST_F(MaterialInstanceTest, AColourParameterIsStoredInLinearSpace)
{
    ASSERT_TRUE(SetUpStandard());
    SetKey(mMaterial, "Diffuse Color", Color{0.5f, 0.5f, 0.5f, 0.5f});
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(Pixel(i), 0.217637628f, 1e-7f) << i;
    EXPECT_EQ(Pixel(3), 0.5f); // alpha stays as it is
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagStageDataChanged, 0u);
    EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagExtraDataChanged, 0u);
}

TEST_F(MaterialInstanceTest, ParameterConversionsByPropertyType)
{
    ASSERT_TRUE(SetUpStandard());
    struct Case
    {
        const char* key;
        float value;
        int32_t pixel;
        float stored;
        bool positiveFlag;
    };
    const Case cases[] = {
        {"Specular Power", 1.0f, 4, 3.321928f, false}, // log2 of 10 per unit
        {"Specular Power", 0.5f, 4, 1.660964f, false},
        {"Glow Intensity", 0.5f, 5, 0.5f, true}, // above 0.000001 sets bit 6
        {"Glow Intensity", 0.0000005f, 5, 0.0000005f, false},
        {"Glow Intensity", 0.0f, 5, 0.0f, false},
        {"Toon Cutoff", 0.75f, 6, 0.75f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        SetKey(mMaterial, c.key, c.value);
        EXPECT_NEAR(Pixel(c.pixel), c.stored, 1e-6f);
        if (std::string(c.key) == "Glow Intensity")
        {
            EXPECT_EQ((mInstance.mFlags & QXMaterialInstance::kFlagFirstParameterPositive) != 0, c.positiveFlag);
        }
    }
}

TEST_F(MaterialInstanceTest, TheSameValueAgainMarksNothing)
{
    ASSERT_TRUE(SetUpStandard());
    SetKey(mMaterial, "Specular Power", 2.0f);
    SetKey(mMaterial, "Scroll", 1.5f);
    EXPECT_EQ(mInstance.mFlags & kChangeBits, kChangeBits);
    mInstance.mFlags &= ~kChangeBits;
    const float same = 2.0f;
    mInstance.SetParameterValue(matinsttest::kSpecular, &same);
    const float scroll = 1.5f;
    mInstance.SetParameterValue(matinsttest::kScroll, &scroll);
    EXPECT_EQ(mInstance.mFlags & kChangeBits, 0u);
    EXPECT_EQ(mInstance.mExtraData.mpData[0], 1.5f);
}

TEST_F(MaterialInstanceTest, APlaceOutsideItsBlockIsNoPlace)
{
    ASSERT_TRUE(SetUpStandard());
    // Four floats at pixel 14 of a 16-float block would reach past it (into the extra block that
    // follows in memory).
    SetKey(mMaterial, "Oversized", Color{1.0f, 2.0f, 3.0f, 4.0f});
    EXPECT_EQ(Pixel(14), 0.0f);
    EXPECT_EQ(Pixel(15), 0.0f);
    EXPECT_EQ(mInstance.mExtraData.mpData[0], 0.0f);
    EXPECT_EQ(mInstance.mExtraData.mpData[1], 0.0f);
    EXPECT_EQ(mInstance.mFlags & kChangeBits, 0u);
}

TEST_F(MaterialInstanceTest, AValueOfTooFewComponentsIsIgnored)
{
    ASSERT_TRUE(SetUpStandard());
    SetKey(mMaterial, "Diffuse Color", 0.5f); // a float where a colour belongs
    EXPECT_EQ(Pixel(0), 0.0f);
    EXPECT_EQ(Pixel(1), 0.0f);
    SetKey(mMaterial, "Diffuse Color", Vector3{1.0f, 1.0f, 1.0f});
    EXPECT_EQ(Pixel(0), 0.0f);
    EXPECT_EQ(mInstance.mFlags & kChangeBits, 0u);
}

TEST_F(MaterialInstanceTest, ToonShadesSetTheRampAndTheCutoff)
{
    ASSERT_TRUE(SetUpStandard());
    mInstance.mFlags &= ~QXMaterialInstance::kFlagTexturesChanged;
    SetKey(mMaterial, "Material - Toon Shades", int32_t{4});
    EXPECT_FLOAT_EQ(Pixel(6), 0.25390625f);
    EXPECT_EQ(mInstance.mTextures[2].mToonCount, 4);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagTexturesChanged, 0u);

    // No ramp has zero or fewer shades: the ramp and the cut-off stay.
    for (int32_t shades : {0, -3})
    {
        SCOPED_TRACE(shades);
        mInstance.mFlags &= ~QXMaterialInstance::kFlagTexturesChanged;
        SetKey(mMaterial, "Material - Toon Shades", shades);
        EXPECT_FLOAT_EQ(Pixel(6), 0.25390625f);
        EXPECT_EQ(mInstance.mTextures[2].mToonCount, 4);
        EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagTexturesChanged, 0u);
    }
}

TEST_F(MaterialInstanceTest, KeysOfAbsentParametersAreNotListenedTo)
{
    QXMaterialData data = StandardMaterialData();
    for (QXMaterialCompiledData& variant : data.mCompiled)
    {
        variant.mTextures.RemoveLast(); // no toon texture: not a toon material
        variant.mParameters[matinsttest::kOutline].mPropertyType = -1;
    }
    ASSERT_TRUE(SetUpStandard(data));
    EXPECT_FALSE(mMaterial.GetObject()->FindKeyCallbacks(Symbol("Material - Toon Shades")));
    EXPECT_FALSE(mMaterial.GetObject()->FindKeyCallbacks(Symbol("Material - Outline Color")));
    EXPECT_FALSE(mMaterial.GetObject()->FindKeyCallbacks(Symbol("Material - Generate Creases")));
    EXPECT_TRUE(mMaterial.GetObject()->FindKeyCallbacks(Symbol("Material - Visible")));
    EXPECT_TRUE(mMaterial.GetObject()->FindKeyCallbacks(Symbol("Material - Blend Mode")));
}

TEST_F(MaterialInstanceTest, SwitchKeysSetTheirFlagsAndTellTheOwner)
{
    QXMaterialData data = StandardMaterialData();
    for (QXMaterialCompiledData& variant : data.mCompiled)
        variant.mParameters.Push(
            matinsttest::Parameter("Creases", QXMaterialInstance::kPropertyGenerateCreases, 0, 0, 1, 9));
    ASSERT_TRUE(SetUpStandard(data));
    struct Case
    {
        const char* key;
        uint32_t flag;
        uint32_t ownerDirty; // reported when the flag changes
    };
    const Case cases[] = {
        {"Material - Visible", QXMaterialInstance::kFlagVisible, 0},
        {"Material - Shadow Receive Enable", QXMaterialInstance::kFlagReceivesShadows, 0},
        {"Material - Light Rim Enable", QXMaterialInstance::kFlagRimLight, 0},
        {"Material - Shadow Cast Enable", QXMaterialInstance::kFlagCastsShadows, 32},
        {"Material - Double Sided", QXMaterialInstance::kFlagDoubleSided, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        for (bool value : {true, true, false})
        {
            mOwner.mRenderDirty = 0;
            const bool before = (mInstance.mFlags & c.flag) != 0;
            SetKey(mMaterial, c.key, value);
            EXPECT_EQ((mInstance.mFlags & c.flag) != 0, value);
            EXPECT_EQ(mOwner.mRenderDirty, before != value ? c.ownerDirty : 0u);
        }
    }
    // Rim lighting keeps bit 1 of the feature mask.
    SetKey(mMaterial, "Material - Light Rim Enable", true);
    EXPECT_NE(mInstance.mFeatureMask & 0x2u, 0u);
    SetKey(mMaterial, "Material - Light Rim Enable", false);
    EXPECT_EQ(mInstance.mFeatureMask & 0x2u, 0u);
    // NPR line switches follow whether the float is 0.
    SetKey(mMaterial, "Material - Generate Creases", 0.25f);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagLineCreases, 0u);
    SetKey(mMaterial, "Material - Generate Creases", 0.0f);
    EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagLineCreases, 0u);
}

TEST_F(MaterialInstanceTest, ValueKeysStoreRealChangesOnly)
{
    QXMaterialData data = StandardMaterialData();
    for (QXMaterialCompiledData& variant : data.mCompiled)
        variant.mParameters.Push(
            matinsttest::Parameter("Falloff", QXMaterialInstance::kPropertyLineFalloff, 2, 0, 0, 4));
    ASSERT_TRUE(SetUpStandard(data));

    mOwner.mRenderDirty = 0;
    SetKey(mMaterial, "Material - Light Group Key", Symbol("rim"));
    EXPECT_EQ(mInstance.mLightGroupKey, Symbol("rim"));
    EXPECT_EQ(mOwner.mRenderDirty, 64u);
    mOwner.mRenderDirty = 0;
    mInstance.SetLightGroupKey(Symbol("rim"));
    EXPECT_EQ(mOwner.mRenderDirty, 0u);

    SetKey(mMaterial, "Material - Outline Color", Color{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(mInstance.mOutlineColor.r, 1.0f);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagOutlineColorChanged, 0u);

    // Falloff overrides move only by at least 1e-4 in length.
    SetKey(mMaterial, "Material - Line Falloff Overrides", Vector3{0.00005f, 0.0f, 0.0f});
    EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagLineFalloffChanged, 0u);
    EXPECT_EQ(mInstance.mLineFalloffOverride.x, 0.0f);
    SetKey(mMaterial, "Material - Line Falloff Overrides", Vector3{0.0002f, 0.0f, 0.0f});
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagLineFalloffChanged, 0u);
    EXPECT_EQ(mInstance.mLineFalloffOverride.x, 0.0002f);

    mInstance.mFlags &= ~QXMaterialInstance::kFlagBlendModeChanged;
    EnumQXLightEnvGroup blend; // any enumeration carries a blend mode
    blend.mVal = 2;
    SetKey(mMaterial, "Material - Blend Mode", blend);
    EXPECT_EQ(mInstance.mBlendMode, 2);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagBlendModeChanged, 0u);
    mInstance.mFlags &= ~QXMaterialInstance::kFlagBlendModeChanged;
    SetKey(mMaterial, "Material - Blend Mode", 1.0f); // not an enumeration: ignored
    EXPECT_EQ(mInstance.mBlendMode, 2);
    EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagBlendModeChanged, 0u);
}

TEST_F(MaterialInstanceTest, ALegacyBlendModePropertyIsListenedToOnTheOwnersSet)
{
    QXMaterialData data = StandardMaterialData();
    data.mLegacyBlendModeRuntimeProperty = Symbol("Screen Blend");
    ASSERT_TRUE(SetUpStandard(data));
    EnumQXLightEnvGroup blend;
    blend.mVal = 5;
    SetKey(mMaterial, "Material - Blend Mode", blend);
    EXPECT_EQ(mInstance.mBlendMode, -1);
    SetKey(mOwnerProps, "Screen Blend", blend);
    EXPECT_EQ(mInstance.mBlendMode, 5);
}

TEST_F(MaterialInstanceTest, TheLightEnvironmentGroupInvalidatesTheOwnersPreparation)
{
    ASSERT_TRUE(SetUpStandard());
    EnumQXLightEnvGroup group;
    group.mVal = 3;
    SetKey(mOwnerProps, "body - LightEnv Group", group);
    EXPECT_EQ(mInstance.mLightEnvGroup, 3);
    EXPECT_EQ(mOwner.mInvalidations, 1);
    mInstance.SetLightEnvGroup(group);
    EXPECT_EQ(mOwner.mInvalidations, 1);
}

TEST_F(MaterialInstanceTest, MaterialOverridesAreOfferedAndRestored)
{
    ASSERT_TRUE(SetUpStandard());
    const Handle<PropertySet> other = MakeMaterial("other.prop", StandardMaterialData());
    const Symbol key("body - Material Override");

    // The current material again changes nothing.
    mOwner.mRenderDirty = 0;
    SetKey(mOwnerProps, "body - Material Override", mMaterial);
    EXPECT_EQ(mInstance.mhMaterial, mMaterial);
    EXPECT_EQ(mOwner.mRenderDirty, 0u);

    // The owner may refuse.
    mOwner.mbAcceptOverrides = false;
    SetKey(mOwnerProps, "body - Material Override", other);
    EXPECT_EQ(mInstance.mhMaterial, mMaterial);
    EXPECT_EQ(mOwner.mRenderDirty, 0u);

    mOwner.mbAcceptOverrides = true;
    mInstance.SetMaterialOverride(other);
    EXPECT_EQ(mInstance.mhMaterial, other);
    EXPECT_EQ(mOwner.mRenderDirty, 288u);

    // Cleared, the default comes back.
    mOwner.mRenderDirty = 0;
    SetKey(mOwnerProps, "body - Material Override", Handle<PropertySet>());
    EXPECT_EQ(mInstance.mhMaterial, mMaterial);
    EXPECT_EQ(mOwner.mRenderDirty, 288u);
    (void)key;
}

TEST_F(MaterialInstanceTest, MappedKeysAreListenedToOnTheOwnersSet)
{
    QXMaterialData data = StandardMaterialData();
    data.mRuntimeProperties.Push({Symbol("Specular Power"), Symbol("Hero Specular")});
    ASSERT_TRUE(SetUpStandard(data));
    SetKey(mMaterial, "Specular Power", 1.0f);
    EXPECT_EQ(Pixel(4), 0.0f);
    SetKey(mOwnerProps, "Hero Specular", 1.0f);
    EXPECT_NEAR(Pixel(4), 3.321928f, 1e-6f);
}

TEST_F(MaterialInstanceTest, TransformComponentsAreStoredOnChange)
{
    ASSERT_TRUE(SetUpStandard());
    mInstance.mFlags &= ~QXMaterialInstance::kFlagTransformsChanged;
    SetKey(mMaterial, "Diffuse Map Scale V", 2.0f);
    EXPECT_EQ(mInstance.mTransforms[0].GetValue(3), 2.0f);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagTransformsChanged, 0u);
    mInstance.mFlags &= ~QXMaterialInstance::kFlagTransformsChanged;
    SetKey(mMaterial, "Diffuse Map Scale V", 2.0f);
    SetKey(mMaterial, "Diffuse Map Rotate", 0.0f); // equal to the stored zero
    EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagTransformsChanged, 0u);
}
TEST(MaterialFunctions, AreEqualByClassInstanceAndIndices)
{
    BuildMaterialTables(); // the parameter's argument type is the tables' property value type
    QXMaterialInstance a;
    QXMaterialInstance b;
    const MaterialParameterFunction parameter(&a, 3, 1);
    const MaterialTextureFunction texture(&a, 3);
    const MaterialTransform2DFunction transform(&a, 3, 0);
    struct Case
    {
        const char* name;
        const FunctionBase* left;
        const FunctionBase* right;
        bool equal;
    };
    const MaterialParameterFunction sameParameter(&a, 3, 1);
    const MaterialParameterFunction otherIndex(&a, 4, 1);
    const MaterialParameterFunction otherInstance(&b, 3, 1);
    const MaterialTextureFunction sameTexture(&a, 3);
    const MaterialTransform2DFunction otherComponent(&a, 2, 0);
    const MaterialTransform2DFunction otherTransform(&a, 3, 1);
    const Case cases[] = {
        {"same parameter", &parameter, &sameParameter, true},
        {"other parameter index", &parameter, &otherIndex, false},
        {"other instance", &parameter, &otherInstance, false},
        {"same texture", &texture, &sameTexture, true},
        {"other class, same indices", &parameter, &texture, false},
        {"other component", &transform, &otherComponent, false},
        {"other transform", &transform, &otherTransform, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left->Equals(c.right), c.equal);
        EXPECT_EQ(c.right->Equals(c.left), c.equal);
    }
    // Their object is the instance: removing the instance's callbacks removes them.
    EXPECT_EQ(parameter.GetObject(), &a);
    EXPECT_EQ(texture.GetObject(), &a);
    EXPECT_EQ(transform.GetObject(), &a);
    EXPECT_EQ(transform.GetArgumentDescription(), GetMetaClassDescription<float>());
    EXPECT_EQ(texture.GetArgumentDescription(), GetMetaClassDescription<Handle<QXTexture>>());
    EXPECT_EQ(parameter.GetArgumentDescription(), GetMetaClassDescription<float>());
}
} // namespace
